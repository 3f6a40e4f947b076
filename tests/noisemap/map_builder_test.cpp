#include "noisemap_test_support.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using noise::utils::NoiseMap;
using noise::utils::NoiseMapBuilder;
using noise::utils::NoiseMapBuilderCylinder;
using noise::utils::NoiseMapBuilderPlane;
using noise::utils::NoiseMapBuilderSphere;
using texmill_test::EventLog;
using texmill_test::ExpectedProtocol;
using texmill_test::RecordingModule;
using texmill_test::RecordingProgress;

namespace
{

enum class Surface { Plane, Cylinder, Sphere };

std::string Name(Surface s)
{
  return s == Surface::Plane ? "plane" : s == Surface::Cylinder ? "cylinder" : "sphere";
}

/// One builder of each kind, with the area given as (first coordinate pair,
/// second coordinate pair): x/z, angle/height, longitude/latitude.
struct Builders
{
  NoiseMapBuilderPlane plane;
  NoiseMapBuilderCylinder cylinder;
  NoiseMapBuilderSphere sphere;

  NoiseMapBuilder& Get(Surface s)
  {
    switch (s) {
    case Surface::Plane:
      return plane;
    case Surface::Cylinder:
      return cylinder;
    default:
      return sphere;
    }
  }

  NoiseMapBuilder& WithArea(Surface s, double lo1, double hi1, double lo2, double hi2)
  {
    switch (s) {
    case Surface::Plane:
      plane.SetArea(lo1, hi1, lo2, hi2);
      break;
    case Surface::Cylinder:
      cylinder.SetArea(lo1, hi1, lo2, hi2);
      break;
    case Surface::Sphere:
      sphere.SetArea(lo2, hi2, lo1, hi1);
      break;
    }
    return Get(s);
  }
};

const Surface kSurfaces[] = {Surface::Plane, Surface::Cylinder, Surface::Sphere};

std::vector<float> Cells(const NoiseMap& map)
{
  std::vector<float> cells;
  for (int y = 0; y < map.GetHeight(); ++y) {
    for (int x = 0; x < map.GetWidth(); ++x) {
      cells.push_back(map.GetValue(x, y));
    }
  }
  return cells;
}

EventLog* g_callbackLog = nullptr;
void RecordRow(int row)
{
  g_callbackLog->push_back({'C', row});
}

TEST(MapBuilder, ProgressComesBeforeEachSampleWithARowCallbackAfterEachRow)
{
  for (Surface s : kSurfaces) {
    EventLog log;
    RecordingProgress progress(&log);
    RecordingModule module(&log);
    NoiseMap map;
    Builders b;
    NoiseMapBuilder& builder = b.WithArea(s, 0, 1, 0, 1);
    builder.SetTargetSize(3, 2);
    builder.SetTarget(map);
    builder.SetSource(module);
    g_callbackLog = &log;
    builder.SetRowCallback(&RecordRow);
    builder.BuildMap(progress);
    EXPECT_EQ(log, ExpectedProtocol(6, 1000, 1, 3)) << Name(s);
  }
}

TEST(MapBuilder, GaugeMovesEveryThousandCellsAndYieldsOtherwise)
{
  const struct
  {
    int width, height;
  } sizes[] = {{1000, 1}, {1500, 2}, {7, 143}};
  for (const auto& size : sizes) {
    for (Surface s : kSurfaces) {
      RecordingProgress progress;
      RecordingModule module;
      NoiseMap map;
      Builders b;
      NoiseMapBuilder& builder = b.WithArea(s, -1, 1, -1, 1);
      builder.SetTargetSize(size.width, size.height);
      builder.SetTarget(map);
      builder.SetSource(module);
      builder.BuildMap(progress);
      EXPECT_EQ(progress.Log(), ExpectedProtocol(size.width * size.height, 1000))
          << Name(s) << " " << size.width << "x" << size.height;
    }
  }
}

TEST(MapBuilder, SeamlessPlaneTakesFourSamplesPerCell)
{
  EventLog log;
  RecordingProgress progress(&log);
  RecordingModule module(&log);
  NoiseMap map;
  NoiseMapBuilderPlane builder;
  builder.SetArea(0, 1, 0, 1);
  builder.SetSeamless();
  builder.SetTargetSize(1001, 1);
  builder.SetTarget(map);
  builder.SetSource(module);
  builder.BuildMap(progress);
  EXPECT_EQ(log, ExpectedProtocol(1001, 1000, 4));
}

TEST(MapBuilderPlane, SamplesFromTheLowerBoundsByRepeatedAddition)
{
  RecordingModule module;
  NoiseMap map;
  noise::utils::NullProgress progress;
  NoiseMapBuilderPlane builder;
  builder.SetArea(-1, 1, -1, 1);
  builder.SetTargetSize(4, 4);
  builder.SetTarget(map);
  builder.SetSource(module);
  builder.BuildMap(progress);

  const double steps[] = {-1.0, -0.5, 0.0, 0.5};
  ASSERT_EQ(module.points.size(), 16u);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const auto& p = module.points[r * 4 + c];
      EXPECT_EQ(p.x, steps[c]);
      EXPECT_EQ(p.y, 0.0);
      EXPECT_EQ(p.z, steps[r]);
      EXPECT_EQ(map.GetValue(c, r), static_cast<float>(steps[c])) << "row 0 is the lowest z";
    }
  }

  // Running sums of 0.1 differ from multiples of 0.1 in the last bit: 0.1
  // added seven times is 0.7, while 7 * 0.1 is 0.7000000000000001.
  module.points.clear();
  builder.SetArea(0, 1, 0, 1);
  builder.SetTargetSize(10, 1);
  builder.BuildMap(progress);
  ASSERT_EQ(module.points.size(), 10u);
  EXPECT_EQ(module.points[3].x, 0.30000000000000004);
  EXPECT_EQ(module.points[7].x, 0.7);
  EXPECT_EQ(module.points[8].x, 0.7999999999999999);
  EXPECT_EQ(module.points[9].x, 0.8999999999999999);
}

