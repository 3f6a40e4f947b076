// Statistics of a noise map: range, mean, standard deviation, histogram.
//
// Two sweeps over the finished map: the histogram's bins and the deviations
// from the mean need the range and the mean of the whole map first. Each
// sweep works on areas (bands of rows) whose partial results merge, so it
// can be split like the map build.

#include "noisemap/map_statistics.h"

#include <algorithm>
#include <cmath>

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

void MapRangeSum::Add(const NoiseMap& map, const MapArea& area)
{
  const Clipped c = Clip(map, area);
  const int width = c.endColumn - c.left;
  for (int y = c.top; y < c.endRow; ++y) {
    const float* row = map.Row(y) + c.left;
    // A row's sum first: long sums lose less of their small terms.
    double rowSum = 0.0;
    std::int64_t rowCells = 0;
    float low = 0.0f;
    float high = 0.0f;
    for (int x = 0; x < width; ++x) {
      const float v = row[x];
      if (!std::isfinite(v)) {
        continue;
      }
      if (rowCells == 0) {
        low = high = v;
      } else {
        low = v < low ? v : low;
        high = v > high ? v : high;
      }
      rowSum += v;
      ++rowCells;
    }
    nonFinite += width - rowCells;
    if (rowCells == 0) {
      continue;
    }
    if (cells == 0) {
      minimum = low;
      maximum = high;
    } else {
      minimum = std::min<double>(minimum, low);
      maximum = std::max<double>(maximum, high);
    }
    cells += rowCells;
    sum += rowSum;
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
  const double mean = whole.sum / static_cast<double>(whole.cells);
  const double low = whole.minimum;
  const double span = whole.maximum - whole.minimum;
  // Flat: every value is the minimum, and goes into bin 0.
  const double binsPerUnit = span > 0.0 ? MAP_HISTOGRAM_BINS / span : 0.0;
  const int lastBin = MAP_HISTOGRAM_BINS - 1;
  for (int y = c.top; y < c.endRow; ++y) {
    const float* row = map.Row(y) + c.left;
    double rowSquares = 0.0;
    for (int x = 0; x < width; ++x) {
      const double v = row[x];
      if (!std::isfinite(v)) {
        continue;
      }
      const double d = v - mean;
      rowSquares += d * d;
      // Within the range the product lies in 0..64; 64 itself is the
      // maximum, which belongs to the last bin.
      const int bin = static_cast<int>((v - low) * binsPerUnit);
      ++histogram[static_cast<std::size_t>(std::min(std::max(bin, 0), lastBin))];
    }
    squares += rowSquares;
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
