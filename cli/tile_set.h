// tile_set.h: the names of a set of tiles, made from one OUTPUT pattern.

#ifndef TEXMILL_CLI_TILE_SET_H
#define TEXMILL_CLI_TILE_SET_H

#include <string>
#include <vector>

namespace texmill
{

/// Which fields a tile-name pattern holds. The fields are {x} and {y}, the
/// tile's column and row counted from 0, and {x:0N} and {y:0N}, the same
/// written with at least N digits, zeros in front (N from 1 to 9). Any other
/// text, braces included, stays as it is.
struct TileNameFields
{
  bool x = false;
  bool y = false;
};

TileNameFields ReadTileNameFields(const std::string& pattern);

/// The pattern with its fields replaced for tile (i, j).
std::string TileName(const std::string& pattern, unsigned i, unsigned j);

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

/// A GDAL virtual raster (VRT) of one band that places every tile at its
/// place in a width x height map, so that GDAL opens the tiles as one
/// raster. Tiles that overlap hold the same samples there.
std::string GdalMosaicXml(int width, int height, const MosaicSamples& samples, const std::vector<MosaicTile>& tiles);

} // namespace texmill

#endif
