// render_surface.h: the surface a render samples, as the settings file,
// the window and texmill-render name it.

#ifndef TEXMILL_PROJECT_RENDER_SURFACE_H
#define TEXMILL_PROJECT_RENDER_SURFACE_H

#include <wx/string.h>

#include <optional>

namespace texmill
{

/// In the order of the window's surface choice.
enum class RenderSurface
{
  Plane,
  Cylinder,
  Sphere
};

const RenderSurface kRenderSurfaces[] = {RenderSurface::Plane, RenderSurface::Cylinder, RenderSurface::Sphere};

/// "Plane", "Cylinder" or "Sphere": the settings file's Surface attribute
/// and the window's choice.
const char* SurfaceName(RenderSurface surface);

/// The surface a name names exactly; none for any other text.
std::optional<RenderSurface> SurfaceFromName(const wxString& name);

} // namespace texmill

#endif
