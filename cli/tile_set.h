// tile_set.h: the names of a set of tiles, made from one OUTPUT pattern.

#ifndef TEXMILL_CLI_TILE_SET_H
#define TEXMILL_CLI_TILE_SET_H

#include <string>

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

} // namespace texmill

#endif
