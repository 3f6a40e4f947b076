/*
 * Joins the pieces of a status line into one translated text, the ending chosen by what the error
 * means for the render.
 */
#include "project/status_sink.h"

#include <wx/intl.h>

namespace texmill
{

wxString StatusLine::Text() const
{
  switch (end) {
  case RenderStopped:
    return _("Error: ") + message + _(" Render stopped.");
  case ValueIgnored:
    return _("Error: ") + message + _(" Value ignored.");
  case Bare:
    break;
  }
  return _("Error: ") + message;
}

StatusLine NoModuleToRenderLine()
{
  return StatusLine{_("There is no module to render."), StatusLine::RenderStopped};
}

} // namespace texmill
