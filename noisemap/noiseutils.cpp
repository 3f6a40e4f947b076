// The two grids of the noise-map layer: NoiseMap (floats) and ColorImage
// (colours). Both keep their buffer when a resize fits in it, so repeated
// renders at one size allocate nothing.

#include "noisemap/noiseutils.h"
#include "noisemap/noisemap_internal.h"

namespace noise
{
namespace utils
{

namespace
{

// Both limits are inclusive and 0 passes, since Resize treats a zero side as a request to empty
// the grid.
bool SizeInRange(int width, int height)
{
  return width >= 0 && width <= RASTER_MAX_WIDTH && height >= 0 && height <= RASTER_MAX_HEIGHT;
}

} // namespace

// ---------------------------------------------------------------- NoiseMap

NoiseMap::NoiseMap() : m_borderValue(0.0f), m_height(0), m_capacity(0), m_pNoiseMap(nullptr), m_stride(0), m_width(0)
{
}

NoiseMap::~NoiseMap()
{
  delete[] m_pNoiseMap;
}

// Frees the buffer and returns to the constructed state, border value included; the null pointer
// keeps a later Reset or the destructor from freeing it twice.
void NoiseMap::Reset()
{
  delete[] m_pNoiseMap;
  m_pNoiseMap = nullptr;
  m_borderValue = 0.0f;
  m_height = 0;
  m_capacity = 0;
  m_stride = 0;
  m_width = 0;
}

void NoiseMap::Resize(int width, int height)
{
  if (!SizeInRange(width, height)) {
    throw noise::ExceptionInvalidParam();
  }
  if (width == 0 || height == 0) {
    Reset();
    return;
  }
  const int stride = detail::StrideFor(width);
  const int need = stride * height; // at most 32768 * 32767: fits
  // Capacity counts cells, padding included: 5 x 3 has stride 8 and needs 24, so a later 8 x 2
  // (16) reuses the buffer, with old values and border value intact.
  if (m_capacity < need) {
    // Emptying first means a throwing allocation leaves a valid empty grid, and old and new
    // buffers never coexist. It also sets the border value back to 0.
    Reset();
    m_pNoiseMap = detail::AllocateCells<float>(static_cast<std::size_t>(need));
    m_capacity = need;
  }
  m_stride = stride;
  m_width = width;
  m_height = height;
}

float NoiseMap::GetValue(int x, int y) const
{
  // Tested against the width, not the stride, so padding cells count as outside.
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
    return m_pNoiseMap[static_cast<std::size_t>(y) * m_stride + x];
  }
  return m_borderValue;
}

void NoiseMap::SetValue(int x, int y, float value)
{
  // Writes outside the grid are dropped; the border value stays as it is.
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
    m_pNoiseMap[static_cast<std::size_t>(y) * m_stride + x] = value;
  }
}

// -------------------------------------------------------------- ColorImage

ColorImage::ColorImage() : m_borderValue(), m_height(0), m_capacity(0), m_pImage(nullptr), m_stride(0), m_width(0)
{
}

ColorImage::~ColorImage()
{
  delete[] m_pImage;
}

void ColorImage::Reset()
{
  delete[] m_pImage;
  m_pImage = nullptr;
  m_borderValue = Color();
  m_height = 0;
  m_capacity = 0;
  m_stride = 0;
  m_width = 0;
}

// Growing discards the old picture and border colour; new cells start with all channels 0 through
// Color's default constructor, whereas a reused buffer keeps its old colours.
void ColorImage::Resize(int width, int height)
{
  if (!SizeInRange(width, height)) {
    throw noise::ExceptionInvalidParam();
  }
  if (width == 0 || height == 0) {
    Reset();
    return;
  }
  const int stride = detail::StrideFor(width);
  const int need = stride * height;
  if (m_capacity < need) {
    Reset();
    m_pImage = detail::AllocateCells<Color>(static_cast<std::size_t>(need));
    m_capacity = need;
  }
  m_stride = stride;
  m_width = width;
  m_height = height;
}

Color ColorImage::GetValue(int x, int y) const
{
  // An empty grid has width and height 0, so this test fails before the null buffer could be read.
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
    return m_pImage[static_cast<std::size_t>(y) * m_stride + x];
  }
  return m_borderValue;
}

void ColorImage::SetValue(int x, int y, const Color& value)
{
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
    m_pImage[static_cast<std::size_t>(y) * m_stride + x] = value;
  }
}

} // namespace utils
} // namespace noise
