#include "project/status_sink.h"

#include <wx/intl.h>

namespace texmill
{

wxString StatusLine::Text() const
{
  return _("Error: ") + message + (end == RenderStopped ? _(" Render stopped.") : _(" Value ignored."));
}

StatusLine NoModuleToRenderLine()
{
  return StatusLine{_("There is no module to render."), StatusLine::RenderStopped};
}

} // namespace texmill
