// height_export.h: the height maps for game engines and GIS tools (16-bit
// PNG, R16, float TIFF, EXR) as the render writes them, and the texts that say
// what a height-field file holds.

#ifndef TEXMILL_RENDER_HEIGHT_EXPORT_H
#define TEXMILL_RENDER_HEIGHT_EXPORT_H

#include "noisemap/noiseutils.h"

#include <wx/string.h>

#include <string>

namespace texmill
{

enum class HeightMapForm
{
  Png16,    ///< grayscale PNG, 16 bits, one channel
  R16,      ///< bare unsigned 16-bit little-endian samples
  FloatTiff, ///< TIFF of 32-bit floats, the values unchanged
  FloatExr   ///< OpenEXR, one 32-bit float channel, the values unchanged
};

/// The float forms, which keep the map's values as they are.
inline bool IsFloatHeightMap(HeightMapForm form)
{
  return form == HeightMapForm::FloatTiff || form == HeightMapForm::FloatExr;
}

/// Reads a fixed height range "LO,HI", or "LO;HI" so that the numbers may
/// be written with a decimal comma. Each number takes either separator.
/// False unless both are finite and LO < HI.
bool ParseHeightRange(const wxString& text, noise::utils::HeightRange& range);

/// How a height map is written: its form, and the values stretched over the
/// 16 bits: the map's own minimum and maximum unless a range is fixed.
struct HeightMapRequest
{
  HeightMapForm form = HeightMapForm::Png16;
  bool fixedRange = false;
  noise::utils::HeightRange range;
  /// Where the map lies, for the forms that carry it (float TIFF).
  noise::utils::MapPlace place;
};

/// Writes the map to the file (its name as bytes) in the request's form and
/// returns what the status line adds after "Done.", such as " Heights -0.93
/// to 1.04 stored as 0 to 65535.". The statistics are the map's, for its
/// range. Throws what the writers throw, noise::utils::ExceptionCancelled
/// included when work (if given) is cancelled before the file is complete.
wxString WriteHeightMap(const noise::utils::NoiseMap& map, const noise::utils::MapStatistics& statistics,
                        const HeightMapRequest& request, const std::string& fileName,
                        const noise::utils::WorkControl* work = nullptr);

/// What the status line adds after "Done." for a TerraGen terrain file
/// written with this spacing (heights in metres) and for a raw height-field
/// file: " Wrote NAME: heights LO to HI.", with a hint when it holds fewer
/// than 16 different heights.
wxString DescribeTerrainFile(const wxString& fileName, const noise::utils::WrittenSamples& written, float spacing);
wxString DescribeRawFile(const wxString& fileName, const noise::utils::WrittenSamples& written);

} // namespace texmill

#endif
