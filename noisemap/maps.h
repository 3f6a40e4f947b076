// maps.h: the grids of the noise-map layer (NoiseMap of values, ColorImage of
// colours) and the colour and picture types around them.

#ifndef TEXMILL_NOISEMAP_MAPS_H
#define TEXMILL_NOISEMAP_MAPS_H

#include <cstddef>
#include <cstdint>

namespace noise
{
namespace utils
{

/// Largest width or height of a NoiseMap or ColorImage.
const int RASTER_MAX_WIDTH = 32767;
const int RASTER_MAX_HEIGHT = 32767;
/// Largest width or height of the grid a builder samples a part of: a
/// map's tiles each stay within the raster limits, while the grid's
/// positions (running sums of one step) stay exact enough to the last cell.
const int GRID_MAX_SIDE = 1 << 21;

/// A picture that receives red, green and blue pixel by pixel: a view of a
/// packed RGB buffer (3 bytes a pixel, rows without padding), such as the
/// data of the window's image. Pixels outside it are ignored.
struct RgbPicture
{
  unsigned char* data = nullptr;
  int width = 0;
  int height = 0;

  void SetRGB(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
  {
    if (data == nullptr || x < 0 || y < 0 || x >= width || y >= height) {
      return;
    }
    unsigned char* p = data + (static_cast<std::size_t>(y) * width + x) * 3;
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

/// RGBA colour, 8 bits a channel; alpha 255 is opaque.
class Color
{
public:
  Color() : alpha(0), blue(0), green(0), red(0) {}
  Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
      : alpha(a), blue(b), green(g), red(r)
  {
  }
  bool operator==(const Color& o) const
  {
    return alpha == o.alpha && blue == o.blue && green == o.green && red == o.red;
  }
  bool operator!=(const Color& o) const { return !(*this == o); }

  std::uint8_t alpha;
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
};

/// A grid of cells, row after row, each row padded to a multiple of 4
/// cells; cell (x, y) is at y * stride + x. The common form of NoiseMap and
/// ColorImage.
template <typename T>
class Raster
{
public:
  Raster();
  ~Raster();
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  /// Throws ExceptionInvalidParam for a side below 0 or above 32767 (grid
  /// unchanged), ExceptionOutOfMemory when the cells cannot be allocated
  /// (grid left empty). A side of 0 empties the grid. A buffer that is large
  /// enough is kept, contents and all; the cells of a new one are not set.
  void Resize(int width, int height);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetStride() const { return m_stride; }
  /// Number of cells the buffer holds.
  int GetCapacity() const { return m_capacity; }

  T* Row(int y) { return m_pCells + static_cast<std::size_t>(y) * m_stride; }
  const T* Row(int y) const { return m_pCells + static_cast<std::size_t>(y) * m_stride; }

  /// The cell, or the border value outside the grid.
  T GetValue(int x, int y) const;
  void SetValue(int x, int y, const T& value);
  T GetBorderValue() const { return m_borderValue; }
  void SetBorderValue(const T& borderValue) { m_borderValue = borderValue; }

private:
  void Reset();

  T m_borderValue;
  int m_height;
  int m_capacity;
  T* m_pCells;
  int m_stride;
  int m_width;
};

extern template class Raster<float>;
extern template class Raster<Color>;

/// Grid of single-precision noise values; border value 0.0.
class NoiseMap : public Raster<float>
{
};

/// Grid of colours; border colour all channels 0.
class ColorImage : public Raster<Color>
{
};

} // namespace utils
} // namespace noise

#endif
