/*
 * Manages the two malloc'd pixel blocks of a picture and splits work on its rows among threads. A
 * buffer is either empty, with null pointers and zero sizes, or owns both blocks; moving, Free and
 * Release all return the source to the empty state, so no block is freed twice. Reset builds on
 * Allocate, which drops the old pixels before it asks for new ones.
 */
#include "render/picture_buffer.h"

#include "noisemap/large_pages.h"
#include "noisemap/noiseutils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace texmill
{

PictureBuffer::PictureBuffer(PictureBuffer&& other) noexcept
    : width(other.width), height(other.height), rgb(other.rgb), alpha(other.alpha)
{
  // The source must forget the blocks, or its destructor would free what this object now owns.
  other.width = 0;
  other.height = 0;
  other.rgb = nullptr;
  other.alpha = nullptr;
}

PictureBuffer& PictureBuffer::operator=(PictureBuffer&& other) noexcept
{
  // Moving a picture onto itself would otherwise free its own pixels. After Free this side is
  // empty, so the swaps leave the other one empty.
  if (this != &other) {
    Free();
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(rgb, other.rgb);
    std::swap(alpha, other.alpha);
  }
  return *this;
}

PictureBuffer::~PictureBuffer()
{
  Free();
}

void PictureBuffer::Free()
{
  std::free(rgb);
  std::free(alpha);
  rgb = nullptr;
  alpha = nullptr;
  width = 0;
  height = 0;
}

void PictureBuffer::Reset(int newWidth, int newHeight)
{
  Allocate(newWidth, newHeight);
  // Only reached when Allocate succeeded; if it throws, the picture stays empty.
  std::memset(rgb, 0, GetPixelCount() * 3);
  std::memset(alpha, 255, GetPixelCount());
}

void PictureBuffer::Allocate(int newWidth, int newHeight)
{
  // The old pixels go first, so that both never need memory at once.
  Free();
  if (newWidth < 0 || newHeight < 0) {
    throw std::bad_alloc();
  }
  const std::size_t pixels = static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight);
  // Keeps pixels * 3, the size of the colour block, from wrapping round to a small number.
  if (pixels > static_cast<std::size_t>(-1) / 3) {
    throw std::bad_alloc();
  }
  // At least one byte each: malloc(0) may give null.
  unsigned char* newRgb = static_cast<unsigned char*>(std::malloc(pixels == 0 ? 1 : pixels * 3));
  unsigned char* newAlpha = static_cast<unsigned char*>(std::malloc(pixels == 0 ? 1 : pixels));
  // One of the two may have succeeded; free accepts null, so both are handed back. The members are
  // set only once nothing can fail for lack of memory.
  if (newRgb == nullptr || newAlpha == nullptr) {
    std::free(newRgb);
    std::free(newAlpha);
    throw std::bad_alloc();
  }
  noise::utils::AdviseLargePages(newRgb, pixels * 3);
  noise::utils::AdviseLargePages(newAlpha, pixels);
  rgb = newRgb;
  alpha = newAlpha;
  width = newWidth;
  height = newHeight;
}

// Nothing is freed here, and whatever the two arguments pointed to before is overwritten.
void PictureBuffer::Release(unsigned char*& rgbOut, unsigned char*& alphaOut)
{
  rgbOut = rgb;
  alphaOut = alpha;
  rgb = nullptr;
  alpha = nullptr;
  width = 0;
  height = 0;
}

void ForEachRowBand(int rows, int threads, const std::function<void(int first, int end)>& band)
{
  // Never more bands than rows, and at least one, so rows == 0 calls band(0, 0) once.
  const int bands = std::max(1, std::min(threads, rows));
  noise::utils::RunOnThreads(bands, [&](int k) {
    // Each band ends where the next begins, and uneven rows spread out: 10 rows in 3 bands give
    // 0-3, 3-6 and 6-10. The product is taken in long long because rows * k may exceed an int.
    band(static_cast<int>(static_cast<long long>(rows) * k / bands),
         static_cast<int>(static_cast<long long>(rows) * (k + 1) / bands));
  });
}

} // namespace texmill
