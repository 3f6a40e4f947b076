// Statistics of a noise map: range, mean, standard deviation, histogram.
//
// Two sweeps over the finished map: the histogram's bins and the deviations
// from the mean need the range and the mean of the whole map first. Each
// sweep works on areas (bands of rows) whose partial results merge, so it
// can be split like the map build.

#include "noisemap/map_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace noise
{
namespace utils
{

namespace
{

/// The area's cells inside the map: columns left to endColumn - 1, rows
/// top to endRow - 1.
struct Clipped
{
  int left, endColumn, top, endRow;
};

Clipped Clip(const NoiseMap& map, const MapArea& area)
{
  Clipped c;
  c.left = std::max(area.left, 0);
  c.top = std::max(area.top, 0);
  // In 64 bits: a caller's far-off area must not overflow.
  c.endColumn = static_cast<int>(std::min<std::int64_t>(std::int64_t(area.left) + area.width, map.GetWidth()));
  c.endRow = static_cast<int>(std::min<std::int64_t>(std::int64_t(area.top) + area.height, map.GetHeight()));
  c.endColumn = std::max(c.endColumn, c.left);
  c.endRow = std::max(c.endRow, c.top);
  return c;
}

} // namespace

namespace
{

/// One row's part of the first sweep.
struct RowRange
{
  double sum = 0.0;
  std::int64_t cells = 0;
  float low = 0.0f;
  float high = 0.0f;
};

RowRange SumRow(const float* row, int width)
{
  // A row's sum first: long sums lose less of their small terms.
  // The range starts at the first finite value, as the infinities give
  // way to it.
  double sum = 0.0;
  std::int64_t cells = 0;
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (int x = 0; x < width; ++x) {
    const float v = row[x];
    if (!std::isfinite(v)) {
      continue;
    }
    low = v < low ? v : low;
    high = v > high ? v : high;
    sum += v;
    ++cells;
  }
  RowRange r;
  r.sum = sum;
  r.cells = cells;
  if (cells > 0) {
    r.low = low;
    r.high = high;
  }
  return r;
}

/// Adds a row of width cells; rows go in in order, so that the sum is the
/// same however the rows were summed.
void AddRow(MapRangeSum& whole, const RowRange& r, int width)
{
  whole.nonFinite += width - r.cells;
  if (r.cells == 0) {
    return;
  }
  if (whole.cells == 0) {
    whole.minimum = r.low;
    whole.maximum = r.high;
  } else {
    whole.minimum = std::min<double>(whole.minimum, r.low);
    whole.maximum = std::max<double>(whole.maximum, r.high);
  }
  whole.cells += r.cells;
  whole.sum += r.sum;
}

/// What the second sweep needs of the first.
struct SpreadScale
{
  explicit SpreadScale(const MapRangeSum& whole)
      : mean(whole.sum / static_cast<double>(whole.cells)), low(whole.minimum)
  {
    const double span = whole.maximum - whole.minimum;
    // Flat: every value is the minimum, and goes into bin 0.
    binsPerUnit = span > 0.0 ? MAP_HISTOGRAM_BINS / span : 0.0;
  }
  double mean;
  double low;
  double binsPerUnit;
};

/// A row's squared deviations, its cells counted into the histogram.
double SpreadRow(const float* row, int width, const SpreadScale& scale,
                 std::array<std::int64_t, MAP_HISTOGRAM_BINS>& histogram)
{
  const int lastBin = MAP_HISTOGRAM_BINS - 1;
  // Neighbouring cells mostly fall into the same bin: counted into four
  // histograms in turn, a count need not wait for the one before.
  const int kWays = 4;
  std::int64_t counts[kWays][MAP_HISTOGRAM_BINS] = {};
  double rowSquares = 0.0;
  for (int x = 0; x < width; ++x) {
    const double v = row[x];
    if (!std::isfinite(v)) {
      continue;
    }
    const double d = v - scale.mean;
    rowSquares += d * d;
    // Within the range the product lies in 0..64; 64 itself is the
    // maximum, which belongs to the last bin.
    const int bin = static_cast<int>((v - scale.low) * scale.binsPerUnit);
    ++counts[x % kWays][std::min(std::max(bin, 0), lastBin)];
  }
  for (int k = 0; k < MAP_HISTOGRAM_BINS; ++k) {
    histogram[static_cast<std::size_t>(k)] += counts[0][k] + counts[1][k] + counts[2][k] + counts[3][k];
  }
  return rowSquares;
}

} // namespace

void MapRangeSum::Add(const NoiseMap& map, const MapArea& area)
{
  const Clipped c = Clip(map, area);
  const int width = c.endColumn - c.left;
  for (int y = c.top; y < c.endRow; ++y) {
    AddRow(*this, SumRow(map.Row(y) + c.left, width), width);
  }
}

void MapRangeSum::Merge(const MapRangeSum& other)
{
  nonFinite += other.nonFinite;
  if (other.cells == 0) {
    return;
  }
  if (cells == 0) {
    minimum = other.minimum;
    maximum = other.maximum;
  } else {
    minimum = std::min(minimum, other.minimum);
    maximum = std::max(maximum, other.maximum);
  }
  cells += other.cells;
  sum += other.sum;
}

void MapSpread::Add(const NoiseMap& map, const MapArea& area, const MapRangeSum& whole)
{
  if (whole.cells == 0) {
    return;
  }
  const Clipped c = Clip(map, area);
  const int width = c.endColumn - c.left;
  const SpreadScale scale(whole);
  for (int y = c.top; y < c.endRow; ++y) {
    squares += SpreadRow(map.Row(y) + c.left, width, scale, histogram);
  }
}

void MapSpread::Merge(const MapSpread& other)
{
  squares += other.squares;
  for (std::size_t k = 0; k < histogram.size(); ++k) {
    histogram[k] += other.histogram[k];
  }
}

MapStatistics FinishMapStatistics(const MapRangeSum& whole, const MapSpread& spread)
{
  MapStatistics stats;
  stats.cells = whole.cells;
  stats.nonFinite = whole.nonFinite;
  if (whole.cells == 0) {
    return stats;
  }
  const double n = static_cast<double>(whole.cells);
  stats.minimum = whole.minimum;
  stats.maximum = whole.maximum;
  // Rounding can put the mean a hair outside a (nearly) flat range.
  stats.mean = std::min(std::max(whole.sum / n, whole.minimum), whole.maximum);
  stats.standardDeviation = std::sqrt(spread.squares / n);
  stats.histogram = spread.histogram;
  return stats;
}

MapStatistics ComputeMapStatistics(const NoiseMap& map)
{
  return ComputeMapStatistics(map, MapArea::Whole(map));
}

MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area, const WorkControl& work, int threads)
{
  const Clipped c = Clip(map, area);
  const int width = c.endColumn - c.left;
  const int rows = c.endRow - c.top;
  const int bands = std::min(threads, rows);
  if (bands <= 1) {
    return ComputeMapStatistics(map, area, work);
  }
  // Each row is summed on its own, by whichever thread; the rows then go
  // in in order, as one sweep adds them, so the figures are the same to the
  // bit. A cancel stops the bands between rows; the figures are then of
  // the rows before the first one left out.
  const int checkRows = 16;
  const auto bandOf = [&](int k, int& first, int& end) {
    first = static_cast<int>(static_cast<std::int64_t>(rows) * k / bands);
    end = static_cast<int>(static_cast<std::int64_t>(rows) * (k + 1) / bands);
  };
  std::vector<RowRange> ranges(static_cast<std::size_t>(rows));
  std::vector<int> bandEnd(static_cast<std::size_t>(bands));
  RunOnThreads(bands, [&](int k) {
    int first = 0;
    int end = 0;
    bandOf(k, first, end);
    int y = first;
    for (; y < end && !(y % checkRows == 0 && work.IsCancelled()); ++y) {
      ranges[static_cast<std::size_t>(y)] = SumRow(map.Row(c.top + y) + c.left, width);
    }
    bandEnd[static_cast<std::size_t>(k)] = y;
  });
  // The rows done: every band up to the first that stopped short.
  int done = 0;
  for (int k = 0; k < bands; ++k) {
    int first = 0;
    int end = 0;
    bandOf(k, first, end);
    done = bandEnd[static_cast<std::size_t>(k)];
    if (done < end) {
      break;
    }
  }
  MapRangeSum whole;
  for (int y = 0; y < done; ++y) {
    AddRow(whole, ranges[static_cast<std::size_t>(y)], width);
  }
  MapSpread spread;
  if (whole.cells == 0 || done < rows) {
    return FinishMapStatistics(whole, spread);
  }

  const SpreadScale scale(whole);
  std::vector<double> squares(static_cast<std::size_t>(rows));
  std::vector<MapSpread> histograms(static_cast<std::size_t>(bands));
  RunOnThreads(bands, [&](int k) {
    int first = 0;
    int end = 0;
    bandOf(k, first, end);
    for (int y = first; y < end && !(y % checkRows == 0 && work.IsCancelled()); ++y) {
      squares[static_cast<std::size_t>(y)] =
          SpreadRow(map.Row(c.top + y) + c.left, width, scale, histograms[static_cast<std::size_t>(k)].histogram);
    }
  });
  for (int y = 0; y < rows; ++y) {
    spread.squares += squares[static_cast<std::size_t>(y)];
  }
  for (const MapSpread& band : histograms) {
    for (std::size_t k = 0; k < band.histogram.size(); ++k) {
      spread.histogram[k] += band.histogram[k];
    }
  }
  return FinishMapStatistics(whole, spread);
}

MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area, const WorkControl& work)
{
  // Rows a cancel waits for at most: a few milliseconds of either sweep.
  const int bandRows = 64;
  const Clipped c = Clip(map, area);
  const int width = c.endColumn - c.left;
  // The same sums in the same order as one sweep of the whole area.
  MapRangeSum whole;
  for (int top = c.top; top < c.endRow && !work.IsCancelled(); top += bandRows) {
    whole.Add(map, MapArea{c.left, top, width, std::min(bandRows, c.endRow - top)});
  }
  MapSpread spread;
  for (int top = c.top; top < c.endRow && !work.IsCancelled(); top += bandRows) {
    spread.Add(map, MapArea{c.left, top, width, std::min(bandRows, c.endRow - top)}, whole);
  }
  return FinishMapStatistics(whole, spread);
}

MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area)
{
  MapRangeSum whole;
  whole.Add(map, area);
  MapSpread spread;
  spread.Add(map, area, whole);
  return FinishMapStatistics(whole, spread);
}

} // namespace utils
} // namespace noise
