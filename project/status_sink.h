// status_sink.h: where the one-line messages of the project model and the
// render go.

#ifndef TEXMILL_PROJECT_STATUS_SINK_H
#define TEXMILL_PROJECT_STATUS_SINK_H

#include <wx/string.h>

namespace texmill
{

/// A status line of a reader in its pieces: the error's message and what
/// it means for the render, so that a sink can tell one from another (or
/// change the ending) without reading the text.
struct StatusLine
{
  enum End
  {
    RenderStopped, ///< " Render stopped."
    ValueIgnored,  ///< " Value ignored.": the render went on without it
    Bare           ///< nothing: the message itself says what to do
  };
  /// After "Error: ", up to and with its full stop: "Bad module parameter.
  /// Failed to parse double value from \"x\"."
  wxString message;
  End end = RenderStopped;

  /// "Error: " MESSAGE END, translated.
  wxString Text() const;
};

/// The one line that says a project has no module to render.
StatusLine NoModuleToRenderLine();

/// Receives the one-line messages of the project model and the render
/// (field 0 of the window's status bar).
class StatusSink
{
public:
  virtual ~StatusSink() {}
  virtual void SetStatusText(const wxString& text) = 0;
  virtual wxString GetStatusText() const = 0;
  /// A reader's line; shown as its text unless a sink wants the pieces.
  virtual void SetStatusLine(const StatusLine& line) { SetStatusText(line.Text()); }
};

} // namespace texmill

#endif
