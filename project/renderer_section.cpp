#include "project/renderer_section.h"

#include "project/default_project.h"

#include <wx/intl.h>

#include <charconv>

namespace texmill
{

const char* const kSeamlessKey = "EnableSeamless";
const char* const kRendererName = "Renderer";
const char* const kRendererHelp = "The light of texture renders, and the area that each surface samples.";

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
   {{"LowerXBound", -1.0, "The lowest x of the plane's area that is sampled."},
    {"UpperXBound", 1.0, "The highest x of the plane's area that is sampled."},
    {"LowerZBound", -1.0, "The lowest z of the plane's area that is sampled."},
    {"UpperZBound", 1.0, "The highest z of the plane's area that is sampled."}},
   "The area of the plane that a render with the surface Plane samples.",
   " Incoherent planar bounds. Defaults used."},
  {RenderSurface::Sphere,
   "SphericalVedodir",
   false,
   {{"SouthLatBound", -90.0, "The southern edge of the area sampled, a latitude in degrees."},
    {"NorthLatBound", 90.0, "The northern edge of the area sampled, a latitude in degrees."},
    {"WestLonBound", -180.0, "The western edge of the area sampled, a longitude in degrees."},
    {"EastLonBound", 180.0, "The eastern edge of the area sampled, a longitude in degrees."}},
   "The area of the sphere that a render with the surface Sphere samples.",
   " Incoherent spherical bounds. Defaults used."},
  {RenderSurface::Cylinder,
   "CylindricalVedodir",
   false,
   {{"LowerAngleBound", -180.0, "The first angle around the cylinder that is sampled, in degrees."},
    {"UpperAngleBound", 180.0, "The last angle around the cylinder that is sampled, in degrees."},
    {"LowerHeightBound", -10.0, "The lowest height along the cylinder that is sampled."},
    {"UpperHeightBound", 10.0, "The highest height along the cylinder that is sampled."}},
   "The area of the cylinder that a render with the surface Cylinder samples.",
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

wxString RendererItemHelp(const RendererItem& item)
{
  wxString range;
  switch (item.value) {
  case RendererValue::Real:
    range = _("A real number.");
    break;
  case RendererValue::AboveZero:
    range = _("A real number above 0.");
    break;
  case RendererValue::NotNegative:
    range = _("A real number, 0 or more.");
    break;
  case RendererValue::Colour:
    range = _("rgba(red,green,blue,alpha), each an integer from 0 to 255.");
    break;
  }
  return wxGetTranslation(item.help) + " " + range;
}

wxString BoundItemHelp(const SurfaceSection& section, std::size_t n)
{
  // Bounds come in pairs: the lower one first.
  const bool lower = n % 2 == 0;
  const BoundItem& other = section.bounds[lower ? n + 1 : n - 1];
  const wxString range = lower ? wxString::Format(_("A real number below %s."), other.key)
                               : wxString::Format(_("A real number above %s."), other.key);
  return wxGetTranslation(section.bounds[n].help) + " " + range;
}

} // namespace texmill
