// status_sink.h: where the one-line messages of the project model and the
// render go.

#ifndef TEXMILL_PROJECT_STATUS_SINK_H
#define TEXMILL_PROJECT_STATUS_SINK_H

#include <wx/string.h>

namespace texmill
{

/// Receives the one-line messages of the project model and the render
/// (field 0 of the window's status bar).
class StatusSink
{
public:
  virtual ~StatusSink() {}
  virtual void SetStatusText(const wxString& text) = 0;
  virtual wxString GetStatusText() const = 0;
};

} // namespace texmill

#endif
