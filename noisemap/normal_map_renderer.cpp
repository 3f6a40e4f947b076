// The normal-map renderer: encodes each cell's surface normal, estimated
// from the cell and its right and upper neighbours, as a colour.

#include "noisemap/renderers.h"
#include "noisemap/noisemap_internal.h"

#include <algorithm>
#include <cmath>

namespace noise
{
namespace utils
{

namespace
{

/// Maps a normal component in -1..1 to 0..255: floor, then the low 8 bits.
/// The scaled value is never negative, so truncation is the floor. NaN
/// (from a NaN or infinite map value) gives 0 instead of an undefined
/// conversion.
inline std::uint8_t EncodeComponent(double n)
{
  const double v = (n + 1.0) * 127.5;
  if (!(v >= 0.0 && v < 256.0)) {
    return 0;
  }
  return static_cast<std::uint8_t>(static_cast<int>(v));
}

} // namespace

NormalMapRenderer::NormalMapRenderer()
    : m_bumpHeight(1.0), m_isWrapEnabled(false), m_pDestImage(nullptr), m_pSourceNoiseMap(nullptr)
{
}

void NormalMapRenderer::Render(Progress& /*progress: this loop neither reports nor yields*/, RgbPicture& picture)
{
  detail::SerialRows rows(nullptr, 0);
  RenderRows(rows, picture);
}

bool NormalMapRenderer::Render(WorkControl& work, int threads, RgbPicture& picture)
{
  detail::ParallelRows rows(work, threads);
  return RenderRows(rows, picture);
}

template <typename Rows>
bool NormalMapRenderer::RenderRows(Rows& rows, RgbPicture& picture)
{
  if (m_pSourceNoiseMap == nullptr || m_pDestImage == nullptr || m_pSourceNoiseMap->GetWidth() <= 0 ||
      m_pSourceNoiseMap->GetHeight() <= 0) {
    throw noise::ExceptionInvalidParam();
  }
  const NoiseMap& source = *m_pSourceNoiseMap;
  ColorImage& dest = *m_pDestImage;
  const int width = source.GetWidth();
  const int height = source.GetHeight();
  const double b = m_bumpHeight;
  const bool wrap = m_isWrapEnabled;

  // Cells outside the image or the picture are skipped, as their SetValue
  // and SetRGB would do; writing through row pointers keeps the loop lean.
  const int imageWidth = std::min(width, dest.GetWidth());
  const int imageHeight = dest.GetHeight();
  const int pictureWidth = picture.data != nullptr ? std::min(width, picture.width) : 0;

  return rows.Run(width, height, [&](int, int y, int x0, int x1, const auto&) {
    const float* row = source.Row(y);
    const float* rowUp = y < height - 1 ? source.Row(y + 1) : (wrap ? source.Row(0) : row);
    Color* out = y < imageHeight ? dest.Row(y) : nullptr;
    unsigned char* pixel =
        y < picture.height && pictureWidth > 0 ? picture.data + static_cast<std::size_t>(y) * picture.width * 3 : nullptr;

    for (int x = x0; x < x1; ++x) {
      const int xRight = x < width - 1 ? x + 1 : (wrap ? 0 : x);
      const double nc = row[x];
      const double nr = row[xRight];
      const double nu = rowUp[x];

      const double ncr = nc * b - nr * b;
      const double ncu = nc * b - nu * b;
      const double d = std::sqrt(ncu * ncu + ncr * ncr + 1.0);

      const std::uint8_t red = EncodeComponent(ncr / d);
      const std::uint8_t green = EncodeComponent(ncu / d);
      const std::uint8_t blue = EncodeComponent(1.0 / d);
      if (out != nullptr && x < imageWidth) {
        out[x] = Color(red, green, blue, 0);
      }
      if (pixel != nullptr && x < pictureWidth) {
        pixel[3 * x] = red;
        pixel[3 * x + 1] = green;
        pixel[3 * x + 2] = blue;
      }
    }
  });
}

} // namespace utils
} // namespace noise
