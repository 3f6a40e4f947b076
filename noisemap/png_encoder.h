// png_encoder.h: the PNG encoding shared by the picture files and the
// 16-bit height maps: rows filtered with Up, deflated by libdeflate in
// bands on every core and joined into the one zlib stream of the IDAT
// chunks.
//
// The bands depend on the picture's size alone, never on the number of
// threads, so that the same picture always gives the same bytes whichever
// program writes it on whichever machine.

#ifndef TEXMILL_NOISEMAP_PNG_ENCODER_H
#define TEXMILL_NOISEMAP_PNG_ENCODER_H

#include "noisemap/work_control.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace noise
{
namespace utils
{

/// PNG colour types the encoder writes.
enum class PngColour : int
{
  Gray = 0,
  Rgb = 2,
  RgbAlpha = 6
};

struct PngLayout
{
  int width = 0;
  int height = 0;
  /// 8 or 16.
  int bitDepth = 8;
  PngColour colour = PngColour::Rgb;
  /// Bytes of one row's samples (16-bit samples big-endian).
  std::size_t RowBytes() const;
};

/// Fills row y (0 at the top) with its samples, PngLayout::RowBytes() of
/// them. Called from several threads at once, for different rows.
using PngRowSource = std::function<void(int y, unsigned char* row)>;

/// The filtered rows that make one band of the zlib stream, the last band
/// possibly shorter; exposed for tests.
int PngRowsPerBand(const PngLayout& layout);

/// The zlib stream (IDAT's content) of the picture's filtered rows; false
/// when cancelled or out of memory. Exposed for tests.
bool DeflatePngRows(const PngLayout& layout, const PngRowSource& rows, std::vector<unsigned char>& zlib,
                    const WorkControl* work = nullptr);

/// Writes the whole PNG file (signature, header, data, end) to file; false
/// when a write failed, memory ran out or work was cancelled.
bool WritePngFile(std::FILE* file, const PngLayout& layout, const PngRowSource& rows,
                  const WorkControl* work = nullptr);

} // namespace utils
} // namespace noise

#endif
