// render_mode.h: what a render makes, as the window, the render job and
// texmill-render name it.

#ifndef TEXMILL_RENDER_RENDER_MODE_H
#define TEXMILL_RENDER_RENDER_MODE_H

#include <ostream>

namespace texmill
{

enum class RenderMode
{
  Texture,    ///< coloured, lit texture
  Grayscale,  ///< the texture in grey
  Normals,    ///< normal map
  Terrain,    ///< TerraGen terrain file
  Raw,        ///< raw big-endian 16-bit height field
  HeightPng,  ///< 16-bit grayscale PNG height map
  HeightR16,  ///< 16-bit little-endian raw height map
  HeightTiff, ///< 32-bit float TIFF height map
  HeightExr   ///< 32-bit float OpenEXR height map
};

/// The mode's name in messages and test names: "Texture", "Grayscale", ...
const char* RenderModeName(RenderMode mode);
std::ostream& operator<<(std::ostream& out, RenderMode mode);
/// Texture, grayscale and normal map give a picture; the others a file.
bool IsPictureMode(RenderMode mode);
/// The 16-bit PNG, R16, float TIFF and EXR height maps.
bool IsHeightMapMode(RenderMode mode);

} // namespace texmill

#endif
