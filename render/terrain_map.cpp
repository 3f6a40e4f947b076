/*
 * Samples a rendered map and its picture down to a vertex grid, then turns that grid into
 * vertices, triangles and framing data for a plane, cylinder or sphere. MakeTerrainMap comes
 * first: it settles the part's bounds, the two axes, the heights and the colours, and the geometry
 * functions only read the TerrainMap it returns. They scale heights by kTerrainRelief times the
 * exaggeration, so vertices, bounds and spacing fit together only when all are asked for with the
 * same exaggeration. The index functions work from vertex counts alone and need no map.
 */
#include "render/terrain_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace texmill
{

namespace
{

const double kDegrees = 3.14159265358979323846 / 180.0;

// A side that spans a whole number of turns closes on itself.
bool ClosesTurn(double lower, double upper)
{
  // Several whole turns close as well: 720 is 2 turns with nothing left over, while 540 rounds to
  // 2 turns and misses them by 180. The negated comparison below also turns away a NaN span and
  // one that runs backwards.
  const double span = upper - lower;
  if (!(span >= 360.0 - 1e-9)) {
    return false;
  }
  const double turns = std::round(span / 360.0);
  return std::fabs(span - turns * 360.0) < 1e-9 * std::max(1.0, span);
}

// The two cells a position lies between, and how far along it is.
struct Between
{
  int first;
  int second;
  float along;
};

// Splits a position into two neighbouring cells and the weight of the second. On a closed side of
// 8 cells, position 7.5 lies between cells 7 and 0, and the closing vertex at 8 lands on cell 0.
// On an open side both indices are held at the last cell, so neither leaves the map.
Between Locate(const TerrainAxis& axis, double at)
{
  const int last = axis.cells - 1;
  int first = static_cast<int>(std::floor(at));
  float along = static_cast<float>(at - first);
  int second = first + 1;
  if (axis.closed) {
    first %= axis.cells;
    second %= axis.cells;
  } else {
    first = std::min(std::max(first, 0), last);
    second = std::min(second, last);
    // Rounding can put the last vertex a hair past the last cell. A weight of 0 keeps it counted
    // as lying on a cell, which the copying path in MakeTerrainMap tests for.
    if (first == last) {
      along = 0.0f;
    }
  }
  return Between{first, second, along};
}

// A non-finite a or b gives a non-finite result even at t = 0, so a vertex mixed from such a cell
// fails the isfinite test in MakeTerrainMap and is filled in there.
float Mix(float a, float b, float t)
{
  // Between two equal values, exactly that value.
  return a == b ? a : a + (b - a) * t;
}

struct Vec3
{
  double x, y, z;
};

Vec3 Sub(const Vec3& a, const Vec3& b)
{
  return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const Vec3& a)
{
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The side's bounds in the order of the grid: columns then rows.
struct GridBounds
{
  double columnLower, columnUpper, rowLower, rowUpper;
};

GridBounds BoundsOf(const TerrainMap& terrain)
{
  const RenderArea& a = terrain.area;
  if (terrain.surface == RenderSurface::Sphere) {
    // Columns run over the longitude, rows over the latitude.
    return GridBounds{a.lower2, a.upper2, a.lower1, a.upper1};
  }
  return GridBounds{a.lower1, a.upper1, a.lower2, a.upper2};
}

// The size of a plane's cell: the longer side spans 2 units.
double PlaneCell(const TerrainMap& terrain)
{
  // Counted in cells, not vertices, so thinning the grid does not resize the plane: 2048 by 1024
  // cells give 2 / 2048 whatever the axes' steps are.
  return 2.0 / std::max(1, std::max(terrain.columns.cells, terrain.rows.cells));
}


} // namespace

TerrainAxis MakeTerrainAxis(int cells, bool closed)
{
  TerrainAxis axis;
  axis.cells = std::max(cells, 1);
  axis.closed = closed;
  if (closed) {
    // The extra vertex repeats the first column, so a closed side can have kTerrainMaxSide + 1
    // vertices. For 2048 cells there are 1024 intervals, 1025 vertices and a step of 2, which puts
    // the last vertex at 2048, the same place as 0.
    const int intervals = std::min(axis.cells, kTerrainMaxSide);
    axis.vertices = intervals + 1;
    axis.step = static_cast<double>(axis.cells) / intervals;
  } else if (axis.cells <= kTerrainMaxSide) {
    // A single cell still gets two vertices, both at position 0 because the step is 0, so that
    // there is a quad to index.
    axis.vertices = std::max(axis.cells, 2);
    axis.step = axis.cells > 1 ? 1.0 : 0.0;
  } else {
    // The first and last vertices sit on the first and last cells, hence the two subtractions of
    // 1: 2047 cells give 2046 / 1023, a step of 2, and the last vertex lies at 2046.
    axis.vertices = kTerrainMaxSide;
    axis.step = static_cast<double>(axis.cells - 1) / (kTerrainMaxSide - 1);
  }
  return axis;
}

TerrainPlace TerrainPlaceOf(const RenderPlan& plan)
{
  // The place holds copies, so it still describes this part after the plan has moved on to
  // another.
  TerrainPlace place;
  place.surface = plan.surface;
  place.area = plan.area;
  place.width = plan.width;
  place.height = plan.height;
  place.part = plan.Part();
  return place;
}

std::shared_ptr<const TerrainMap> MakeTerrainMap(const TerrainPlace& place, const RenderMap& map,
                                                 const PictureView& picture)
{
  // The loops below index the picture with the map's cell numbers and without further checks, so
  // the sizes must match exactly.
  if (picture.width != map.width || picture.height != map.height || map.width <= 0 || map.height <= 0 ||
      picture.rgb == nullptr || picture.alpha == nullptr) {
    return nullptr;
  }
  auto terrain = std::make_shared<TerrainMap>();
  terrain->surface = place.surface;
  // The part's own bounds: a tile spans its share of the plan's area.
  const RenderTile part = place.part;
  const RenderArea& a = place.area;
  // At least 1, because the part's position is divided by these.
  const double columnsOf = std::max(1u, place.width);
  const double rowsOf = std::max(1u, place.height);
  const bool sphere = place.surface == RenderSurface::Sphere;
  // The map's columns run over the first bounds, but a sphere's over the
  // second (its longitude).
  double& c0 = sphere ? terrain->area.lower2 : terrain->area.lower1;
  double& c1 = sphere ? terrain->area.upper2 : terrain->area.upper1;
  double& r0 = sphere ? terrain->area.lower1 : terrain->area.lower2;
  double& r1 = sphere ? terrain->area.upper1 : terrain->area.upper2;
  const double colLower = sphere ? a.lower2 : a.lower1;
  const double colUpper = sphere ? a.upper2 : a.upper1;
  const double rowLower = sphere ? a.lower1 : a.lower2;
  const double rowUpper = sphere ? a.upper1 : a.upper2;
  // With a whole map 4096 columns wide over 0 to 360 degrees, a part at x = 1024 that is 1024 wide
  // gets the bounds 90 to 180. Writing through the references puts them into the area in its own
  // order for each surface.
  c0 = colLower + (colUpper - colLower) * (part.x / columnsOf);
  c1 = colLower + (colUpper - colLower) * ((part.x + map.width) / columnsOf);
  r0 = rowLower + (rowUpper - rowLower) * (part.y / rowsOf);
  r1 = rowLower + (rowUpper - rowLower) * ((part.y + map.height) / rowsOf);

  // Tested on the part's bounds, not the plan's: one tile out of a full turn must stay open, or
  // its last column would be joined to its first.
  const bool turns = place.surface != RenderSurface::Plane && ClosesTurn(c0, c1);
  terrain->columns = MakeTerrainAxis(map.width, turns);
  terrain->rows = MakeTerrainAxis(map.height, false);
  const TerrainAxis& columns = terrain->columns;
  const TerrainAxis& rows = terrain->rows;

  const std::size_t count = static_cast<std::size_t>(terrain->VertexCount());
  terrain->heights.resize(count);
  terrain->colours.resize(count * 4);
  std::vector<Between> across(static_cast<std::size_t>(columns.vertices));
  for (int i = 0; i < columns.vertices; ++i) {
    across[static_cast<std::size_t>(i)] = Locate(columns, columns.At(i));
  }

  // True when every column falls on a cell, as with a step of 1 or 2. Rows that do so too can then
  // be copied without mixing.
  bool onCells = true;
  for (const Between& b : across) {
    onCells = onCells && b.along == 0.0f;
  }
  // The range starts inverted, so the first finite value sets both ends, and it stays inverted
  // when there is none.
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (int j = 0; j < rows.vertices; ++j) {
    const Between down = Locate(rows, rows.At(j));
    // The part may sit inside a larger map, so left and top are added here. The picture covers the
    // part alone and takes no such offset.
    const float* row0 = map.map.Row(down.first + map.top) + map.left;
    const float* row1 = map.map.Row(down.second + map.top) + map.left;
    const std::size_t pixels0 = static_cast<std::size_t>(down.first) * static_cast<std::size_t>(picture.width);
    const std::size_t pixels1 = static_cast<std::size_t>(down.second) * static_cast<std::size_t>(picture.width);
    float* height = &terrain->heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns.vertices)];
    std::uint8_t* colour =
      &terrain->colours[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns.vertices) * 4];
    if (onCells && down.along == 0.0f) {
      // Vertices on cells: copied as they are.
      const unsigned char* rgb = picture.rgb + pixels0 * 3;
      const unsigned char* alpha = picture.alpha + pixels0;
      for (int i = 0; i < columns.vertices; ++i) {
        const std::size_t x = static_cast<std::size_t>(across[static_cast<std::size_t>(i)].first);
        const float value = row0[x];
        height[i] = value;
        if (std::isfinite(value)) {
          low = std::min(low, value);
          high = std::max(high, value);
        }
        colour[i * 4] = rgb[x * 3];
        colour[i * 4 + 1] = rgb[x * 3 + 1];
        colour[i * 4 + 2] = rgb[x * 3 + 2];
        colour[i * 4 + 3] = alpha[x];
      }
      continue;
    }
    for (int i = 0; i < columns.vertices; ++i) {
      const Between& b = across[static_cast<std::size_t>(i)];
      const float top = Mix(row0[b.first], row0[b.second], b.along);
      const float bottom = Mix(row1[b.first], row1[b.second], b.along);
      const float value = Mix(top, bottom, down.along);
      height[i] = value;
      if (std::isfinite(value)) {
        low = std::min(low, value);
        high = std::max(high, value);
      }
      const std::size_t p00 = pixels0 + static_cast<std::size_t>(b.first);
      const std::size_t p01 = pixels0 + static_cast<std::size_t>(b.second);
      const std::size_t p10 = pixels1 + static_cast<std::size_t>(b.first);
      const std::size_t p11 = pixels1 + static_cast<std::size_t>(b.second);
      for (int k = 0; k < 4; ++k) {
        const auto at = [&](std::size_t p) -> float {
          return k < 3 ? picture.rgb[p * 3 + static_cast<std::size_t>(k)] : picture.alpha[p];
        };
        const float mixed = Mix(Mix(at(p00), at(p01), b.along), Mix(at(p10), at(p11), b.along), down.along);
        // Clamped before rounding, so that a mix that strays slightly outside 0 to 255 cannot wrap
        // around in the byte.
        colour[i * 4 + k] = static_cast<std::uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, mixed))));
      }
    }
  }
  if (!(low <= high)) {
    low = high = 0.0f;
  }
  // This needs a pass of its own, since low is known only once every row has been read. The range
  // covers the sampled vertices, not the cells skipped between them.
  for (float& h : terrain->heights) {
    if (!std::isfinite(h)) {
      h = low;
    }
  }
  terrain->low = low;
  terrain->high = high;
  return terrain;
}

