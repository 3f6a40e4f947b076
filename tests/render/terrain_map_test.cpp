// The 3D view's data without a window: the map and picture sampled onto the
// grid, the shapes' vertices and normals, the framing sphere and the strip
// indices. The render controller's tests (tests/app/controller) check the
// maps it keeps for the view.

#include "render/render_job.h"
#include "render/terrain_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

using namespace texmill;

namespace
{

// A plan over the surface's default-like bounds and a width x height map
// whose cell (x, y) holds value(x, y), with a picture whose red is x % 256,
// green y % 256, blue 7 and alpha 255 - x % 256.
struct Fixture
{
  RenderPlan plan;
  RenderMap map;
  PictureBuffer picture;

  Fixture(RenderSurface surface, int width, int height, const std::function<float(int, int)>& value)
  {
    plan.surface = static_cast<texmill::RenderSurface>(surface);
    plan.width = static_cast<unsigned>(width);
    plan.height = static_cast<unsigned>(height);
    switch (surface) {
    case RenderSurface::Plane:
      plan.area = RenderArea{-1.0, 1.0, -1.0, 1.0};
      break;
    case RenderSurface::Cylinder:
      plan.area = RenderArea{-180.0, 180.0, -1.0, 1.0};
      break;
    case RenderSurface::Sphere:
      plan.area = RenderArea{-90.0, 90.0, -180.0, 180.0};
      break;
    }
    map.map.Resize(width, height);
    map.width = width;
    map.height = height;
    picture.Reset(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        map.map.Row(y)[x] = value(x, y);
        const std::size_t p = static_cast<std::size_t>(y) * width + x;
        picture.rgb[p * 3] = static_cast<unsigned char>(x % 256);
        picture.rgb[p * 3 + 1] = static_cast<unsigned char>(y % 256);
        picture.rgb[p * 3 + 2] = 7;
        picture.alpha[p] = static_cast<unsigned char>(255 - x % 256);
      }
    }
  }

  std::shared_ptr<const TerrainMap> Terrain() const { return MakeTerrainMap(plan, map, picture); }
};

double Distance(const float* a, double x, double y, double z)
{
  return std::sqrt((a[0] - x) * (a[0] - x) + (a[1] - y) * (a[1] - y) + (a[2] - z) * (a[2] - z));
}

TEST(TerrainAxis, OneVertexPerCellUpToTheLimitThenSpreadEvenly)
{
  struct Case
  {
    int cells;
    bool closed;
    int vertices;
    double step;
  };
  const Case cases[] = {
    {1, false, 2, 0.0},                 // a single cell still makes a (flat) side
    {16, false, 16, 1.0},
    {1024, false, 1024, 1.0},
    {1025, false, 1024, 1024.0 / 1023.0}, // first and last cell kept
    {8192, false, 1024, 8191.0 / 1023.0},
    {16, true, 17, 1.0},                // a full turn repeats the first column
    {1024, true, 1025, 1.0},
    {4096, true, 1025, 4.0},
  };
  for (const Case& c : cases) {
    const TerrainAxis axis = MakeTerrainAxis(c.cells, c.closed);
    EXPECT_EQ(axis.vertices, c.vertices) << c.cells << " " << c.closed;
    EXPECT_DOUBLE_EQ(axis.step, c.step) << c.cells << " " << c.closed;
    EXPECT_LE(axis.vertices, kTerrainMaxSide + 1);
    // The last vertex lies on the last cell, or one turn on for a closed side.
    EXPECT_NEAR(axis.At(axis.vertices - 1), c.closed ? c.cells : c.cells - 1, 1e-9) << c.cells;
  }
}

TEST(TerrainMapSampling, SmallMapIsTakenCellForCellWithItsPicture)
{
  const Fixture f(RenderSurface::Plane, 24, 16, [](int x, int y) { return 0.25f * x - 0.5f * y; });
  const auto terrain = f.Terrain();
  ASSERT_NE(terrain, nullptr);
  ASSERT_EQ(terrain->columns.vertices, 24);
  ASSERT_EQ(terrain->rows.vertices, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * 24 + x;
      ASSERT_EQ(terrain->heights[at], f.map.map.Row(y)[x]) << x << "," << y;
      ASSERT_EQ(terrain->colours[at * 4], x);
      ASSERT_EQ(terrain->colours[at * 4 + 1], y);
      ASSERT_EQ(terrain->colours[at * 4 + 2], 7);
      ASSERT_EQ(terrain->colours[at * 4 + 3], 255 - x);
    }
  }
  EXPECT_EQ(terrain->low, -7.5f);
  EXPECT_EQ(terrain->high, 5.75f);
}

