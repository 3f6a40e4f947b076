// terrain_map.h: the last rendered map and picture as the 3D view draws
// them: heights and colours sampled down to a grid of at most
// kTerrainMaxSide vertices a side, and the shape they make (a height field,
// a displaced cylinder or sphere), without any widget or graphics library.

#ifndef TEXMILL_RENDER_TERRAIN_MAP_H
#define TEXMILL_RENDER_TERRAIN_MAP_H

#include "render/picture_buffer.h"
#include "render/render_plan.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace texmill
{

/// The most vertices along either side of the 3D view's grid.
const int kTerrainMaxSide = 1024;

/// Shape units per unit of map value at an exaggeration of 1. The plane's
/// longer side is 2 units, the sphere's and the cylinder's radius 1.
const double kTerrainRelief = 0.1;

/// Where one side of the grid samples the map: vertex i lies at cell
/// position first + i * step (in cells, fractions between cells are
/// interpolated), at the fraction (first + i * step) / cells of the side's
/// bounds. A side that closes a full turn (a whole sphere or cylinder) ends
/// with a vertex at the fraction 1 that repeats the first column.
struct TerrainAxis
{
  int cells = 0;
  int vertices = 0;
  double step = 1.0;
  bool closed = false;

  /// The map position of vertex i, in cells (cells itself for the closing
  /// vertex of a closed side).
  double At(int i) const { return i * step; }
  /// The fraction of the side's bounds at vertex i.
  double Fraction(int i) const { return cells > 0 ? At(i) / cells : 0.0; }
};

/// The side's grid for a map side of cells: one vertex per cell up to
/// kTerrainMaxSide, spread evenly over the side beyond; at least two.
TerrainAxis MakeTerrainAxis(int cells, bool closed);

/// The map and picture of one render, on the 3D view's grid.
struct TerrainMap
{
  RenderSurface surface = RenderSurface::Plane;
  /// The sampled bounds (RenderArea's order: plane x then z, cylinder
  /// angle then height, sphere latitude then longitude).
  RenderArea area;
  /// Columns and rows of the grid. Row 0 is the map's first row: the
  /// plane's lower z, the cylinder's lower height, the sphere's southern
  /// bound.
  TerrainAxis columns;
  TerrainAxis rows;
  /// columns.vertices x rows.vertices values, row after row; cells that
  /// are not a finite number hold low.
  std::vector<float> heights;
  /// The picture's red, green, blue and alpha at the same places.
  std::vector<std::uint8_t> colours;
  /// The finite values' range (both 0 when there is none).
  float low = 0.0f;
  float high = 0.0f;

  int VertexCount() const { return columns.vertices * rows.vertices; }
};

/// What of a render's plan places its map on the 3D view's grid: kept
/// beside a map whose grid is made later.
struct TerrainPlace
{
  RenderSurface surface = RenderSurface::Plane;
  RenderArea area;
  /// The whole map's size and the part of it the map holds.
  unsigned width = 0;
  unsigned height = 0;
  RenderTile part;
};

TerrainPlace TerrainPlaceOf(const RenderPlan& plan);

/// Samples the map's part and the picture (of the part's size) of a render
/// onto the grid, interpolating between cells; null when the picture is
/// not of the part's size. Throws std::bad_alloc when it cannot be held.
std::shared_ptr<const TerrainMap> MakeTerrainMap(const TerrainPlace& place, const RenderMap& map,
                                                 const PictureView& picture);
inline std::shared_ptr<const TerrainMap> MakeTerrainMap(const RenderPlan& plan, const RenderMap& map,
                                                        const PictureView& picture)
{
  return MakeTerrainMap(TerrainPlaceOf(plan), map, picture);
}

/// One vertex as the 3D view draws it.
struct TerrainVertex
{
  float position[3];
  float normal[3];
  std::uint8_t colour[4];
};

/// Where the shape lies, for framing it.
struct TerrainBounds
{
  float centre[3] = {0.0f, 0.0f, 0.0f};
  /// Every vertex lies within this distance of the centre.
  float radius = 1.0f;
};

/// The terrain's vertices, row after row, as the 3D view's vertex shader
/// places and lights them (worked out here on the processor, they are
/// what the view is checked against), with the height scaled by
/// kTerrainRelief times the exaggeration. Plane: x across the columns, z
/// across the rows (row 0 far from a camera in the south), y up, centred
/// on the origin. Cylinder: the axis along y, the columns running east
/// (counter-clockwise seen from above), radius 1 + relief. Sphere: north
/// up, the columns running east, radius 1 + relief. A radius never goes
/// below 0. Works on up to threads threads.
std::vector<TerrainVertex> BuildTerrainVertices(const TerrainMap& terrain, double exaggeration, int threads = 1);

/// A sphere that holds every vertex, from the map's range.
TerrainBounds TerrainBoundsOf(const TerrainMap& terrain, double exaggeration);

/// The longest distance between neighbouring vertices of the grid on its
/// shape, the relief's slopes left aside.
double TerrainGridSpacing(const TerrainMap& terrain, double exaggeration);

/// The columns or rows a coarser mesh keeps of a side of count vertices:
/// every stride-th, and the last, so that its edges stay where they are.
std::vector<int> TerrainStrideLines(int count, int stride);

/// Indices of the grid's triangles, two per quad between the kept columns
/// and rows (every vertex with stride 1), counter-clockwise seen from
/// above the plane.
std::vector<std::uint32_t> TerrainTriangleIndices(int columns, int rows, int stride);

} // namespace texmill

#endif