std::vector<TerrainVertex> BuildTerrainVertices(const TerrainMap& terrain, double exaggeration, int threads)
{
  const TerrainAxis& columns = terrain.columns;
  const TerrainAxis& rows = terrain.rows;
  const int width = columns.vertices;
  const int height = rows.vertices;
  const double scale = kTerrainRelief * exaggeration;
  const GridBounds bounds = BoundsOf(terrain);
  const double cell = PlaneCell(terrain);
  const double rowMiddle = 0.5 * (bounds.rowLower + bounds.rowUpper);

  // The angles and offsets of each column and row, worked out once.
  struct Along
  {
    double offset;
    double cosine;
    double sine;
  };
  const auto sideOf = [&](const TerrainAxis& axis, double lower, double upper, bool angle) {
    std::vector<Along> side(static_cast<std::size_t>(axis.vertices));
    for (int i = 0; i < axis.vertices; ++i) {
      Along& along = side[static_cast<std::size_t>(i)];
      // Plane offsets are measured from the middle cell position. Four cells of size 0.5 give
      // -0.75, -0.25, 0.25 and 0.75, which centres the grid on the origin.
      if (terrain.surface == RenderSurface::Plane) {
        along.offset = (axis.At(i) - 0.5 * (axis.cells - 1)) * cell;
      } else {
        // The closing vertex takes the first one's angle exactly.
        const double fraction = axis.closed && i == axis.vertices - 1 ? 0.0 : axis.Fraction(i);
        along.offset = lower + (upper - lower) * fraction;
      }
      // A cylinder's rows are heights, not angles; their cosine and sine stay 0 and upOf does not
      // read them.
      if (angle) {
        along.cosine = std::cos(along.offset * kDegrees);
        along.sine = std::sin(along.offset * kDegrees);
      }
    }
    return side;
  };
  const bool curved = terrain.surface != RenderSurface::Plane;
  const std::vector<Along> across = sideOf(columns, bounds.columnLower, bounds.columnUpper, curved);
  const std::vector<Along> down =
    sideOf(rows, bounds.rowLower, bounds.rowUpper, terrain.surface == RenderSurface::Sphere);

  // The direction the relief raises a vertex along.
  const auto upOf = [&](int i, int j) {
    const Along& c = across[static_cast<std::size_t>(i)];
    const Along& r = down[static_cast<std::size_t>(j)];
    switch (terrain.surface) {
    case RenderSurface::Cylinder:
      // East runs counter-clockwise seen from above: -z at 90 degrees.
      return Vec3{c.cosine, 0.0, -c.sine};
    case RenderSurface::Sphere:
      return Vec3{r.cosine * c.cosine, r.sine, -r.cosine * c.sine};
    default:
      return Vec3{0.0, 1.0, 0.0};
    }
  };

  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<TerrainVertex> vertices(count);
  // Each band writes only the vertices of its own rows, so the threads share nothing but what they
  // read.
  ForEachRowBand(height, threads, [&](int first, int end) {
    for (int j = first; j < end; ++j) {
      const Along& r = down[static_cast<std::size_t>(j)];
      for (int i = 0; i < width; ++i) {
        const Along& c = across[static_cast<std::size_t>(i)];
        const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i);
        const double relief = terrain.heights[at] * scale;
        Vec3 position{};
        if (terrain.surface == RenderSurface::Plane) {
          position = Vec3{c.offset, relief, r.offset};
        } else {
          const Vec3 up = upOf(i, j);
          // Without the floor at 0, relief below -1 would push a vertex through the axis and out
          // on the opposite side. At an exaggeration of 1, a value of -10 already gives radius 0.
          const double radius = std::max(0.0, 1.0 + relief);
          // A cylinder's relief moves a vertex outward only; its height comes from the row,
          // measured from the middle of the bounds so that the shape is centred on y = 0.
          const double y = terrain.surface == RenderSurface::Cylinder ? r.offset - rowMiddle : radius * up.y;
          position = Vec3{radius * up.x, y, radius * up.z};
        }
        TerrainVertex& v = vertices[at];
        v.position[0] = static_cast<float>(position.x);
        v.position[1] = static_cast<float>(position.y);
        v.position[2] = static_cast<float>(position.z);
        std::copy_n(&terrain.colours[at * 4], 4, v.colour);
      }
    }
  });

  // Normals from the neighbours on either side; a closed side wraps, an
  // open one takes the vertex itself at its ends.
  const auto neighbour = [](const TerrainAxis& axis, int i, int by) {
    const int n = axis.vertices;
    if (axis.closed) {
      // The closing vertex is left out of the count. With 5 vertices, 0 and 4 are the same place
      // and both get the neighbours 1 and 3, so their normals agree and no seam shows in the
      // lighting. Adding distinct again keeps the remainder from being negative.
      const int distinct = n - 1;
      return ((i + by) % distinct + distinct) % distinct;
    }
    return std::min(std::max(i + by, 0), n - 1);
  };
  const auto at3 = [&](std::size_t k) {
    const float* p = vertices[k].position;
    return Vec3{p[0], p[1], p[2]};
  };
  // The positions must all be in place before this pass, because a band reads the rows just
  // outside it. Only normals are written here, so those reads do not clash with other bands.
  ForEachRowBand(height, threads, [&](int first, int end) {
    for (int j = first; j < end; ++j) {
      const std::size_t rowUp = static_cast<std::size_t>(neighbour(rows, j, 1)) * static_cast<std::size_t>(width);
      const std::size_t rowDown = static_cast<std::size_t>(neighbour(rows, j, -1)) * static_cast<std::size_t>(width);
      const std::size_t row = static_cast<std::size_t>(j) * static_cast<std::size_t>(width);
      for (int i = 0; i < width; ++i) {
        const std::size_t at = row + static_cast<std::size_t>(i);
        // The difference spans both neighbours, or one interval at an open end. Its length does
        // not matter, as the normal is scaled to 1 below.
        const Vec3 alongColumns = Sub(at3(row + static_cast<std::size_t>(neighbour(columns, i, 1))),
                                      at3(row + static_cast<std::size_t>(neighbour(columns, i, -1))));
        const Vec3 alongRows =
          Sub(at3(rowUp + static_cast<std::size_t>(i)), at3(rowDown + static_cast<std::size_t>(i)));
        // Rows run away from the viewer on the plane, northward (up) on
        // the curved shapes: the two turn the other way round.
        Vec3 normal = curved ? Cross(alongColumns, alongRows) : Cross(alongRows, alongColumns);
        double length = Length(normal);
        // At a pole, or where the relief has pulled the radius to 0, the
        // neighbours meet: the shape's own direction stands in.
        if (!(length > 1e-12)) {
          normal = upOf(i, j);
          length = Length(normal);
        }
        TerrainVertex& v = vertices[at];
        v.normal[0] = static_cast<float>(normal.x / length);
        v.normal[1] = static_cast<float>(normal.y / length);
        v.normal[2] = static_cast<float>(normal.z / length);
      }
    }
  });
  return vertices;
}

