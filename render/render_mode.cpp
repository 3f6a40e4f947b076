/*
 * Gives each render mode its name as text, also when streamed, and sorts modes into pictures and
 * height maps; Terrain and Raw belong to neither group, so both tests return false for them.
 */
#include "render/render_mode.h"

namespace texmill
{

const char* RenderModeName(RenderMode mode)
{
  switch (mode) {
  case RenderMode::Texture:
    return "Texture";
  case RenderMode::Grayscale:
    return "Grayscale";
  case RenderMode::Normals:
    return "Normals";
  case RenderMode::Terrain:
    return "Terrain";
  case RenderMode::Raw:
    return "Raw";
  case RenderMode::HeightPng:
    return "HeightPng";
  case RenderMode::HeightR16:
    return "HeightR16";
  case RenderMode::HeightTiff:
    return "HeightTiff";
  // Leaves the switch for the return below it, so a value outside the enumerators also yields a
  // string.
  case RenderMode::HeightExr:
    break;
  }
  return "HeightExr";
}

std::ostream& operator<<(std::ostream& out, RenderMode mode)
{
  return out << RenderModeName(mode);
}

bool IsPictureMode(RenderMode mode)
{
  return mode == RenderMode::Texture || mode == RenderMode::Grayscale || mode == RenderMode::Normals;
}

bool IsHeightMapMode(RenderMode mode)
{
  return mode == RenderMode::HeightPng || mode == RenderMode::HeightR16 || mode == RenderMode::HeightTiff ||
         mode == RenderMode::HeightExr;
}

} // namespace texmill
