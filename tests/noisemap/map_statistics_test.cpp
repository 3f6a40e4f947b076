// Map statistics against values worked out independently here.

#include "noisemap_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using noise::utils::ComputeMapStatistics;
using noise::utils::MapRangeSum;
using noise::utils::MapSpread;
using noise::utils::MapStatistics;
using noise::utils::NoiseMap;
using texmill_test::FillMap;

namespace
{

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Expected
{
  std::int64_t cells = 0;
  std::int64_t nonFinite = 0;
  long double minimum = 0, maximum = 0, mean = 0, deviation = 0;
  std::vector<std::int64_t> histogram = std::vector<std::int64_t>(64, 0);
};

// The plain textbook way: collect the finite values, sort them for the
// range, long double sums for the moments, bins by division.
Expected Independent(const std::vector<float>& values)
{
  Expected e;
  std::vector<long double> finite;
  for (float v : values) {
    if (std::isfinite(v)) {
      finite.push_back(v);
    } else {
      ++e.nonFinite;
    }
  }
  e.cells = static_cast<std::int64_t>(finite.size());
  if (finite.empty()) {
    return e;
  }
  std::sort(finite.begin(), finite.end());
  e.minimum = finite.front();
  e.maximum = finite.back();
  long double sum = 0;
  for (long double v : finite) {
    sum += v;
  }
  e.mean = sum / finite.size();
  long double squares = 0;
  for (long double v : finite) {
    squares += (v - e.mean) * (v - e.mean);
  }
  e.deviation = std::sqrt(squares / finite.size());
  for (long double v : finite) {
    int bin = 0;
    if (e.maximum > e.minimum) {
      bin = static_cast<int>(std::floor((v - e.minimum) / (e.maximum - e.minimum) * 64.0L));
    }
    ++e.histogram[std::min(bin, 63)];
  }
  return e;
}

std::vector<std::int64_t> HistogramOf(const MapStatistics& s)
{
  return std::vector<std::int64_t>(s.histogram.begin(), s.histogram.end());
}

void ExpectMatches(const MapStatistics& s, const Expected& e)
{
  EXPECT_EQ(s.cells, e.cells);
  EXPECT_EQ(s.nonFinite, e.nonFinite);
  EXPECT_EQ(s.minimum, static_cast<double>(e.minimum));
  EXPECT_EQ(s.maximum, static_cast<double>(e.maximum));
  const double scale = std::max(1.0, static_cast<double>(e.maximum - e.minimum));
  EXPECT_NEAR(s.mean, static_cast<double>(e.mean), 1e-12 * scale);
  EXPECT_NEAR(s.standardDeviation, static_cast<double>(e.deviation), 1e-12 * scale);
  EXPECT_EQ(HistogramOf(s), e.histogram);
}

std::vector<float> RandomValues(std::size_t count, unsigned seed, float low, float high)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> spread(low, high);
  std::vector<float> values(count);
  for (float& v : values) {
    v = spread(random);
  }
  return values;
}

TEST(MapStatisticsTest, AgreesWithTheTextbookOnRandomMaps)
{
  const struct
  {
    int width, height;
    float low, high;
  } cases[] = {{37, 23, -1.0f, 1.0f}, {256, 130, -1000.0f, 3000.0f}, {1, 50, 0.0f, 1e-3f}, {61, 1, 5.0f, 5.5f}};
  unsigned seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    std::vector<float> values = RandomValues(static_cast<std::size_t>(c.width) * c.height, seed++, c.low, c.high);
    NoiseMap map;
    FillMap(map, c.width, c.height, values);
    ExpectMatches(ComputeMapStatistics(map), Independent(values));
  }
}

TEST(MapStatisticsTest, ValuesOnTheBinEdgesAndTheMaximum)
{
  // 0 .. 64: one value per bin edge, so bin k holds the value k, and the
  // maximum 64 joins 63 in the last bin.
  std::vector<float> values;
  for (int k = 0; k <= 64; ++k) {
    values.push_back(static_cast<float>(k));
  }
  NoiseMap map;
  FillMap(map, 13, 5, values);
  const MapStatistics s = ComputeMapStatistics(map);
  std::vector<std::int64_t> expected(64, 1);
  expected[63] = 2;
  EXPECT_EQ(HistogramOf(s), expected);
  EXPECT_EQ(s.mean, 32.0);
  EXPECT_NEAR(s.standardDeviation, std::sqrt(65.0 * 65.0 - 1.0) / std::sqrt(12.0), 1e-12);
}

