// panel_host.h: what a panel of the main window asks of the window that
// holds it.

#ifndef TEXMILL_APP_PANELS_PANEL_HOST_H
#define TEXMILL_APP_PANELS_PANEL_HOST_H

#include "project/edits.h"

#include <wx/gdicmn.h>

#include <memory>

class wxWindow;

namespace texmill
{

class PanelHost
{
public:
  virtual ~PanelHost() {}
  /// The project changed: an automatic render follows when it is on.
  virtual void ProjectChanged() = 0;
  /// Keeps a change to the project as a step of the history, applying it
  /// first when apply is set (otherwise the panel has made it already).
  virtual void RecordStep(std::unique_ptr<ProjectEdit> edit, bool apply) = 0;
  /// Shows the window's context menu at point, in window's coordinates;
  /// wxDefaultPosition: at the pointer.
  virtual void ShowContextMenu(wxWindow* window, const wxPoint& point) = 0;
};

} // namespace texmill

#endif