TEST(MapBuilderPlane, SeamlessBlendStartsAtTheUpperCornerAndTiles)
{
  RecordingModule module;
  module.value = [](double x, double, double z) { return x + 10.0 * z; };
  NoiseMap map;
  noise::utils::NullProgress progress;
  NoiseMapBuilderPlane builder;
  builder.SetArea(-1, 1, -1, 1);
  builder.SetSeamless(true);
  builder.SetTargetSize(4, 4);
  builder.SetTarget(map);
  builder.SetSource(module);
  builder.BuildMap(progress);

  ASSERT_EQ(module.points.size(), 64u);
  const double first[][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}; // sw, se, nw, ne
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(module.points[i].x, first[i][0]) << i;
    EXPECT_EQ(module.points[i].z, first[i][1]) << i;
  }
  EXPECT_EQ(map.GetValue(0, 0), 11.0f) << "the value at the upper corner";
  // Blending a ramp with its shifted copies cancels the ramp: every cell
  // holds the upper-corner value.
  for (float v : Cells(map)) {
    EXPECT_NEAR(v, 11.0f, 1e-5);
  }
}

TEST(MapBuilderCylinder, SamplesTheUnitCylinderByAngleAndHeight)
{
  RecordingModule module;
  NoiseMap map;
  noise::utils::NullProgress progress;
  NoiseMapBuilderCylinder builder;
  builder.SetArea(0, 360, -1, 1);
  builder.SetTargetSize(4, 2);
  builder.SetTarget(map);
  builder.SetSource(module);
  builder.BuildMap(progress);

  const double expected[][3] = {{1, -1, 0}, {0, -1, 1}, {-1, -1, 0}, {0, -1, -1},
                                {1, 0, 0},  {0, 0, 1},  {-1, 0, 0},  {0, 0, -1}};
  ASSERT_EQ(module.points.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(module.points[i].x, expected[i][0], 1e-12) << i;
    EXPECT_EQ(module.points[i].y, expected[i][1]) << i;
    EXPECT_NEAR(module.points[i].z, expected[i][2], 1e-12) << i;
  }
  EXPECT_EQ(module.points[1].x, std::cos(90 * 0.017453292519943295));
}

TEST(MapBuilderSphere, RowZeroIsTheSouthPoleAndColumnZeroTheWesternMeridian)
{
  RecordingModule module;
  NoiseMap map;
  noise::utils::NullProgress progress;
  NoiseMapBuilderSphere builder;
  builder.SetArea(-90, 90, -180, 180);
  builder.SetTargetSize(4, 2);
  builder.SetTarget(map);
  builder.SetSource(module);
  builder.BuildMap(progress);

  // Row 0 at latitude -90, row 1 at 0; columns at -180, -90, 0, 90.
  const double expected[][3] = {{0, -1, 0},  {0, -1, 0}, {0, -1, 0}, {0, -1, 0},
                                {-1, 0, 0}, {0, 0, -1}, {1, 0, 0},  {0, 0, 1}};
  ASSERT_EQ(module.points.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(module.points[i].x, expected[i][0], 1e-12) << i;
    EXPECT_NEAR(module.points[i].y, expected[i][1], 1e-12) << i;
    EXPECT_NEAR(module.points[i].z, expected[i][2], 1e-12) << i;
  }
  EXPECT_NEAR(map.GetValue(0, 1), -1.0f, 1e-6);
}

