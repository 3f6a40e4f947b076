// The height-field writers: TerraGen terrain files and raw 16-bit files.

#include "noisemap/height_field_writers.h"
#include "noisemap/noisemap_internal.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <fstream>
#include <vector>

namespace noise
{
namespace utils
{

namespace
{

void OpenForWriting(std::ofstream& file, const std::string& filename)
{
  file.open(filename, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!file.is_open()) {
    throw noise::ExceptionUnknown();
  }
}

/// Writes bytes; a stream error becomes ExceptionUnknown.
void WriteBytes(std::ofstream& file, const unsigned char* data, std::size_t count)
{
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count));
  if (!file) {
    throw noise::ExceptionUnknown();
  }
}

/// A failed write can hide in the stream's buffer until it is flushed;
/// flushing before the close (whose errors go unreported) brings it out.
void FinishWriting(std::ofstream& file)
{
  file.flush();
  if (!file) {
    throw noise::ExceptionUnknown();
  }
}

void PutLittle16(unsigned char* p, std::uint16_t v)
{
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLittle32(unsigned char* p, std::uint32_t v)
{
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  p[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
  p[3] = static_cast<unsigned char>(v >> 24);
}

void PutBig16(unsigned char* p, std::uint16_t v)
{
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v & 0xFF);
}

/// The 64-byte terrain header; 16-bit fields take the low 16 bits.
void BuildTerrainHeader(unsigned char* h, int width, int height, float spacing)
{
  std::memset(h, 0, 64);
  std::memcpy(h + 0, "TERRAGENTERRAIN ", 16);
  std::memcpy(h + 16, "SIZE", 4);
  PutLittle16(h + 20, static_cast<std::uint16_t>(std::min(width, height) - 1));
  std::memcpy(h + 24, "XPTS", 4);
  PutLittle16(h + 28, static_cast<std::uint16_t>(width));
  std::memcpy(h + 32, "YPTS", 4);
  PutLittle16(h + 36, static_cast<std::uint16_t>(height));
  std::memcpy(h + 40, "SCAL", 4);
  std::uint32_t spacingBits;
  std::memcpy(&spacingBits, &spacing, 4);
  PutLittle32(h + 44, spacingBits);
  PutLittle32(h + 48, spacingBits);
  PutLittle32(h + 52, spacingBits);
  std::memcpy(h + 56, "ALTW", 4);
  const std::int16_t heightScale = detail::FloorToSample(32768.0 / static_cast<double>(spacing));
  PutLittle16(h + 60, static_cast<std::uint16_t>(heightScale));
  // Bytes 62 and 63, the base height, stay 0.
}

/// Keeps track of the samples a writer stores.
class SampleTally
{
public:
  void Add(std::int16_t sample)
  {
    m_seen.set(static_cast<std::uint16_t>(sample));
    m_lowest = std::min<int>(m_lowest, sample);
    m_highest = std::max<int>(m_highest, sample);
  }

  WrittenSamples Result() const
  {
    WrittenSamples written;
    written.levels = static_cast<int>(m_seen.count());
    if (written.levels > 0) {
      written.lowest = m_lowest;
      written.highest = m_highest;
    }
    return written;
  }

private:
  std::bitset<65536> m_seen;
  int m_lowest = 32767;
  int m_highest = -32768;
};

} // namespace

// ----------------------------------------------------------- TerrainWriter

TerrainWriter::TerrainWriter()
    : m_written(), m_destFilename(), m_metersPerPoint(30.0f), m_pSourceNoiseMap(nullptr)
{
}

void TerrainWriter::Write(const WorkControl* work)
{
  if (m_pSourceNoiseMap == nullptr) {
    throw noise::ExceptionInvalidParam();
  }
  const NoiseMap& source = *m_pSourceNoiseMap;
  const int width = source.GetWidth();
  const int height = source.GetHeight();

  std::vector<unsigned char> buffer = detail::AllocateVector<unsigned char>(static_cast<std::size_t>(width) * 2);

  detail::StopIfCancelled(work);
  std::ofstream file;
  OpenForWriting(file, m_destFilename);

  unsigned char header[64];
  BuildTerrainHeader(header, width, height, m_metersPerPoint);
  WriteBytes(file, header, sizeof header);

  SampleTally tally;
  for (int y = 0; y < height; ++y) {
    detail::StopIfCancelled(work);
    const float* row = source.Row(y);
    for (int x = 0; x < width; ++x) {
      const std::int16_t elevation = detail::FloorToSample(static_cast<double>(row[x]) * 2.0);
      tally.Add(elevation);
      PutLittle16(&buffer[static_cast<std::size_t>(x) * 2], static_cast<std::uint16_t>(elevation));
    }
    WriteBytes(file, buffer.data(), buffer.size());
  }
  FinishWriting(file);
  m_written = tally.Result();
  // The destructor closes the file; an error while closing is not reported.
}

// ---------------------------------------------------- WriteRawHeightField

WrittenSamples WriteRawHeightField(const NoiseMap& noiseMap, const std::string& filename, int width, int height,
                                   const WorkControl* work)
{
  if (width < 0 || height < 0) {
    throw noise::ExceptionInvalidParam();
  }
  // Allocated before the file is opened, so that running out of memory
  // leaves no file behind.
  std::vector<unsigned char> buffer = detail::AllocateVector<unsigned char>(static_cast<std::size_t>(width) * 2);

  detail::StopIfCancelled(work);
  std::ofstream file;
  OpenForWriting(file, filename);

  SampleTally tally;
  for (int y = 0; y < height; ++y) {
    detail::StopIfCancelled(work);
    for (int x = 0; x < width; ++x) {
      // GetValue answers the border value outside the map, so a caller's
      // size larger than the map never reads beyond it.
      const std::int16_t sample = detail::FloorToSample(noiseMap.GetValue(x, y));
      tally.Add(sample);
      PutBig16(&buffer[static_cast<std::size_t>(x) * 2], static_cast<std::uint16_t>(sample));
    }
    WriteBytes(file, buffer.data(), buffer.size());
  }
  FinishWriting(file);
  return tally.Result();
}

} // namespace utils
} // namespace noise
