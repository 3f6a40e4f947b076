#include "project/renderer_section.h"

#include "project/default_project.h"

#include <charconv>

namespace texmill
{

const char* const kSeamlessKey = "EnableSeamless";

wxString SeamlessLabel(bool seamless)
{
  return wxString(kSeamlessKey) + (seamless ? "=true" : "=false");
}

// Sphere: latitude (south, north) then longitude (west, east); cylinder:
// angle then height.
const SurfaceSection kSurfaceSections[3] = {
  {RenderSurface::Plane,
   "PlanarVedodir",
   true,
   {{"LowerXBound", -1.0}, {"UpperXBound", 1.0}, {"LowerZBound", -1.0}, {"UpperZBound", 1.0}},
   " Incoherent planar bounds. Defaults used."},
  {RenderSurface::Sphere,
   "SphericalVedodir",
   false,
   {{"SouthLatBound", -90.0}, {"NorthLatBound", 90.0}, {"WestLonBound", -180.0}, {"EastLonBound", 180.0}},
   " Incoherent spherical bounds. Defaults used."},
  {RenderSurface::Cylinder,
   "CylindricalVedodir",
   false,
   {{"LowerAngleBound", -180.0}, {"UpperAngleBound", 180.0}, {"LowerHeightBound", -10.0}, {"UpperHeightBound", 10.0}},
   " Incoherent cylindrical bounds. Defaults used."},
};

std::size_t SurfaceSectionPosition(RenderSurface surface)
{
  for (std::size_t k = 0; k < 3; ++k) {
    if (kSurfaceSections[k].surface == surface) {
      return kLightItemCount + k;
    }
  }
  return kLightItemCount;
}

const SurfaceSection& SurfaceSectionOf(RenderSurface surface)
{
  return kSurfaceSections[SurfaceSectionPosition(surface) - kLightItemCount];
}

wxString DefaultItemLabel(const RendererItem& item, bool decimalComma)
{
  return wxString(item.key) + "=" + DefaultText(item.defaultText, decimalComma);
}

wxString DefaultItemLabel(const BoundItem& item, bool decimalComma)
{
  // One decimal, as the defaults have always been written: "-1.0". Written
  // without the locale: the point build keeps its points in a German session.
  char text[32];
  const std::to_chars_result end =
    std::to_chars(text, text + sizeof text - 1, item.defaultValue, std::chars_format::fixed, 1);
  *end.ptr = '\0';
  return wxString(item.key) + "=" + DefaultText(text, decimalComma);
}

} // namespace texmill