TerrainBounds TerrainBoundsOf(const TerrainMap& terrain, double exaggeration)
{
  // Relief is linear in the height, so the extremes lie at low and high. A negative exaggeration
  // swaps which of the two is larger, which is why the code below uses fabs and takes the maximum
  // over both.
  const double scale = kTerrainRelief * exaggeration;
  const double reliefLow = terrain.low * scale;
  const double reliefHigh = terrain.high * scale;
  TerrainBounds bounds;
  switch (terrain.surface) {
  case RenderSurface::Plane: {
    const double cell = PlaneCell(terrain);
    const double halfX = 0.5 * (terrain.columns.cells - 1) * cell;
    const double halfZ = 0.5 * (terrain.rows.cells - 1) * cell;
    const double halfY = 0.5 * std::fabs(reliefHigh - reliefLow);
    bounds.centre[1] = static_cast<float>(0.5 * (reliefLow + reliefHigh));
    bounds.radius = static_cast<float>(std::sqrt(halfX * halfX + halfY * halfY + halfZ * halfZ));
    break;
  }
  case RenderSurface::Cylinder: {
    const GridBounds b = BoundsOf(terrain);
    const double radius = std::max({0.0, 1.0 + reliefLow, 1.0 + reliefHigh});
    // The farthest points are on the rims: the outermost radius and half the height form a right
    // triangle with the centre.
    const double halfY = 0.5 * (b.rowUpper - b.rowLower);
    bounds.radius = static_cast<float>(std::sqrt(radius * radius + halfY * halfY));
    break;
  }
  case RenderSurface::Sphere:
    bounds.radius = static_cast<float>(std::max({0.0, 1.0 + reliefLow, 1.0 + reliefHigh}));
    break;
  }
  // A shape that has shrunk to a point still gets a view around it.
  bounds.radius = std::max(bounds.radius, 1e-3f);
  return bounds;
}

