// texture_cells.h: the texture renderer's cells over white, several at a
// time in vector registers (Highway, picked at run time for the
// processor). Not part of the layer's interface.
//
// Every cell gets the very operations of the renderer's cell-by-cell code,
// in the same order, so the two give the same bytes.

#ifndef TEXMILL_NOISEMAP_TEXTURE_CELLS_H
#define TEXMILL_NOISEMAP_TEXTURE_CELLS_H

#include <cstdint>

namespace noise
{
namespace utils
{
namespace detail
{

/// Gradients of at most this many points go through the vector code: each
/// cell tries every point.
const int kTextureCellsMaxPoints = 32;

struct TextureCellParams
{
  /// pointCount positions, strictly increasing; 2 <= pointCount <=
  /// kTextureCellsMaxPoints.
  const double* positions = nullptr;
  int pointCount = 0;
  /// Each point's channels as c / 255: blue, green, red and alpha, one
  /// array each of pointCount.
  const double* blue = nullptr;
  const double* green = nullptr;
  const double* red = nullptr;
  const double* alpha = nullptr;
  bool lit = false;
  /// The light's three factors (intensity = ix * (left - right) + iy *
  /// (down - up) + io, at least 0), its brightness and its colour as
  /// c / 255.
  double ix = 0.0;
  double iy = 0.0;
  double io = 0.0;
  double brightness = 1.0;
  double lightBlue = 1.0;
  double lightGreen = 1.0;
  double lightRed = 1.0;
};

/// Renders cells x0 up to some x <= x1 of a row over white, and returns
/// where it stopped: the cells after it (fewer than a vector's) are left to
/// the caller. Lit, every cell's neighbours row[x - 1], row[x + 1],
/// rowDown[x] and rowUp[x] must be readable. out[x] receives the cell's
/// Color as its four bytes in memory order.
int RenderTextureCells(const TextureCellParams& params, const float* row, const float* rowDown, const float* rowUp,
                       int x0, int x1, std::uint32_t* out);

} // namespace detail
} // namespace utils
} // namespace noise

#endif
