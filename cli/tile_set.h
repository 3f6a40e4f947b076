// tile_set.h: the names of a set of tiles, made from one OUTPUT pattern.

#ifndef TEXMILL_CLI_TILE_SET_H
#define TEXMILL_CLI_TILE_SET_H

#include "noisemap/height_map_writers.h"
#include "project/render_surface.h"

#include <string>
#include <vector>

namespace texmill
{

/// Which fields a tile-name pattern holds. The fields are {x} and {y}, the
/// tile's column and row counted from 0 (the row from the top), {yr} the
/// row counted from the bottom (as engines that put the origin at the
/// bottom left number them), and {x:0N}, {y:0N} and {yr:0N}, the same
/// written with at least N digits, zeros in front (N from 1 to 9). Any
/// other text, braces included, stays as it is.
struct TileNameFields
{
  bool x = false;
  /// {y} or {yr}: either names the row.
  bool y = false;
};

TileNameFields ReadTileNameFields(const std::string& pattern);

/// The pattern with its fields replaced for tile (i, j) of a split into
/// rows rows.
std::string TileName(const std::string& pattern, unsigned i, unsigned j, unsigned rows);

/// One tile of a mosaic: its file, as the mosaic names it, and where it
/// lies in the whole map.
struct MosaicTile
{
  std::string fileName;
  /// Relative to the mosaic file's folder rather than to the working one.
  bool relative = true;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// What each sample of the tiles holds.
struct MosaicSamples
{
  /// 32-bit floats, or else unsigned 16-bit heights.
  bool floats = true;
  /// For 16-bit heights: the values 0 and 65535 stand for, which GDAL
  /// gives back as the band's offset and scale.
  double low = 0.0;
  double high = 0.0;
};

/// Where a map's cells lie (GDAL's GeoTransform): the rows run from the
/// surface's lower bound up, so a cell's height is positive.
using noise::utils::MapPlace;

/// The place of a width x height map of the surface over its bounds, as
/// the render plan holds them (for the sphere: south, north, west, east).
MapPlace PlaceOfMap(RenderSurface surface, double lower1, double upper1, double lower2, double upper2, int width,
                    int height);

/// A GDAL virtual raster (VRT) of one band that places every tile at its
/// place in a width x height map, so that GDAL opens the tiles as one
/// raster, and the map at its place (when known). Tiles that overlap hold
/// the same samples there.
std::string GdalMosaicXml(int width, int height, const MosaicSamples& samples, const std::vector<MosaicTile>& tiles,
                          const MapPlace& place = MapPlace());

} // namespace texmill

#endif