TEST(MapBuilder, SetAreaRefusesBoundsOutOfOrderAndKeepsTheOldArea)
{
  const double bad[][4] = {{1, 1, 0, 1}, {2, 1, 0, 1}, {0, 1, 5, 5}, {0, 1, 1, 0}, {NAN, 1, 0, 1}};
  for (Surface s : kSurfaces) {
    for (const auto& a : bad) {
      Builders b;
      b.WithArea(s, -3, 3, -2, 2);
      EXPECT_THROW(b.WithArea(s, a[0], a[1], a[2], a[3]), noise::ExceptionInvalidParam) << Name(s);
    }
  }
  Builders b;
  b.WithArea(Surface::Plane, -3, 3, -2, 2);
  EXPECT_THROW(b.plane.SetArea(-3, 3, 2, 2), noise::ExceptionInvalidParam);
  EXPECT_EQ(b.plane.GetLowerXBound(), -3);
  EXPECT_EQ(b.plane.GetUpperZBound(), 2);
  b.WithArea(Surface::Sphere, -180, 180, -90, 90);
  EXPECT_THROW(b.sphere.SetArea(90, -90, -180, 180), noise::ExceptionInvalidParam);
  EXPECT_EQ(b.sphere.GetSouthLatBound(), -90);
  EXPECT_EQ(b.sphere.GetWestLonBound(), -180);
}

