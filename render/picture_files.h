// picture_files.h: writing a picture (RGB and alpha) as PNG, JPEG, BMP,
// TIFF or GIF without the GUI toolkit: the one writer of the window and of
// texmill-render, so both write the same bytes for the same picture.
//
// What each format keeps: PNG and TIFF the colours and the alpha (8 bits a
// channel, TIFF uncompressed with unassociated alpha); JPEG (quality 75) and
// BMP (24 bits) the colours alone; GIF a palette of at most 256 colours,
// with pixels of alpha below 128 transparent. A GIF's palette is exactly
// the picture's own colours when they fit (255 when a pixel is transparent,
// one entry being kept for it); otherwise 256 (or 255) colours chosen by
// median cut, each pixel taking the nearest.

#ifndef TEXMILL_RENDER_PICTURE_FILES_H
#define TEXMILL_RENDER_PICTURE_FILES_H

#include "noisemap/noiseutils.h"
#include "render/picture_buffer.h"
#include "render/picture_type.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace texmill
{

/// Writes the picture through a temporary file renamed into place: false,
/// with whatever was at fileName untouched, when it could not be written or
/// work was cancelled before it was in place.
bool WritePictureFile(const wxString& fileName, PictureType type, const PictureView& picture,
                      const noise::utils::WorkControl* work = nullptr);

/// The palette and indices a GIF of the picture holds; exposed for tests.
struct GifImage
{
  std::vector<std::uint8_t> palette; ///< 3 bytes an entry
  std::vector<std::uint8_t> indices; ///< one a pixel
  int transparentIndex = -1;         ///< -1 when no pixel is transparent
};
GifImage MakeGifImage(const PictureView& picture);

} // namespace texmill

#endif
