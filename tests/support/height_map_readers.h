// height_map_readers.h: the height-map files read back with libpng and
// libtiff, for the tests of the writers and of the commands that use them.

#ifndef TEXMILL_TESTS_SUPPORT_HEIGHT_MAP_READERS_H
#define TEXMILL_TESTS_SUPPORT_HEIGHT_MAP_READERS_H

#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace texmill_test
{

struct PngRead
{
  bool ok = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  int channels = 0;
  std::vector<std::uint16_t> samples;
};

// Reads the whole file with libpng, without any transformation.
inline PngRead ReadPng(const std::string& path)
{
  PngRead read;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return read;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<unsigned char> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    read.ok = false;
    return read;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  read.width = png_get_image_width(png, info);
  read.height = png_get_image_height(png, info);
  read.bitDepth = png_get_bit_depth(png, info);
  read.colourType = png_get_color_type(png, info);
  read.channels = png_get_channels(png, info);
  row.resize(png_get_rowbytes(png, info));
  for (png_uint_32 y = 0; y < read.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (png_uint_32 x = 0; x < read.width && read.bitDepth == 16; ++x) {
      read.samples.push_back(static_cast<std::uint16_t>(row[2 * x] << 8 | row[2 * x + 1]));
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  read.ok = true;
  return read;
}

struct TiffRead
{
  bool ok = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t samplesPerPixel = 0;
  std::uint16_t sampleFormat = 0;
  std::uint16_t photometric = 0;
  std::vector<float> values;
};

inline TiffRead ReadTiff(const std::string& path)
{
  TiffRead read;
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) {
    return read;
  }
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &read.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &read.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &read.bitsPerSample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &read.samplesPerPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &read.sampleFormat);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &read.photometric);
  read.ok = read.bitsPerSample == 32 && read.samplesPerPixel == 1 &&
            TIFFScanlineSize(tiff) == static_cast<tmsize_t>(read.width) * 4;
  std::vector<float> row(read.width);
  for (std::uint32_t y = 0; y < read.height && read.ok; ++y) {
    read.ok = TIFFReadScanline(tiff, row.data(), y, 0) == 1;
    read.values.insert(read.values.end(), row.begin(), row.end());
  }
  TIFFClose(tiff);
  return read;
}

} // namespace texmill_test

#endif
