// map_statistics.h: sum up a NoiseMap: range, mean, spread and histogram, over the whole
// map or an area, in parts that merge.

#ifndef TEXMILL_NOISEMAP_MAP_STATISTICS_H
#define TEXMILL_NOISEMAP_MAP_STATISTICS_H

#include "noisemap/maps.h"
#include "noisemap/work_control.h"

#include <array>
#include <cstdint>

namespace noise
{
namespace utils
{

/// Number of bins of a map's histogram.
const int MAP_HISTOGRAM_BINS = 64;

/// A summary of the values of a map. Cells that are not finite (NaN or
/// infinite) are counted apart and left out of everything else.
struct MapStatistics
{
  /// Finite cells.
  std::int64_t cells = 0;
  /// Cells holding NaN or an infinity.
  std::int64_t nonFinite = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  /// Of the finite cells as the whole population (divided by their count).
  double standardDeviation = 0.0;
  /// Bin k counts the values v with k <= (v - minimum) * (64 / (maximum -
  /// minimum)) < k + 1, in double precision; the maximum itself counts in
  /// the last bin. In a flat map (minimum = maximum) every finite cell
  /// counts in bin 0.
  std::array<std::int64_t, MAP_HISTOGRAM_BINS> histogram{};

  bool IsEmpty() const { return cells == 0; }
  bool IsFlat() const { return cells > 0 && minimum == maximum; }
};

/// A rectangle of a map's cells; the parts outside the map are left out.
struct MapArea
{
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  static MapArea Whole(const NoiseMap& map) { return MapArea{0, 0, map.GetWidth(), map.GetHeight()}; }
  /// Whole rows firstRow to endRow - 1: a band.
  static MapArea Rows(const NoiseMap& map, int firstRow, int endRow)
  {
    return MapArea{0, firstRow, map.GetWidth(), endRow - firstRow};
  }
};

/// The first sweep of the statistics over an area: range, count and sum.
/// Partials of disjoint areas merge into those of their union, so bands
/// can be summed apart (on several threads) and merged in any order.
struct MapRangeSum
{
  std::int64_t cells = 0;
  std::int64_t nonFinite = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double sum = 0.0;

  void Add(const NoiseMap& map, const MapArea& area);
  void Merge(const MapRangeSum& other);
};

/// The second sweep over an area: the squared deviations from the mean and
/// the histogram, both of which need the first sweep over everything the
/// statistics cover. Partials of disjoint areas merge.
struct MapSpread
{
  double squares = 0.0;
  std::array<std::int64_t, MAP_HISTOGRAM_BINS> histogram{};

  void Add(const NoiseMap& map, const MapArea& area, const MapRangeSum& whole);
  void Merge(const MapSpread& other);
};

/// The statistics from the two sweeps.
MapStatistics FinishMapStatistics(const MapRangeSum& whole, const MapSpread& spread);

/// Both sweeps over the area, by default the whole map.
MapStatistics ComputeMapStatistics(const NoiseMap& map);
MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area);
/// The same, a few rows at a time, ending early (its figures then of part
/// of the area) once work is cancelled: a sweep of a large map takes seconds.
MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area, const WorkControl& work);
/// The same on up to threads threads (see RunOnThreads), to the bit.
MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area, const WorkControl& work, int threads);

} // namespace utils
} // namespace noise

#endif
