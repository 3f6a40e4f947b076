#include "project/render_surface.h"

namespace texmill
{

const char* SurfaceName(RenderSurface surface)
{
  switch (surface) {
  case RenderSurface::Plane:
    return "Plane";
  case RenderSurface::Cylinder:
    return "Cylinder";
  case RenderSurface::Sphere:
    break;
  }
  return "Sphere";
}

std::optional<RenderSurface> SurfaceFromName(const wxString& name)
{
  for (RenderSurface surface : kRenderSurfaces) {
    if (name == SurfaceName(surface)) {
      return surface;
    }
  }
  return std::nullopt;
}

} // namespace texmill
