#include "render/preview.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace texmill
{

namespace
{

// Rows of the picture whose alpha is read between two looks at the cancel
// request: at the widest, a few milliseconds.
const int kAlphaBandRows = 64;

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

bool FillPreviewPixels(const PictureBuffer& picture, PreviewPixels& preview, int threads,
                       const noise::utils::WorkControl* work)
{
  preview.filled = false;
  if (preview.data == nullptr || preview.width <= 0 || preview.height <= 0 || picture.width <= 0 ||
      picture.height <= 0) {
    return false;
  }
  const auto cancelled = [work] { return work != nullptr && work->IsCancelled(); };
  // In bands of rows, so that a cancel is seen while a large picture's
  // alpha is read.
  const std::size_t bandPixels = static_cast<std::size_t>(picture.width) * kAlphaBandRows;
  for (std::size_t at = 0; at < picture.GetPixelCount(); at += bandPixels) {
    if (cancelled()) {
      return false;
    }
    const unsigned char* alpha = picture.alpha + at;
    const std::size_t count = std::min(bandPixels, picture.GetPixelCount() - at);
    if (!std::all_of(alpha, alpha + count, [](unsigned char a) { return a == 255; })) {
      return false;
    }
  }
  const std::size_t pictureRow = static_cast<std::size_t>(picture.width) * 3;
  const auto put = [](unsigned char* target, unsigned red, unsigned green, unsigned blue) {
    const std::uint32_t pixel = (red << 16) | (green << 8) | blue;
    std::memcpy(target, &pixel, 4);
  };
  // Where the picture's sides are whole multiples of the preview's, the
  // toolkit takes the mean of each block (truncated); otherwise the pixel at
  // (x * delta) >> 16 in 16.16 fixed point.
  const bool blocks = picture.width % preview.width == 0 && picture.height % preview.height == 0 &&
                      picture.width >= preview.width && picture.height >= preview.height;
  const int xFactor = picture.width / preview.width;
  const int yFactor = picture.height / preview.height;
  const std::uint64_t xDelta =
    (static_cast<std::uint64_t>(picture.width) << 16) / static_cast<std::uint64_t>(preview.width);
  const std::uint64_t yDelta =
    (static_cast<std::uint64_t>(picture.height) << 16) / static_cast<std::uint64_t>(preview.height);
  std::atomic<bool> stopped{false};
  ForEachRowBand(preview.height, threads, [&](int first, int end) {
    for (int row = first; row < end; ++row) {
      if (cancelled()) {
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      unsigned char* target = preview.data + static_cast<std::size_t>(row) * static_cast<std::size_t>(preview.stride);
      if (blocks) {
        const unsigned count = static_cast<unsigned>(xFactor * yFactor);
        for (int column = 0; column < preview.width; ++column, target += 4) {
          unsigned sum[3] = {0, 0, 0};
          for (int dy = 0; dy < yFactor; ++dy) {
            const unsigned char* rgb = picture.rgb + static_cast<std::size_t>(row * yFactor + dy) * pictureRow +
                                       static_cast<std::size_t>(column * xFactor) * 3;
            for (int dx = 0; dx < xFactor; ++dx, rgb += 3) {
              sum[0] += rgb[0];
              sum[1] += rgb[1];
              sum[2] += rgb[2];
            }
          }
          put(target, sum[0] / count, sum[1] / count, sum[2] / count);
        }
        continue;
      }
      const std::uint64_t y = static_cast<std::uint64_t>(row) * yDelta;
      const unsigned char* source = picture.rgb + static_cast<std::size_t>(y >> 16) * pictureRow;
      std::uint64_t x = 0;
      for (int column = 0; column < preview.width; ++column, x += xDelta, target += 4) {
        const unsigned char* rgb = source + static_cast<std::size_t>(x >> 16) * 3;
        put(target, rgb[0], rgb[1], rgb[2]);
      }
    }
  });
  if (stopped.load()) {
    return false;
  }
  preview.filled = true;
  return true;
}

} // namespace texmill
