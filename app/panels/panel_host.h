// panel_host.h: what a panel of the main window asks of the window that
// holds it.

#ifndef TEXMILL_APP_PANELS_PANEL_HOST_H
#define TEXMILL_APP_PANELS_PANEL_HOST_H

#include <wx/gdicmn.h>

class wxWindow;

namespace texmill
{

class PanelHost
{
public:
  virtual ~PanelHost() {}
  /// The project changed: an automatic render follows when it is on.
  virtual void ProjectChanged() = 0;
  /// Marks the project as changed since it was loaded or saved, or not.
  virtual void SetModified(bool modified) = 0;
  /// Shows the window's context menu at point, in window's coordinates;
  /// wxDefaultPosition: at the pointer.
  virtual void ShowContextMenu(wxWindow* window, const wxPoint& point) = 0;
};

} // namespace texmill

#endif
