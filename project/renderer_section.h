// renderer_section.h: the project tree's sections and the Renderer
// section's items, keys and defaults, written once: the default project
// writes them and the render reads them from here.
//
//   root
//     Modules                 (kModulesPosition)
//     Renderer                (kRendererPosition)
//       LightAzimuth=45.0 ... the six light items (kLightItems)
//       PlanarVedodir         EnableSeamless, then four bounds
//       SphericalVedodir      four bounds
//       CylindricalVedodir    four bounds

#ifndef TEXMILL_PROJECT_RENDERER_SECTION_H
#define TEXMILL_PROJECT_RENDERER_SECTION_H

#include "project/render_surface.h"

#include <wx/string.h>

#include <cstddef>

namespace texmill
{

/// The root's sections, by position.
const std::size_t kModulesPosition = 0;
const std::size_t kRendererPosition = 1;

/// An item "KEY=DEFAULT" of the Renderer section, its default as written
/// with a decimal point.
struct RendererItem
{
  const char* key;
  const char* defaultText;
};

/// The light's items, the first children of the Renderer section.
enum class LightItem
{
  Azimuth,
  Brightness,
  Colour,
  Contrast,
  Elevation,
  Intensity
};
const RendererItem kLightItems[] = {
  {"LightAzimuth", "45.0"},   {"LightBrightness", "1.0"}, {"LightColor", "rgba(255,255,255,0)"},
  {"LightContrast", "1.0"},   {"LightElev", "45.0"},      {"LightIntensity", "1.0"},
};
const std::size_t kLightItemCount = sizeof(kLightItems) / sizeof(kLightItems[0]);

/// The planar section's first item, the Seamless check box's state.
extern const char* const kSeamlessKey;
/// "EnableSeamless=true" or "EnableSeamless=false".
wxString SeamlessLabel(bool seamless);

/// One bound of a surface section, its default a number.
struct BoundItem
{
  const char* key;
  double defaultValue;
};

/// A surface's section of the Renderer section: the area it samples, first
/// axis then second, lower then upper.
struct SurfaceSection
{
  RenderSurface surface;
  const char* name;
  /// The planar section starts with the Seamless item.
  bool seamlessFirst;
  BoundItem bounds[4];
  /// The note added to "Done." when the bounds read are unusable and the
  /// defaults are used instead (untranslated).
  const char* incoherentNote;
};

/// In the Renderer section's order, after the light items.
extern const SurfaceSection kSurfaceSections[3];

const SurfaceSection& SurfaceSectionOf(RenderSurface surface);
/// The section's position among the Renderer section's children.
std::size_t SurfaceSectionPosition(RenderSurface surface);
/// "KEY=VALUE" of a default, in the build's number format.
wxString DefaultItemLabel(const RendererItem& item, bool decimalComma);
wxString DefaultItemLabel(const BoundItem& item, bool decimalComma);

} // namespace texmill

#endif
