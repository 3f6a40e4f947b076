// preview.h: the size at which the preview shows the current image, and
// its pixels made away from the window's thread.

#ifndef TEXMILL_RENDER_PREVIEW_H
#define TEXMILL_RENDER_PREVIEW_H

#include "noisemap/noiseutils.h"
#include "render/picture_buffer.h"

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

/// Memory that a render fills with the preview of its picture on its own
/// threads, so that the window only has to show it: width x height pixels
/// of 32 bits, 0x00RRGGBB in the machine's byte order, rows stride bytes
/// apart. No data: the window makes its preview itself.
struct PreviewPixels
{
  unsigned char* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  /// Set once the pixels hold the picture.
  bool filled = false;
};

/// Fills the preview with the picture scaled to the preview's size by the
/// toolkit's own rules for its normal quality (the mean of each block where
/// the sides divide evenly, else the nearest pixel), so that it shows what
/// the window would have made. Leaves it unfilled and
/// returns false when the picture has a pixel that is not fully opaque
/// (such a preview keeps its alpha, which these pixels have no room for)
/// or when either is empty, and when work (if given) is cancelled before
/// it is done; it is looked at for every row of the preview and every few
/// rows of the picture. Works on up to threads threads.
bool FillPreviewPixels(const PictureBuffer& picture, PreviewPixels& preview, int threads = 1,
                       const noise::utils::WorkControl* work = nullptr);

} // namespace texmill

#endif
