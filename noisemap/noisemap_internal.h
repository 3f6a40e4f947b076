// noisemap_internal.h: helpers shared by the sources of the noise-map layer.
// Not part of its interface.

#ifndef TEXMILL_NOISEMAP_NOISEMAP_INTERNAL_H
#define TEXMILL_NOISEMAP_NOISEMAP_INTERNAL_H

#include "noisemap/work_control.h"

#include <libnoise/exception.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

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

/// The longest run of cells one worker takes at a time: short enough that
/// a cancel request is seen within milliseconds even on the widest rows
/// and slowest modules, long enough that handing spans out costs nothing.
const int kSpanCells = 1024;

/// Runs span(worker, y, x0, x1) over every cell of a width x height grid:
/// each row is cut into spans of at most kSpanCells cells, handed out in
/// order to up to threads workers, the calling thread being worker 0.
/// work is started over width * height cells and counts each finished span;
/// a cancel request stops every worker before its next span. Returns false
/// when cancelled. The first exception a span throws stops the other
/// workers and is thrown again here once all have stopped. Where no further
/// thread can be started, the ones running do the work.
bool ForEachSpan(int width, int height, int threads, WorkControl& work,
                 const std::function<void(int worker, int y, int x0, int x1)>& span);

/// Runs a loop over the rows of a grid on the calling thread, whole rows
/// in order: span(worker, y, x0, x1, step) is called with worker 0 and the
/// whole row, and calls step() before the work of each cell. With a
/// progress, step() drives the progress protocol; without, it does nothing.
/// rowDone, when given, is called after each row.
class SerialRows
{
public:
  SerialRows(Progress* progress, int period, void (*rowDone)(int) = nullptr)
      : m_progress(progress), m_period(period), m_rowDone(rowDone)
  {
  }
  int Workers() const { return 1; }
  int MaxSpan(int width) const { return width; }

  template <typename Span>
  bool Run(int width, int height, const Span& span)
  {
    if (m_progress == nullptr) {
      return RunWith(height, [&](int y) { span(0, y, 0, width, [] {}); });
    }
    ProgressTicker ticker(*m_progress, width * height, m_period);
    const auto step = [&ticker] { ticker.Step(); };
    return RunWith(height, [&](int y) { span(0, y, 0, width, step); });
  }

private:
  template <typename Row>
  bool RunWith(int height, const Row& row)
  {
    for (int y = 0; y < height; ++y) {
      row(y);
      if (m_rowDone != nullptr) {
        m_rowDone(y);
      }
    }
    return true;
  }

  Progress* m_progress;
  int m_period;
  void (*m_rowDone)(int);
};

/// The same loop in spans on up to threads threads through ForEachSpan;
/// step() does nothing. Returns false when cancelled.
class ParallelRows
{
public:
  ParallelRows(WorkControl& work, int threads) : m_work(work), m_threads(threads < 1 ? 1 : threads) {}
  int Workers() const { return m_threads; }
  int MaxSpan(int width) const { return width < kSpanCells ? width : kSpanCells; }

  template <typename Span>
  bool Run(int width, int height, const Span& span)
  {
    const auto step = [] {};
    return ForEachSpan(width, height, m_threads, m_work,
                       [&](int worker, int y, int x0, int x1) { span(worker, y, x0, x1, step); });
  }

private:
  WorkControl& m_work;
  int m_threads;
};

/// For the writers: throws ExceptionCancelled once work, when there is
/// one, is cancelled.
inline void StopIfCancelled(const WorkControl* work)
{
  if (work != nullptr && work->IsCancelled()) {
    throw ExceptionCancelled();
  }
}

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

/// A vector of count value-initialised elements, turning any allocation
/// failure into libnoise's out-of-memory exception.
template <typename T>
std::vector<T> AllocateVector(std::size_t count)
{
  try {
    return std::vector<T>(count);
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