// On the curved shapes spacing is taken at the largest radius, and a sphere's columns as if at the
// equator, so the result is an upper figure for the other places on the grid.
double TerrainGridSpacing(const TerrainMap& terrain, double exaggeration)
{
  const TerrainAxis& columns = terrain.columns;
  const TerrainAxis& rows = terrain.rows;
  if (terrain.surface == RenderSurface::Plane) {
    return PlaneCell(terrain) * std::max(columns.step, rows.step);
  }
  const GridBounds b = BoundsOf(terrain);
  const double scale = kTerrainRelief * exaggeration;
  const double radius = std::max({0.0, 1.0 + terrain.low * scale, 1.0 + terrain.high * scale});
  const auto along = [](const TerrainAxis& axis, double lower, double upper) {
    // The share of the bounds that one interval covers. For 360 degrees over 2048 closed cells
    // with a step of 2 this is about 0.352 degrees, or about 0.0061 units at radius 1.
    return std::fabs(upper - lower) * axis.step / std::max(axis.cells, 1);
  };
  // Along a circle of the radius: the columns' angle, and the rows' angle
  // on a sphere or their height on a cylinder.
  const double acrossColumns = radius * along(columns, b.columnLower, b.columnUpper) * kDegrees;
  const double acrossRows = terrain.surface == RenderSurface::Sphere
                              ? radius * along(rows, b.rowLower, b.rowUpper) * kDegrees
                              : along(rows, b.rowLower, b.rowUpper);
  return std::max(acrossColumns, acrossRows);
}

