// The height maps for game engines and GIS tools: 16-bit grayscale PNG,
// bare 16-bit little-endian samples (R16), 32-bit float TIFF and OpenEXR.

#include "noisemap/height_map_writers.h"
#include "noisemap/noisemap_internal.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace noise
{
namespace utils
{

namespace
{

void CheckMap(const NoiseMap& map)
{
  if (map.GetWidth() <= 0 || map.GetHeight() <= 0) {
    throw noise::ExceptionInvalidParam();
  }
}

/// A file opened for writing, closed on every way out; Close reports
/// whether everything reached the file.
class OutputFile
{
public:
  explicit OutputFile(const std::string& filename) : m_file(std::fopen(filename.c_str(), "wb"))
  {
    if (m_file == nullptr) {
      throw noise::ExceptionUnknown();
    }
  }
  ~OutputFile()
  {
    if (m_file != nullptr) {
      std::fclose(m_file);
    }
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* Get() const { return m_file; }

  void Write(const void* data, std::size_t bytes)
  {
    if (std::fwrite(data, 1, bytes, m_file) != bytes) {
      throw noise::ExceptionUnknown();
    }
  }

  /// Throws ExceptionUnknown when a write, the flush or the close failed.
  void Close()
  {
    std::FILE* file = m_file;
    m_file = nullptr;
    const bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) {
      throw noise::ExceptionUnknown();
    }
  }

private:
  std::FILE* m_file;
};

/// Converts one map row to 16-bit heights, each put by put(x, height), and
/// counts what the range did to the cells.
template <typename Put>
void ScaleRow(const float* row, int width, const HeightRange& range, const HeightScale& scale,
              HeightWriteReport& report, Put put)
{
  for (int x = 0; x < width; ++x) {
    const float v = row[x];
    if (std::isnan(v)) {
      ++report.notANumber;
    } else if (v < range.low) {
      ++report.below;
    } else if (v > range.high) {
      ++report.above;
    }
    put(x, scale(v));
  }
}

// libpng reports errors by a long jump out of its own code: the callbacks
// stay silent (the caller says what went wrong) and jump back.
void PngError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

enum class PngRows
{
  Written,
  Failed,
  Cancelled
};

/// Writes the PNG through libpng, looking at work before each row. Only
/// plain data lives in this frame across the long jump: the row buffer and
/// the file belong to the caller, and no exception leaves it (it would skip
/// libpng's clean-up).
PngRows WritePngRows(std::FILE* file, const NoiseMap& map, const HeightRange& range, const HeightScale& scale,
                     unsigned char* rowBytes, HeightWriteReport& report, const WorkControl* work)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) {
    throw noise::ExceptionOutOfMemory();
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw noise::ExceptionOutOfMemory();
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return PngRows::Failed;
  }
  const int width = map.GetWidth();
  const int height = map.GetHeight();
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    if (work != nullptr && work->IsCancelled()) {
      png_destroy_write_struct(&png, &info);
      return PngRows::Cancelled;
    }
    // PNG keeps 16-bit samples high byte first.
    ScaleRow(map.Row(y), width, range, scale, report, [rowBytes](int x, std::uint16_t h) {
      rowBytes[2 * x] = static_cast<unsigned char>(h >> 8);
      rowBytes[2 * x + 1] = static_cast<unsigned char>(h & 0xFF);
    });
    png_write_row(png, rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return PngRows::Written;
}

int SilentTiffHandler(TIFF*, void*, const char*, const char*, va_list)
{
  // Handled: libtiff prints nothing.
  return 1;
}

/// A TIFF opened for writing, closed on every way out.
class TiffFile
{
public:
  TiffFile(const std::string& filename, bool big)
  {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
      throw noise::ExceptionOutOfMemory();
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, SilentTiffHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, SilentTiffHandler, nullptr);
    m_tiff = TIFFOpenExt(filename.c_str(), big ? "w8" : "w", options);
    TIFFOpenOptionsFree(options);
    if (m_tiff == nullptr) {
      throw noise::ExceptionUnknown();
    }
  }
  ~TiffFile()
  {
    if (m_tiff != nullptr) {
      TIFFClose(m_tiff);
    }
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* Get() const { return m_tiff; }

  static void Check(int result)
  {
    if (result != 1) {
      throw noise::ExceptionUnknown();
    }
  }

private:
  TIFF* m_tiff = nullptr;
};

/// OpenEXR's output stream over an OutputFile: OpenEXR writes its last
/// table as its file object goes, where an error could only be swallowed,
/// so the write errors are left to the OutputFile's Close.
class ExrStream : public Imf::OStream
{
public:
  ExrStream(OutputFile& file, const std::string& filename) : Imf::OStream(filename.c_str()), m_file(file) {}

  void write(const char c[], int n) override
  {
    if (n > 0 && std::fwrite(c, 1, static_cast<std::size_t>(n), m_file.Get()) != static_cast<std::size_t>(n)) {
      throw noise::ExceptionUnknown();
    }
  }
  std::uint64_t tellp() override
  {
    const long at = std::ftell(m_file.Get());
    if (at < 0) {
      throw noise::ExceptionUnknown();
    }
    return static_cast<std::uint64_t>(at);
  }
  void seekp(std::uint64_t position) override
  {
    if (std::fseek(m_file.Get(), static_cast<long>(position), SEEK_SET) != 0) {
      throw noise::ExceptionUnknown();
    }
  }

private:
  OutputFile& m_file;
};

} // namespace

// ------------------------------------------------------------ HeightScale

HeightScale::HeightScale(const HeightRange& range) : m_low(range.low), m_factor(0.0)
{
  if (!std::isfinite(range.low) || !std::isfinite(range.high) || range.low > range.high) {
    throw noise::ExceptionInvalidParam();
  }
  if (range.high > range.low) {
    m_factor = 65535.0 / (range.high - range.low);
  }
}

// ------------------------------------------------------------ The writers

HeightWriteReport WriteHeightMapPng16(const NoiseMap& noiseMap, const std::string& filename,
                                      const HeightRange& range, const WorkControl* work)
{
  CheckMap(noiseMap);
  const HeightScale scale(range);
  std::vector<unsigned char> rowBytes = detail::AllocateVector<unsigned char>(static_cast<std::size_t>(noiseMap.GetWidth()) * 2);
  detail::StopIfCancelled(work);
  OutputFile file(filename);
  HeightWriteReport report;
  switch (WritePngRows(file.Get(), noiseMap, range, scale, rowBytes.data(), report, work)) {
  case PngRows::Failed:
    throw noise::ExceptionUnknown();
  case PngRows::Cancelled:
    throw ExceptionCancelled();
  case PngRows::Written:
    break;
  }
  file.Close();
  return report;
}

HeightWriteReport WriteHeightMapR16(const NoiseMap& noiseMap, const std::string& filename,
                                    const HeightRange& range, const WorkControl* work)
{
  CheckMap(noiseMap);
  const HeightScale scale(range);
  const int width = noiseMap.GetWidth();
  std::vector<unsigned char> rowBytes = detail::AllocateVector<unsigned char>(static_cast<std::size_t>(width) * 2);
  detail::StopIfCancelled(work);
  OutputFile file(filename);
  HeightWriteReport report;
  unsigned char* bytes = rowBytes.data();
  for (int y = 0; y < noiseMap.GetHeight(); ++y) {
    detail::StopIfCancelled(work);
    ScaleRow(noiseMap.Row(y), width, range, scale, report, [bytes](int x, std::uint16_t h) {
      bytes[2 * x] = static_cast<unsigned char>(h & 0xFF);
      bytes[2 * x + 1] = static_cast<unsigned char>(h >> 8);
    });
    file.Write(bytes, rowBytes.size());
  }
  file.Close();
  return report;
}

namespace
{

// GeoTIFF's tags, which libtiff does not know by itself.
const ttag_t kModelTransformationTag = 34264;
const ttag_t kGeoKeyDirectoryTag = 34735;

const TIFFFieldInfo kGeoTiffFields[] = {
  {kModelTransformationTag, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTransformationTag")},
  {kGeoKeyDirectoryTag, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
};

// The place as a model transformation (any sign of the cell's height, which
// a pixel scale cannot hold) and the keys that say what its units are.
void WriteGeoTiffTags(TIFF* tiff, const MapPlace& place)
{
  TiffFile::Check(TIFFMergeFieldInfo(tiff, kGeoTiffFields, 2) == 0 ? 1 : 0);
  double transformation[16] = {place.cellWidth, 0.0, 0.0, place.originX, 0.0, place.cellHeight, 0.0, place.originY,
                               0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  TiffFile::Check(TIFFSetField(tiff, kModelTransformationTag, 16, transformation));
  // Version 1.1.0; GTModelTypeGeoKey (geographic, or user-defined for a
  // local grid), GTRasterTypeGeoKey (a cell is an area), and for the
  // sphere GeographicTypeGeoKey WGS 84.
  const std::uint16_t userDefined = 32767;
  std::vector<std::uint16_t> keys = {1, 1, 0, 0, 1024, 0, 1, place.geographic ? std::uint16_t(2) : userDefined,
                                     1025, 0, 1, 1};
  if (place.geographic) {
    keys.insert(keys.end(), {2048, 0, 1, 4326});
  }
  keys[3] = static_cast<std::uint16_t>(keys.size() / 4 - 1);
  TiffFile::Check(TIFFSetField(tiff, kGeoKeyDirectoryTag, static_cast<std::uint32_t>(keys.size()), keys.data()));
}

} // namespace

void WriteHeightMapFloatTiff(const NoiseMap& noiseMap, const std::string& filename, const WorkControl* work,
                             const MapPlace& place)
{
  CheckMap(noiseMap);
  const int width = noiseMap.GetWidth();
  const int height = noiseMap.GetHeight();
  // Row buffer: libtiff may change the bytes it is given while writing.
  std::vector<float> row = detail::AllocateVector<float>(static_cast<std::size_t>(width));
  // A classic TIFF addresses 4 GiB; leave room for its tags.
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
  detail::StopIfCancelled(work);
  TiffFile file(filename, dataBytes > 0xFFF00000u);
  TIFF* tiff = file.Get();
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT));
  TiffFile::Check(TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)));
  if (place.known) {
    WriteGeoTiffTags(tiff, place);
  }
  for (int y = 0; y < height; ++y) {
    detail::StopIfCancelled(work);
    std::memcpy(row.data(), noiseMap.Row(y), static_cast<std::size_t>(width) * sizeof(float));
    if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) != 1) {
      throw noise::ExceptionUnknown();
    }
  }
  // Writes the directory as well.
  TiffFile::Check(TIFFFlush(tiff));
}

