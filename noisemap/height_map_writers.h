// height_map_writers.h: write a NoiseMap as height maps for other tools: 16-bit PNG and raw
// samples stretched over a chosen range, float TIFF and OpenEXR with the
// values unchanged.

#ifndef TEXMILL_NOISEMAP_HEIGHT_MAP_WRITERS_H
#define TEXMILL_NOISEMAP_HEIGHT_MAP_WRITERS_H

#include "noisemap/maps.h"
#include "noisemap/work_control.h"

#include <cstdint>
#include <string>

namespace noise
{
namespace utils
{

/// The values a 16-bit height map stretches over its whole scale: low is
/// stored as 0, high as 65535, linearly in between (rounded to the nearest
/// step); values outside are clamped, NaN is stored as 0. A flat range (low
/// = high) stores every cell as 0.
struct HeightRange
{
  double low = 0.0;
  double high = 0.0;
};

/// Maps values to 16-bit heights through a HeightRange.
class HeightScale
{
public:
  /// Throws ExceptionInvalidParam when low > high or either is not finite.
  explicit HeightScale(const HeightRange& range);

  std::uint16_t operator()(float value) const
  {
    // Written so that NaN takes the first branch.
    const double t = (static_cast<double>(value) - m_low) * m_factor + 0.5;
    if (!(t >= 1.0)) {
      return 0;
    }
    if (t >= 65535.0) {
      return 65535;
    }
    return static_cast<std::uint16_t>(t);
  }

private:
  double m_low;
  double m_factor;
};

/// What a 16-bit height map writer did with the cells it was given.
struct HeightWriteReport
{
  /// Cells below the range (stored as 0) and above it (stored as 65535).
  std::int64_t below = 0;
  std::int64_t above = 0;
  /// Cells holding NaN, stored as 0.
  std::int64_t notANumber = 0;
};

/// Writes the map as a grayscale PNG of 16 bits a pixel, one channel, row 0
/// at the top. Throws ExceptionInvalidParam for an empty map or a bad range
/// (no file is touched), ExceptionOutOfMemory when buffers cannot be had,
/// ExceptionUnknown when the file cannot be opened or written,
/// ExceptionCancelled when work (if given) is cancelled before the last row
/// is written; it is looked at before each row.
HeightWriteReport WriteHeightMapPng16(const NoiseMap& noiseMap, const std::string& filename,
                                      const HeightRange& range, const WorkControl* work = nullptr);

/// Writes the map as bare unsigned 16-bit little-endian samples, width per
/// row, row 0 first, no header. Errors as WriteHeightMapPng16.
HeightWriteReport WriteHeightMapR16(const NoiseMap& noiseMap, const std::string& filename,
                                    const HeightRange& range, const WorkControl* work = nullptr);

/// Where a map's cells lie: the corner of its first cell (row 0, column 0)
/// and the size of a cell along its columns and rows; a row further down
/// the file lies cellHeight further, so a positive height runs south up.
struct MapPlace
{
  bool known = false;
  double originX = 0.0;
  double originY = 0.0;
  double cellWidth = 1.0;
  double cellHeight = 1.0;
  /// Longitude and latitude in degrees (EPSG:4326); a local grid in the
  /// bounds' own units otherwise.
  bool geographic = false;
};

/// Writes the map's values unchanged as a TIFF of one 32-bit IEEE float
/// sample a pixel, row 0 at the top, uncompressed; BigTIFF where the data
/// would not fit in a classic TIFF. A known place is written as GeoTIFF
/// tags (a model transformation and its keys), so that GIS tools place the
/// map. Errors as WriteHeightMapPng16.
void WriteHeightMapFloatTiff(const NoiseMap& noiseMap, const std::string& filename,
                             const WorkControl* work = nullptr, const MapPlace& place = MapPlace());

/// The channel of an OpenEXR height map: a single luminance channel, which
/// image tools show as grey.
const char* const kExrHeightChannel = "Y";

/// Writes the map's values unchanged as an OpenEXR image of one 32-bit
/// float channel (kExrHeightChannel), row 0 at the top, compressed
/// losslessly (ZIP). Errors as WriteHeightMapPng16.
void WriteHeightMapFloatExr(const NoiseMap& noiseMap, const std::string& filename,
                            const WorkControl* work = nullptr);

} // namespace utils
} // namespace noise

#endif
