// preview.h: the size at which the preview shows the current image.

#ifndef TEXMILL_RENDER_PREVIEW_H
#define TEXMILL_RENDER_PREVIEW_H

namespace texmill
{

struct PreviewSize
{
  int width = 0;
  int height = 0;
};

/// Each side times the zoom factor, truncated toward zero; never negative.
/// The window scales a copy of the image to this size.
PreviewSize ScaledPreviewSize(int width, int height, float zoom);

} // namespace texmill

#endif