void WriteHeightMapFloatExr(const NoiseMap& noiseMap, const std::string& filename, const WorkControl* work)
{
  CheckMap(noiseMap);
  const int width = noiseMap.GetWidth();
  const int height = noiseMap.GetHeight();
  detail::StopIfCancelled(work);
  OutputFile file(filename);
  try {
    ExrStream stream(file, filename);
    Imf::Header header(width, height);
    header.channels().insert(kExrHeightChannel, Imf::Channel(Imf::FLOAT));
    // Lossless: the values stay as they are.
    header.compression() = Imf::ZIP_COMPRESSION;
    Imf::FrameBuffer frame;
    // The map's rows are padded: the slice steps over the padding.
    const float* cells = noiseMap.Row(0);
    frame.insert(kExrHeightChannel,
                 Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(const_cast<float*>(cells)), sizeof(float),
                            static_cast<std::size_t>(noiseMap.GetStride()) * sizeof(float)));
    Imf::OutputFile exr(stream, header);
    exr.setFrameBuffer(frame);
    // A row at a time: OpenEXR gathers the rows of each compressed block
    // itself, and the cancel request is looked at in between.
    for (int y = 0; y < height; ++y) {
      detail::StopIfCancelled(work);
      exr.writePixels(1);
    }
  } catch (const noise::Exception&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw noise::ExceptionOutOfMemory();
  } catch (...) {
    // OpenEXR's own exceptions: the file could not be written.
    throw noise::ExceptionUnknown();
  }
  file.Close();
}

} // namespace utils
} // namespace noise