TEST(MapStatisticsTest, NonFiniteCellsAreCountedApart)
{
  NoiseMap map;
  FillMap(map, 4, 2, {kNaN, 2.0f, kInf, -1.0f, -kInf, 0.5f, 2.0f, kNaN});
  const MapStatistics s = ComputeMapStatistics(map);
  EXPECT_EQ(s.cells, 4);
  EXPECT_EQ(s.nonFinite, 4);
  EXPECT_EQ(s.minimum, -1.0);
  EXPECT_EQ(s.maximum, 2.0);
  EXPECT_EQ(s.mean, 0.875);
  EXPECT_EQ(HistogramOf(s), Independent({kNaN, 2.0f, kInf, -1.0f, -kInf, 0.5f, 2.0f, kNaN}).histogram);

  // Nothing finite at all: an empty summary, no bin filled.
  FillMap(map, 3, 1, {kNaN, kInf, kNaN});
  const MapStatistics none = ComputeMapStatistics(map);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.nonFinite, 3);
  EXPECT_EQ(HistogramOf(none), std::vector<std::int64_t>(64, 0));

  EXPECT_TRUE(ComputeMapStatistics(NoiseMap()).IsEmpty());
}

TEST(MapStatisticsTest, FlatMapHasNoSpreadAndOneBin)
{
  NoiseMap map;
  FillMap(map, 5, 3, 0.7f);
  // Rubbish in the row padding must not count.
  map.Row(0)[6] = 100.0f;
  const MapStatistics s = ComputeMapStatistics(map);
  EXPECT_TRUE(s.IsFlat());
  EXPECT_EQ(s.minimum, static_cast<double>(0.7f));
  EXPECT_EQ(s.maximum, static_cast<double>(0.7f));
  EXPECT_EQ(s.mean, static_cast<double>(0.7f));
  EXPECT_EQ(s.standardDeviation, 0.0);
  EXPECT_EQ(s.histogram[0], 15);
  EXPECT_EQ(s.cells, 15);
}

// Bands summed apart and merged in any order give the whole map's figures,
// as a build split between threads would.
TEST(MapStatisticsTest, BandsMergeIntoTheWhole)
{
  std::vector<float> values = RandomValues(40 * 17, 99, -3.0f, 2.0f);
  values[5] = kNaN;
  values[40 * 9 + 3] = kInf;
  NoiseMap map;
  FillMap(map, 40, 17, values);
  const MapStatistics whole = ComputeMapStatistics(map);

  const int edges[] = {0, 1, 7, 8, 17};
  MapRangeSum bandSums[4];
  for (int b = 0; b < 4; ++b) {
    bandSums[b].Add(map, noise::utils::MapArea::Rows(map, edges[b], edges[b + 1]));
  }
  MapRangeSum merged = bandSums[2];
  merged.Merge(bandSums[0]);
  merged.Merge(bandSums[3]);
  merged.Merge(bandSums[1]);
  MapSpread spreads[4];
  for (int b = 0; b < 4; ++b) {
    spreads[b].Add(map, noise::utils::MapArea::Rows(map, edges[b], edges[b + 1]), merged);
  }
  MapSpread spread = spreads[3];
  spread.Merge(spreads[1]);
  spread.Merge(spreads[0]);
  spread.Merge(spreads[2]);
  const MapStatistics parts = noise::utils::FinishMapStatistics(merged, spread);

  EXPECT_EQ(parts.cells, whole.cells);
  EXPECT_EQ(parts.nonFinite, 2);
  EXPECT_EQ(parts.minimum, whole.minimum);
  EXPECT_EQ(parts.maximum, whole.maximum);
  EXPECT_NEAR(parts.mean, whole.mean, 1e-12);
  EXPECT_NEAR(parts.standardDeviation, whole.standardDeviation, 1e-12);
  EXPECT_EQ(HistogramOf(parts), HistogramOf(whole));
}

// An area covers its own cells only: the rim around a tile's part, the row
// padding and anything beyond the map stay out.
TEST(MapStatisticsTest, AnAreaCoversItsOwnCells)
{
  std::vector<float> values = RandomValues(9 * 6, 7, -1.0f, 1.0f);
  NoiseMap map;
  FillMap(map, 9, 6, values);
  const struct
  {
    noise::utils::MapArea area;
    int left, top, endColumn, endRow; // the cells it covers
  } cases[] = {
      {{2, 1, 5, 3}, 2, 1, 7, 4},
      {{-3, -2, 5, 4}, 0, 0, 2, 2},
      {{7, 4, 100, 100}, 7, 4, 9, 6},
      {{0, 0, 9, 6}, 0, 0, 9, 6},
      {{3, 3, 0, 2}, 3, 3, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.left << "," << c.area.top << " " << c.area.width << "x"
                                    << c.area.height);
    std::vector<float> inside;
    for (int y = c.top; y < c.endRow; ++y) {
      for (int x = c.left; x < c.endColumn; ++x) {
        inside.push_back(values[y * 9 + x]);
      }
    }
    ExpectMatches(ComputeMapStatistics(map, c.area), Independent(inside));
  }
}

} // namespace