TEST(TerrainMapSampling, LargeMapIsSampledDownBetweenCellsAndKeepsItsEdges)
{
  // A ramp along x: interpolation between cells gives the ramp exactly.
  const Fixture f(RenderSurface::Plane, 3000, 5, [](int x, int) { return static_cast<float>(x); });
  const auto terrain = f.Terrain();
  ASSERT_NE(terrain, nullptr);
  ASSERT_EQ(terrain->columns.vertices, kTerrainMaxSide);
  ASSERT_EQ(terrain->rows.vertices, 5);
  const double step = 2999.0 / 1023.0;
  for (int i : {0, 1, 2, 511, 1022, 1023}) {
    EXPECT_NEAR(terrain->heights[static_cast<std::size_t>(2 * 1024 + i)], i * step, 1e-3) << i;
  }
  EXPECT_EQ(terrain->heights[1023], 2999.0f);
  EXPECT_EQ(terrain->high, 2999.0f);
}

TEST(TerrainMapSampling, CellsThatAreNotNumbersTakeTheLowestValue)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Fixture f(RenderSurface::Plane, 4, 4, [nan](int x, int y) { return x == 2 && y == 1 ? nan : 0.5f + x; });
  const auto terrain = f.Terrain();
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->heights[1 * 4 + 2], 0.5f);
  EXPECT_EQ(terrain->low, 0.5f);
  EXPECT_EQ(terrain->high, 3.5f);
}

TEST(TerrainMapSampling, APictureOfAnotherSizeGivesNothing)
{
  Fixture f(RenderSurface::Plane, 8, 8, [](int, int) { return 0.0f; });
  f.picture.Reset(8, 7);
  EXPECT_EQ(f.Terrain(), nullptr);
}

TEST(TerrainMapSampling, AWholeSphereClosesItsLongitudesButNotItsLatitudes)
{
  const Fixture f(RenderSurface::Sphere, 32, 16, [](int x, int y) { return 0.01f * x + y; });
  const auto terrain = f.Terrain();
  ASSERT_NE(terrain, nullptr);
  ASSERT_EQ(terrain->columns.vertices, 33);
  ASSERT_EQ(terrain->rows.vertices, 16);
  EXPECT_TRUE(terrain->columns.closed);
  for (int y = 0; y < 16; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * 33;
    EXPECT_EQ(terrain->heights[row + 32], terrain->heights[row]) << y;
    EXPECT_EQ(terrain->colours[(row + 32) * 4], terrain->colours[row * 4]) << y;
  }
  // Half a sphere does not close.
  Fixture half(RenderSurface::Sphere, 32, 16, [](int, int) { return 0.0f; });
  half.plan.area = RenderArea{-90.0, 90.0, 0.0, 180.0};
  EXPECT_FALSE(half.Terrain()->columns.closed);
}

