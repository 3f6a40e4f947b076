// noisemap_internal.h: helpers shared by the sources of the noise-map layer.
// Not part of its interface.

#ifndef TEXMILL_NOISEMAP_NOISEMAP_INTERNAL_H
#define TEXMILL_NOISEMAP_NOISEMAP_INTERNAL_H

#include "noisemap/noiseutils.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

namespace noise
{
namespace utils
{
namespace detail
{

/// Drives a Progress through one loop: SetValue(0), SetRange(cells) at the
/// start, then per cell SetValue(k) every period-th cell and Yield()
/// otherwise. A countdown replaces a modulo per cell.
class ProgressTicker
{
public:
  ProgressTicker(Progress& progress, int cells, int period)
      : m_progress(progress), m_period(period)
  {
    m_progress.SetValue(0);
    m_progress.SetRange(cells);
  }

  /// Reports cell k, the cells being visited in order from 0.
  void Step()
  {
    if (m_countdown == 0) {
      m_progress.SetValue(m_cell);
      m_countdown = m_period;
    } else {
      m_progress.Yield();
    }
    --m_countdown;
    ++m_cell;
  }

private:
  Progress& m_progress;
  int m_period;
  int m_countdown = 0;
  int m_cell = 0;
};

/// Allocates count cells, turning any allocation failure into libnoise's
/// out-of-memory exception.
template <typename T>
T* AllocateCells(std::size_t count)
{
  try {
    return new T[count];
  } catch (const std::bad_alloc&) {
    throw noise::ExceptionOutOfMemory();
  }
}

/// Rows are padded to a multiple of 4 cells.
inline int StrideFor(int width)
{
  return (width + 3) & ~3;
}

/// The floor of v as a 16-bit sample; -32768 when v is not a number or its
/// floor does not fit. Checked before converting, since converting such a
/// double to an integer is undefined.
inline std::int16_t FloorToSample(double v)
{
  const double f = std::floor(v);
  if (!(f >= -32768.0 && f <= 32767.0)) {
    return -32768;
  }
  return static_cast<std::int16_t>(f);
}

/// c / 255.0 for every channel value c: the very doubles the division
/// gives, without a division per use.
struct ByteUnitTable
{
  double value[256];
};

constexpr ByteUnitTable MakeByteUnitTable()
{
  ByteUnitTable table{};
  for (int i = 0; i < 256; ++i) {
    table.value[i] = i / 255.0;
  }
  return table;
}

inline constexpr ByteUnitTable kByteUnits = MakeByteUnitTable();

inline double ByteToUnit(std::uint8_t c)
{
  return kByteUnits.value[c];
}

/// Truncates a channel value meant to lie in 0..255 toward zero, saturating
/// outside that range; not-a-number gives 0 (a noise module can yield NaN,
/// and converting it to an integer is undefined).
inline std::uint8_t TruncToByte(double v)
{
  double c = v > 0.0 ? v : 0.0;
  c = c < 255.0 ? c : 255.0;
  return static_cast<std::uint8_t>(static_cast<int>(c));
}

} // namespace detail
} // namespace utils
} // namespace noise

#endif
