// picture_buffer.h: a rendered picture held in memory.

#ifndef TEXMILL_RENDER_PICTURE_BUFFER_H
#define TEXMILL_RENDER_PICTURE_BUFFER_H

#include <cstddef>
#include <functional>

namespace texmill
{

/// A picture in memory: packed RGB (3 bytes a pixel) and alpha (1 byte a
/// pixel), width x height, rows without padding. Both buffers come from
/// std::malloc, so that an image of the toolkit can take them over
/// (Release) instead of copying them.
class PictureBuffer
{
public:
  PictureBuffer() = default;
  PictureBuffer(PictureBuffer&& other) noexcept;
  PictureBuffer& operator=(PictureBuffer&& other) noexcept;
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;
  ~PictureBuffer();

  /// Black and fully opaque. Throws std::bad_alloc when it cannot be made;
  /// the picture is empty then.
  void Reset(int newWidth, int newHeight);
  /// Like Reset, but the pixels are left as they come, for a caller that
  /// writes every one of them.
  void Allocate(int newWidth, int newHeight);

  std::size_t GetPixelCount() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

  /// Gives both buffers to the caller, who frees them with std::free; the
  /// picture is empty after.
  void Release(unsigned char*& rgbOut, unsigned char*& alphaOut);

  int width = 0;
  int height = 0;
  unsigned char* rgb = nullptr;
  unsigned char* alpha = nullptr;

private:
  void Free();
};

/// A picture's pixels laid out as a PictureBuffer's, held by someone else:
/// a PictureBuffer, or the toolkit's image of the window's current picture.
struct PictureView
{
  PictureView() = default;
  PictureView(int viewWidth, int viewHeight, const unsigned char* viewRgb, const unsigned char* viewAlpha)
    : width(viewWidth), height(viewHeight), rgb(viewRgb), alpha(viewAlpha)
  {
  }
  // Implicit: a buffer is read where a view is asked for.
  PictureView(const PictureBuffer& picture) // NOLINT(google-explicit-constructor)
    : width(picture.width), height(picture.height), rgb(picture.rgb), alpha(picture.alpha)
  {
  }

  int width = 0;
  int height = 0;
  const unsigned char* rgb = nullptr;
  /// Never null.
  const unsigned char* alpha = nullptr;
};

/// Calls band(first, end) for rows first up to end, in bands that together
/// cover rows 0 up to rows, on up to threads threads (the calling one
/// among them), and returns once all are done. band must not throw.
void ForEachRowBand(int rows, int threads, const std::function<void(int first, int end)>& band);

} // namespace texmill

#endif
