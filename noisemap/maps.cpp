// The grids of the noise-map layer: NoiseMap (floats) and ColorImage
// (colours). Both keep their buffer when a resize fits in it, so repeated
// renders at one size allocate nothing.

#include "noisemap/maps.h"
#include "noisemap/large_pages.h"
#include "noisemap/noisemap_internal.h"

#include <new>
#include <type_traits>

namespace noise
{
namespace utils
{

namespace
{

// The cells are left as they come, as a float map's always were: setting
// every cell of a picture-sized grid to a default colour took seconds at
// the largest sizes, where no cancel request is looked at, and whoever
// fills a grid writes each cell before it is read.
template <typename T>
T* AllocateRawCells(std::size_t count)
{
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                "cells that are never constructed must need no construction");
  void* cells = ::operator new[](count * sizeof(T), std::nothrow);
  if (cells == nullptr) {
    throw noise::ExceptionOutOfMemory();
  }
  AdviseLargePages(cells, count * sizeof(T));
  return static_cast<T*>(cells);
}

} // namespace

template <typename T>
Raster<T>::Raster() : m_borderValue(), m_height(0), m_capacity(0), m_pCells(nullptr), m_stride(0), m_width(0)
{
}

template <typename T>
Raster<T>::~Raster()
{
  ::operator delete[](m_pCells);
}

template <typename T>
void Raster<T>::Reset()
{
  ::operator delete[](m_pCells);
  m_pCells = nullptr;
  m_borderValue = T();
  m_height = 0;
  m_capacity = 0;
  m_stride = 0;
  m_width = 0;
}

template <typename T>
void Raster<T>::Resize(int width, int height)
{
  if (width < 0 || width > RASTER_MAX_WIDTH || height < 0 || height > RASTER_MAX_HEIGHT) {
    throw noise::ExceptionInvalidParam();
  }
  if (width == 0 || height == 0) {
    Reset();
    return;
  }
  const int stride = detail::StrideFor(width);
  const int need = stride * height; // at most 32768 * 32767: fits
  if (m_capacity < need) {
    Reset();
    m_pCells = AllocateRawCells<T>(static_cast<std::size_t>(need));
    m_capacity = need;
  }
  m_stride = stride;
  m_width = width;
  m_height = height;
}

template <typename T>
T Raster<T>::GetValue(int x, int y) const
{
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
    return m_pCells[static_cast<std::size_t>(y) * m_stride + x];
  }
  return m_borderValue;
}

template <typename T>
void Raster<T>::SetValue(int x, int y, const T& value)
{
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
    m_pCells[static_cast<std::size_t>(y) * m_stride + x] = value;
  }
}

template class Raster<float>;
template class Raster<Color>;

} // namespace utils
} // namespace noise