// Every vertex of a flat map at value v lies on the shape displaced by v;
// its normal is the shape's own outward direction.
TEST(TerrainVertices, FlatMapsLieOnTheirShapeWithOutwardNormals)
{
  const float value = 0.5f;
  const double exaggeration = 3.0;
  const double relief = value * kTerrainRelief * exaggeration;
  for (RenderSurface surface : {RenderSurface::Plane, RenderSurface::Cylinder, RenderSurface::Sphere}) {
    const Fixture f(surface, 48, 24, [value](int, int) { return value; });
    const auto terrain = f.Terrain();
    ASSERT_NE(terrain, nullptr);
    const std::vector<TerrainVertex> vertices = BuildTerrainVertices(*terrain, exaggeration, 3);
    ASSERT_EQ(vertices.size(), static_cast<std::size_t>(terrain->VertexCount()));
    const TerrainBounds bounds = TerrainBoundsOf(*terrain, exaggeration);
    double xMin = 1e9, xMax = -1e9, zMin = 1e9, zMax = -1e9;
    for (const TerrainVertex& v : vertices) {
      const float* p = v.position;
      const float* n = v.normal;
      ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-5);
      ASSERT_LE(Distance(p, bounds.centre[0], bounds.centre[1], bounds.centre[2]), bounds.radius * 1.0001);
      xMin = std::min<double>(xMin, p[0]);
      xMax = std::max<double>(xMax, p[0]);
      zMin = std::min<double>(zMin, p[2]);
      zMax = std::max<double>(zMax, p[2]);
      switch (surface) {
      case RenderSurface::Plane:
        ASSERT_NEAR(p[1], relief, 1e-6);
        ASSERT_NEAR(n[1], 1.0, 1e-6);
        break;
      case RenderSurface::Cylinder: {
        const double r = std::hypot(p[0], p[2]);
        ASSERT_NEAR(r, 1.0 + relief, 1e-5);
        ASSERT_NEAR(n[0], p[0] / r, 1e-4);
        ASSERT_NEAR(n[1], 0.0, 1e-4);
        ASSERT_NEAR(n[2], p[2] / r, 1e-4);
        ASSERT_LE(std::fabs(p[1]), 1.0);
        break;
      }
      case RenderSurface::Sphere: {
        const double r = Distance(p, 0, 0, 0);
        ASSERT_NEAR(r, 1.0 + relief, 1e-5);
        // Along the seam of rows near the poles the neighbours crowd, but
        // the normal still points out.
        ASSERT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0.99 * r);
        break;
      }
      }
    }
    if (surface == RenderSurface::Plane) {
      // The longer side spans 2 units, cell centre to cell centre.
      EXPECT_NEAR(xMax - xMin, 2.0 * 47.0 / 48.0, 1e-5);
      EXPECT_NEAR(zMax - zMin, 2.0 * 23.0 / 48.0, 1e-5);
    }
  }
}

TEST(TerrainVertices, OrientationFollowsThePictureOnThePlaneAndTheCompassOnTheSphere)
{
  const Fixture plane(RenderSurface::Plane, 8, 4, [](int, int) { return 0.0f; });
  const auto p = BuildTerrainVertices(*plane.Terrain(), 1.0);
  // Columns run along +x, rows along +z: row 0 lies far from a camera in
  // the south (+z), as the picture's top row.
  EXPECT_LT(p[0].position[0], p[7].position[0]);
  EXPECT_LT(p[0].position[2], p[3 * 8].position[2]);

  const Fixture sphere(RenderSurface::Sphere, 16, 8, [](int, int) { return 0.0f; });
  const auto terrain = sphere.Terrain();
  const auto s = BuildTerrainVertices(*terrain, 1.0);
  const int columns = terrain->columns.vertices;
  // Row 0 is the southern bound, at the bottom; the first column is 180
  // degrees west, at -x; 90 degrees east of the meridian faces -z.
  EXPECT_NEAR(s[0].position[1], -1.0, 1e-6);
  EXPECT_GT(s[static_cast<std::size_t>(7 * columns)].position[1], 0.9);
  // Row 4 lies on the equator.
  const TerrainVertex& west = s[static_cast<std::size_t>(4 * columns)];
  EXPECT_NEAR(west.position[0], -1.0, 1e-6);
  EXPECT_NEAR(west.position[1], 0.0, 1e-6);
  const TerrainVertex& east = s[static_cast<std::size_t>(4 * columns + 12)]; // 90 degrees east
  EXPECT_NEAR(east.position[0], 0.0, 1e-6);
  EXPECT_NEAR(east.position[2], -1.0, 1e-6);
}

TEST(TerrainVertices, ASlopeTiltsTheNormalAgainstItAndExaggerationSteepensIt)
{
  // Rising by 0.1 a cell along x on a 20-cell plane (cells 0.1 units wide).
  const Fixture f(RenderSurface::Plane, 20, 20, [](int x, int) { return 0.1f * x; });
  const auto terrain = f.Terrain();
  for (double exaggeration : {0.0, 1.0, 10.0}) {
    const auto v = BuildTerrainVertices(*terrain, exaggeration);
    const TerrainVertex& middle = v[10 * 20 + 10];
    const double slope = 0.1 * kTerrainRelief * exaggeration / 0.1;
    const double length = std::sqrt(1.0 + slope * slope);
    EXPECT_NEAR(middle.normal[0], -slope / length, 1e-5) << exaggeration;
    EXPECT_NEAR(middle.normal[1], 1.0 / length, 1e-5) << exaggeration;
    EXPECT_NEAR(middle.normal[2], 0.0, 1e-6) << exaggeration;
  }
}