// The sweeps look at a cancel request: a cancelled one ends before the
// whole map is read, and one that is not gives the figures of one sweep.
TEST(MapStatisticsTest, ACancelledSweepStopsEarlyAndAnUncancelledOneIsTheSame)
{
  // More rows than the sweep takes between two looks at the request.
  std::vector<float> values = RandomValues(50 * 300, 7, -1.5f, 1.0f);
  values[50 * 200 + 9] = kNaN;
  NoiseMap map;
  FillMap(map, 50, 300, values);
  const noise::utils::MapArea area{3, 10, 40, 280};

  noise::utils::WorkControl going;
  const MapStatistics plain = ComputeMapStatistics(map, area);
  const MapStatistics watched = ComputeMapStatistics(map, area, going);
  EXPECT_EQ(watched.cells, plain.cells);
  EXPECT_EQ(watched.nonFinite, plain.nonFinite);
  EXPECT_EQ(watched.minimum, plain.minimum);
  EXPECT_EQ(watched.maximum, plain.maximum);
  EXPECT_EQ(watched.mean, plain.mean);
  EXPECT_EQ(watched.standardDeviation, plain.standardDeviation);
  EXPECT_EQ(HistogramOf(watched), HistogramOf(plain));

  noise::utils::WorkControl cancelled;
  cancelled.Cancel();
  const MapStatistics stopped = ComputeMapStatistics(map, area, cancelled);
  EXPECT_LT(stopped.cells + stopped.nonFinite, plain.cells + plain.nonFinite);
}

// On threads the rows are summed apart but added in order: the figures are
// those of one sweep to the bit, for any number of threads and rows.
TEST(MapStatisticsTest, OnThreadsTheFiguresAreThoseOfOneSweepToTheBit)
{
  struct Case
  {
    int width, height;
    noise::utils::MapArea area;
  };
  const Case cases[] = {
    {64, 300, {0, 0, 64, 300}}, {50, 120, {3, 10, 40, 100}}, {7, 2, {0, 0, 7, 2}},
    {1, 1, {0, 0, 1, 1}},       {33, 5, {-2, 1, 100, 100}},  {20, 9, {4, 4, 0, 3}},
  };
  unsigned seed = 11;
  for (const Case& c : cases) {
    // Values of very different sizes, so that the order of the sums shows
    // in the last bits.
    std::vector<float> values = RandomValues(static_cast<std::size_t>(c.width) * c.height, ++seed, -1.0f, 1.0f);
    for (std::size_t i = 0; i < values.size(); i += 7) {
      values[i] *= 1e6f;
    }
    values[values.size() / 2] = kNaN;
    values.back() = -kInf;
    NoiseMap map;
    FillMap(map, c.width, c.height, values);
    const MapStatistics plain = ComputeMapStatistics(map, c.area);
    for (int threads : {1, 2, 3, 8, 400}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " on " << threads << " threads");
      noise::utils::WorkControl going;
      const MapStatistics threaded = ComputeMapStatistics(map, c.area, going, threads);
      EXPECT_EQ(threaded.cells, plain.cells);
      EXPECT_EQ(threaded.nonFinite, plain.nonFinite);
      EXPECT_EQ(threaded.minimum, plain.minimum);
      EXPECT_EQ(threaded.maximum, plain.maximum);
      EXPECT_EQ(threaded.mean, plain.mean);
      EXPECT_EQ(threaded.standardDeviation, plain.standardDeviation);
      EXPECT_EQ(HistogramOf(threaded), HistogramOf(plain));
    }
  }

  std::vector<float> values = RandomValues(50 * 300, 7, -1.5f, 1.0f);
  NoiseMap map;
  FillMap(map, 50, 300, values);
  noise::utils::WorkControl cancelled;
  cancelled.Cancel();
  const MapStatistics stopped = ComputeMapStatistics(map, noise::utils::MapArea::Whole(map), cancelled, 2);
  EXPECT_LT(stopped.cells + stopped.nonFinite, 50 * 300);
}
