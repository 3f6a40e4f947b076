// height_field_writers.h: write a NoiseMap as 16-bit integer height fields: a TerraGen terrain
// file or bare big-endian samples.

#ifndef TEXMILL_NOISEMAP_HEIGHT_FIELD_WRITERS_H
#define TEXMILL_NOISEMAP_HEIGHT_FIELD_WRITERS_H

#include "noisemap/maps.h"
#include "noisemap/work_control.h"

#include <string>

namespace noise
{
namespace utils
{

/// What a 16-bit height-field writer put into its file: the lowest and the
/// highest sample and how many different samples there were.
struct WrittenSamples
{
  int lowest = 0;
  int highest = 0;
  int levels = 0;
};

/// Writes a NoiseMap as a TerraGen terrain file (.ter).
class TerrainWriter
{
public:
  TerrainWriter();

  void SetFileName(const std::string& filename) { m_destFilename = filename; }
  void SetSpacing(float metersPerPoint) { m_metersPerPoint = metersPerPoint; }
  void SetSource(const NoiseMap& sourceNoiseMap) { m_pSourceNoiseMap = &sourceNoiseMap; }
  std::string GetFileName() const { return m_destFilename; }
  float GetSpacing() const { return m_metersPerPoint; }

  /// Throws ExceptionInvalidParam without a source, ExceptionOutOfMemory when
  /// the row buffer cannot be allocated, ExceptionUnknown when the file
  /// cannot be opened or written, ExceptionCancelled when work (if given)
  /// is cancelled before the last row is written; it is looked at before
  /// each row.
  void Write(const WorkControl* work = nullptr);
  /// The elevations the last successful Write stored.
  const WrittenSamples& GetWrittenSamples() const { return m_written; }

private:
  WrittenSamples m_written;
  std::string m_destFilename;
  float m_metersPerPoint;
  const NoiseMap* m_pSourceNoiseMap;
};

/// Writes width x height big-endian signed 16-bit samples (the floor of each
/// value, -32768 where that is out of range or not a number) with no header.
/// Cells beyond the map's own size give its border value. Throws
/// ExceptionInvalidParam for a negative width or height (no file is touched),
/// ExceptionOutOfMemory when the row buffer cannot be allocated,
/// ExceptionUnknown when the file cannot be opened or written,
/// ExceptionCancelled as TerrainWriter::Write. Returns the samples it stored.
WrittenSamples WriteRawHeightField(const NoiseMap& noiseMap, const std::string& filename, int width, int height,
                                   const WorkControl* work = nullptr);

} // namespace utils
} // namespace noise

#endif