TEST(TerrainVertices, ARadiusNeverTurnsInsideOut)
{
  const Fixture f(RenderSurface::Sphere, 16, 8, [](int x, int) { return x < 8 ? -5.0f : 1.0f; });
  const auto terrain = f.Terrain();
  const auto v = BuildTerrainVertices(*terrain, 10.0);
  for (const TerrainVertex& vertex : v) {
    ASSERT_TRUE(std::isfinite(vertex.normal[0]) && std::isfinite(vertex.normal[1]) && std::isfinite(vertex.normal[2]));
  }
  // Cells at -5 with 10 times the relief would be at radius -4: they meet
  // at the centre instead.
  EXPECT_EQ(Distance(v[static_cast<std::size_t>(4 * terrain->columns.vertices + 2)].position, 0, 0, 0), 0.0);
  EXPECT_FLOAT_EQ(TerrainBoundsOf(*terrain, 10.0).radius, 2.0f);
}

// The grid's spacing sets how coarse a level the view may draw: the
// longest step between neighbouring vertices, on the shape.
TEST(TerrainGridSpacing, TheLongestStepBetweenNeighboursOnTheShape)
{
  const double degree = 3.14159265358979323846 / 180.0;
  const double relief = 0.5 * kTerrainRelief * 2.0;
  struct Case
  {
    RenderSurface surface;
    int width, height;
    double spacing;
  };
  const Case cases[] = {
    {RenderSurface::Plane, 48, 24, 2.0 / 48.0},
    // Beyond the most vertices a side, the vertices spread over the cells.
    {RenderSurface::Plane, 2048, 16, 2.0 / 2048.0 * 2047.0 / 1023.0},
    // 360 degrees over 16 columns outruns the height of 2 over 8 rows.
    {RenderSurface::Cylinder, 16, 8, (1.0 + relief) * 22.5 * degree},
    {RenderSurface::Cylinder, 64, 4, 2.0 / 4.0},
    // 180 degrees of latitude over 4 rows outrun 360 of longitude over 16.
    {RenderSurface::Sphere, 16, 4, (1.0 + relief) * 45.0 * degree},
  };
  for (const Case& c : cases) {
    const Fixture f(c.surface, c.width, c.height, [](int, int) { return 0.5f; });
    const auto terrain = f.Terrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_NEAR(TerrainGridSpacing(*terrain, 2.0), c.spacing, 1e-9) << c.width << "x" << c.height;
  }
}

TEST(TerrainTriangles, TwoPerQuadOfTheKeptLinesWhoseEdgesStay)
{
  EXPECT_EQ(TerrainTriangleIndices(3, 2, 1),
            (std::vector<std::uint32_t>{3, 4, 0, 0, 4, 1, 4, 5, 1, 1, 5, 2}));
  EXPECT_TRUE(TerrainTriangleIndices(1, 5, 1).empty());
  struct Case
  {
    int count, stride;
    std::vector<int> lines;
  };
  for (const Case& c : {Case{5, 1, {0, 1, 2, 3, 4}}, Case{5, 2, {0, 2, 4}}, Case{6, 2, {0, 2, 4, 5}},
                        Case{6, 8, {0, 5}}, Case{1, 4, {0}}}) {
    EXPECT_EQ(TerrainStrideLines(c.count, c.stride), c.lines) << c.count << " " << c.stride;
  }
  // A coarser mesh of a 9 x 6 grid: columns 0 4 8, rows 0 4 5.
  const std::vector<std::uint32_t> coarse = TerrainTriangleIndices(9, 6, 4);
  ASSERT_EQ(coarse.size(), 2u * 2u * 6u);
  EXPECT_EQ(coarse.front(), 4u * 9u);
  EXPECT_EQ(coarse.back(), 4u * 9u + 8u);
}

} // namespace