TEST(MapBuilder, EachBoundComesBackFromTheGetterOfItsName)
{
  // Four different bounds, so that two swapped getters cannot agree.
  NoiseMapBuilderPlane plane;
  plane.SetArea(-3, 5, -2, 7);
  NoiseMapBuilderCylinder cylinder;
  cylinder.SetArea(-30, 50, -2, 7);
  NoiseMapBuilderSphere sphere;
  sphere.SetArea(-20, 70, -30, 50);
  const struct
  {
    const char* getter;
    double got, expected;
  } cases[] = {
      {"plane lower x", plane.GetLowerXBound(), -3},
      {"plane upper x", plane.GetUpperXBound(), 5},
      {"plane lower z", plane.GetLowerZBound(), -2},
      {"plane upper z", plane.GetUpperZBound(), 7},
      {"cylinder lower angle", cylinder.GetLowerAngleBound(), -30},
      {"cylinder upper angle", cylinder.GetUpperAngleBound(), 50},
      {"cylinder lower height", cylinder.GetLowerHeightBound(), -2},
      {"cylinder upper height", cylinder.GetUpperHeightBound(), 7},
      {"sphere south", sphere.GetSouthLatBound(), -20},
      {"sphere north", sphere.GetNorthLatBound(), 70},
      {"sphere west", sphere.GetWestLonBound(), -30},
      {"sphere east", sphere.GetEastLonBound(), 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.getter;
  }
}

TEST(MapBuilder, BadConfigurationThrowsBeforeTouchingGaugeOrMap)
{
  const struct
  {
    const char* name;
    bool setArea;
    int width, height;
    bool source, target;
  } cases[] = {
      {"equal (never set) bounds", false, 4, 4, true, true},
      {"zero width", true, 0, 4, true, true},
      {"zero height", true, 4, 0, true, true},
      {"negative width", true, -2, 4, true, true},
      {"no source", true, 4, 4, false, true},
      {"no target", true, 4, 4, true, false},
      {"width above the maximum", true, 32768, 1, true, true},
      {"height above the maximum", true, 1, 40000, true, true},
  };
  for (Surface s : kSurfaces) {
    for (const auto& c : cases) {
      RecordingProgress progress;
      RecordingModule module;
      NoiseMap map;
      map.Resize(2, 2);
      map.SetValue(1, 1, 9.0f);
      Builders b;
      NoiseMapBuilder& builder = c.setArea ? b.WithArea(s, -1, 1, -1, 1) : b.Get(s);
      builder.SetTargetSize(c.width, c.height);
      if (c.source) {
        builder.SetSource(module);
      }
      if (c.target) {
        builder.SetTarget(map);
      }
      EXPECT_THROW(builder.BuildMap(progress), noise::ExceptionInvalidParam) << Name(s) << ": " << c.name;
      EXPECT_TRUE(progress.Log().empty()) << Name(s) << ": " << c.name;
      EXPECT_TRUE(module.points.empty());
      EXPECT_EQ(map.GetWidth(), 2);
      EXPECT_EQ(map.GetValue(1, 1), 9.0f);
    }
  }
}

// The raster limit is the map's: listed cells may lie in a grid far wider
// than one map, up to the grid's own limit.
TEST(MapBuilder, ListedCellsOfAGridWiderThanOneMap)
{
  RecordingModule module;
  NoiseMap map;
  noise::utils::NullProgress progress;
  NoiseMapBuilderPlane builder;
  builder.SetArea(0, 100000, 0, 1);
  builder.SetTargetSize(100000, 3);
  builder.SetSampledCells({99999, 5}, {2});
  builder.SetTarget(map);
  builder.SetSource(module);
  builder.BuildMap(progress);
  EXPECT_EQ(Cells(map), std::vector<float>({99999, 5}));

  builder.SetTargetSize(noise::utils::GRID_MAX_SIDE + 1, 3);
  builder.SetSampledCells({0}, {0});
  EXPECT_THROW(builder.BuildMap(progress), noise::ExceptionInvalidParam);
  // A whole grid stays within one map's limit.
  builder.SetTargetSize(40000, 1);
  builder.SetSampledCells({}, {});
  EXPECT_THROW(builder.BuildMap(progress), noise::ExceptionInvalidParam);
}

TEST(MapBuilder, RebuildRefillsTheTargetInItsBuffer)
{
  RecordingModule module;
  NoiseMap map;
  map.Resize(10, 10);
  const float* buffer = map.Row(0);
  noise::utils::NullProgress progress;
  NoiseMapBuilderPlane builder;
  builder.SetArea(0, 4, 0, 1);
  builder.SetTargetSize(4, 3);
  builder.SetTarget(map);
  builder.SetSource(module);
  builder.BuildMap(progress);
  EXPECT_EQ(map.Row(0), buffer);
  EXPECT_EQ(map.GetWidth(), 4);
  EXPECT_EQ(map.GetHeight(), 3);
  EXPECT_EQ(Cells(map), std::vector<float>({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));

  module.value = [](double x, double, double) { return -x; };
  builder.BuildMap(progress);
  EXPECT_EQ(map.Row(0), buffer);
  EXPECT_EQ(map.GetValue(3, 2), -3.0f);
}

} // namespace

namespace
{

// The listed cells of the 7 x 5 grid of a Perlin module, all without lists.
void BuildPerlin(NoiseMap& map, Surface s, bool seamless, std::vector<int> columns, std::vector<int> rows)
{
  noise::module::Perlin perlin;
  Builders b;
  NoiseMapBuilder& builder = b.WithArea(s, -1.3, 2.1, -0.7, 1.9);
  b.plane.SetSeamless(seamless);
  builder.SetTargetSize(7, 5);
  builder.SetSampledCells(std::move(columns), std::move(rows));
  builder.SetSource(perlin);
  builder.SetTarget(map);
  noise::utils::NullProgress progress;
  builder.BuildMap(progress);
}

} // namespace

TEST(MapBuilder, ListedCellsEqualTheSameCellsOfTheWholeGridBitForBit)
{
  const std::vector<int> columns = {6, 0, 1, 2, 6, 3};
  const std::vector<int> rows = {4, 2, 3};
  for (Surface s : kSurfaces) {
    for (bool seamless : {false, true}) {
      SCOPED_TRACE(Name(s) + (seamless ? " seamless" : ""));
      NoiseMap whole;
      NoiseMap part;
      BuildPerlin(whole, s, seamless, {}, {});
      BuildPerlin(part, s, seamless, columns, rows);
      ASSERT_EQ(part.GetWidth(), static_cast<int>(columns.size()));
      ASSERT_EQ(part.GetHeight(), static_cast<int>(rows.size()));
      for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
          const float expected = whole.GetValue(columns[c], rows[r]);
          const float got = part.GetValue(static_cast<int>(c), static_cast<int>(r));
          EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << "cell " << c << "," << r;
        }
      }
    }
  }
}

TEST(MapBuilder, ListedCellsOutsideTheGridOrOneListAloneAreRefused)
{
  const struct
  {
    const char* name;
    std::vector<int> columns, rows;
  } cases[] = {
    {"column past the end", {0, 7}, {0}},
    {"negative row", {0}, {-1}},
    {"columns without rows", {0, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NoiseMap map;
    EXPECT_THROW(BuildPerlin(map, Surface::Plane, false, c.columns, c.rows), noise::ExceptionInvalidParam);
    // A refused build leaves the map that was there.
    BuildPerlin(map, Surface::Plane, false, {1, 2}, {0, 1});
    const std::vector<float> before = Cells(map);
    EXPECT_THROW(BuildPerlin(map, Surface::Plane, false, c.columns, c.rows), noise::ExceptionInvalidParam);
    EXPECT_EQ(map.GetWidth(), 2);
    EXPECT_EQ(map.GetHeight(), 2);
    EXPECT_EQ(Cells(map), before);
  }
}