std::vector<int> TerrainStrideLines(int count, int stride)
{
  std::vector<int> lines;
  // A stride of 0 or less would never end the loop. With a count of 10 and a stride of 4 the lines
  // are 0, 4, 8 and 9, so the last gap may be narrower than the others.
  stride = std::max(stride, 1);
  for (int i = 0; i < count; i += stride) {
    lines.push_back(i);
  }
  if (count > 0 && lines.back() != count - 1) {
    lines.push_back(count - 1);
  }
  return lines;
}

// The columns argument is the full width of the vertex grid, and stays the distance from one row
// to the next even when the stride skips vertices. The indices therefore fit the array from
// BuildTerrainVertices at every stride.
std::vector<std::uint32_t> TerrainTriangleIndices(int columns, int rows, int stride)
{
  std::vector<std::uint32_t> indices;
  if (columns < 2 || rows < 2) {
    return indices;
  }
  const std::vector<int> across = TerrainStrideLines(columns, stride);
  const std::vector<int> down = TerrainStrideLines(rows, stride);
  // With at least 2 vertices a side, both lists hold at least the first and last line, so neither
  // subtraction goes below 1. A grid of 3 by 3 at stride 1 takes 2 * 2 * 6 = 24 indices.
  indices.reserve((across.size() - 1) * (down.size() - 1) * 6);
  for (std::size_t j = 0; j + 1 < down.size(); ++j) {
    const std::uint32_t row = static_cast<std::uint32_t>(down[j]) * static_cast<std::uint32_t>(columns);
    const std::uint32_t next = static_cast<std::uint32_t>(down[j + 1]) * static_cast<std::uint32_t>(columns);
    for (std::size_t i = 0; i + 1 < across.size(); ++i) {
      // On the curved shapes rows run northward, so the order used below, counter-clockwise from
      // above the plane, is clockwise seen from outside them.
      const std::uint32_t left = static_cast<std::uint32_t>(across[i]);
      const std::uint32_t right = static_cast<std::uint32_t>(across[i + 1]);
      // Row j lies further from the viewer than row j + 1.
      indices.insert(indices.end(), {next + left, next + right, row + left, row + left, next + right, row + right});
    }
  }
  return indices;
}

} // namespace texmill
