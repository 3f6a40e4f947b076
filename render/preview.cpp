#include "render/preview.h"

namespace texmill
{

namespace
{

int ScaleSide(int side, float zoom)
{
  // The product is taken in float, as the zoom factor is one.
  const float scaled = static_cast<float>(side) * zoom;
  if (!(scaled > 0.0f)) {
    return 0;
  }
  if (scaled >= 2147483647.0f) {
    return 2147483647;
  }
  return static_cast<int>(scaled);
}

} // namespace

PreviewSize ScaledPreviewSize(int width, int height, float zoom)
{
  PreviewSize size;
  size.width = ScaleSide(width, zoom);
  size.height = ScaleSide(height, zoom);
  return size;
}

} // namespace texmill
