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

/// What an item of the Renderer section takes.
enum class RendererValue
{
  Real,        ///< any real number
  AboveZero,   ///< a real number above 0 (the renderer refuses less)
  NotNegative, ///< a real number, 0 or more (the renderer refuses less)
  Colour       ///< an rgba colour text
};

/// An item "KEY=DEFAULT" of the Renderer section, its default as written
/// with a decimal point.
struct RendererItem
{
  const char* key;
  const char* defaultText;
  RendererValue value;
  /// One line: what the item does (untranslated).
  const char* help;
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
  {"LightAzimuth", "45.0", RendererValue::Real,
   "The direction the light comes from, in degrees, an angle in the map's plane (0 along x)."},
  {"LightBrightness", "1.0", RendererValue::Real, "How bright the light makes the picture: 0 renders it black."},
  {"LightColor", "rgba(255,255,255,0)", RendererValue::Colour,
   "The colour of the light, which tints the picture; its alpha is kept but not used."},
  {"LightContrast", "1.0", RendererValue::AboveZero, "How strongly slopes are lit or shaded."},
  {"LightElev", "45.0", RendererValue::Real,
   "The height of the light above the horizon, in degrees: 90 lights from straight above."},
  {"LightIntensity", "1.0", RendererValue::NotNegative,
   "The intensity of the light, kept for the renderer, which does not use it."},
};
const std::size_t kLightItemCount = sizeof(kLightItems) / sizeof(kLightItems[0]);

/// The Renderer section's label.
extern const char* const kRendererName;
/// What the Renderer section holds, one line (untranslated).
extern const char* const kRendererHelp;

/// The planar section's first item, the Seamless check box's state.
extern const char* const kSeamlessKey;
/// "EnableSeamless=true" or "EnableSeamless=false".
wxString SeamlessLabel(bool seamless);

/// One bound of a surface section, its default a number.
struct BoundItem
{
  const char* key;
  double defaultValue;
  /// One line: what the bound is (untranslated).
  const char* help;
};

/// A surface's section of the Renderer section: the area it samples, first
/// axis then second, lower then upper.
struct SurfaceSection
{
  RenderSurface surface;
  const char* name;
  /// The planar section starts with the Seamless item.
  bool seamlessFirst;
  /// A lower bound, then the upper bound it must lie below, twice.
  BoundItem bounds[4];
  /// One line: what the section holds (untranslated).
  const char* help;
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

/// What the item does and the values it takes, translated: "How strongly
/// slopes are lit or shaded. A real number above 0."
wxString RendererItemHelp(const RendererItem& item);
/// The same for the n-th bound of a surface section.
wxString BoundItemHelp(const SurfaceSection& section, std::size_t n);

} // namespace texmill

#endif
