// The PNG encoder: the bands deflated apart and joined must make one zlib
// stream that zlib and libpng read back to the very rows, whatever the
// number of bands, their contents and the size of the last one.

#include "noisemap/png_encoder.h"
#include "tests/support/cancel_after_looks.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using noise::utils::PngColour;
using noise::utils::PngLayout;

namespace
{

enum class Fill
{
  Smooth, ///< gradients: long matches, Huffman blocks
  Random, ///< no matches: stored blocks
  Flat    ///< one value: a few bytes a band
};

/// Row y's samples: the same for the same (layout, fill, y), so that a row
/// can be asked for again (the row above a band is).
std::vector<unsigned char> Row(const PngLayout& layout, Fill fill, int y)
{
  std::vector<unsigned char> row(layout.RowBytes());
  std::mt19937 random(static_cast<unsigned>(y) * 7919u + 13u);
  for (std::size_t i = 0; i < row.size(); ++i) {
    switch (fill) {
    case Fill::Smooth:
      row[i] = static_cast<unsigned char>((i / 3 + static_cast<std::size_t>(y) * 2) % 251);
      break;
    case Fill::Random:
      row[i] = static_cast<unsigned char>(random());
      break;
    case Fill::Flat:
      row[i] = 77;
      break;
    }
  }
  return row;
}

noise::utils::PngRowSource Rows(const PngLayout& layout, Fill fill)
{
  return [layout, fill](int y, unsigned char* out) {
    const std::vector<unsigned char> row = Row(layout, fill, y);
    std::copy(row.begin(), row.end(), out);
  };
}

/// The stream inflated by zlib (which checks the Adler-32 at its end) and
/// unfiltered: the rows, one after another.
::testing::AssertionResult InflatesToRows(const std::vector<unsigned char>& zlib, const PngLayout& layout, Fill fill)
{
  const std::size_t line = layout.RowBytes() + 1;
  std::vector<unsigned char> filtered(line * static_cast<std::size_t>(layout.height) + 1);
  uLongf size = static_cast<uLongf>(filtered.size());
  const int result = uncompress(filtered.data(), &size, zlib.data(), static_cast<uLong>(zlib.size()));
  if (result != Z_OK) {
    return ::testing::AssertionFailure() << "zlib refuses the stream: " << result;
  }
  if (size != filtered.size() - 1) {
    return ::testing::AssertionFailure() << size << " bytes instead of " << filtered.size() - 1;
  }
  std::vector<unsigned char> above(layout.RowBytes(), 0);
  for (int y = 0; y < layout.height; ++y) {
    const unsigned char* at = &filtered[line * static_cast<std::size_t>(y)];
    if (at[0] != 2) {
      return ::testing::AssertionFailure() << "row " << y << " has filter " << int(at[0]);
    }
    const std::vector<unsigned char> row = Row(layout, fill, y);
    for (std::size_t i = 0; i < row.size(); ++i) {
      above[i] = static_cast<unsigned char>(at[1 + i] + above[i]);
      if (above[i] != row[i]) {
        return ::testing::AssertionFailure() << "row " << y << " differs at byte " << i;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PngEncoder, BandsJoinIntoOneStreamOfTheRows)
{
  const PngLayout layouts[] = {{300, 0, 8, PngColour::Rgb}, {1000, 0, 8, PngColour::RgbAlpha},
                               {1500, 0, 16, PngColour::Gray}};
  for (PngLayout layout : layouts) {
    layout.height = 1;
    const int band = noise::utils::PngRowsPerBand(layout);
    ASSERT_GE(band, 1);
    // One row; a band less a row; one band; bands and a row; several bands
    // and a part.
    for (int height : {1, band - 1, band, 2 * band + 1, 5 * band + 3}) {
      if (height < 1) {
        continue;
      }
      layout.height = height;
      for (Fill fill : {Fill::Smooth, Fill::Random, Fill::Flat}) {
        SCOPED_TRACE("width " + std::to_string(layout.width) + ", " + std::to_string(layout.bitDepth) +
                     " bits, colour " + std::to_string(static_cast<int>(layout.colour)) + ", height " +
                     std::to_string(height) + ", fill " + std::to_string(static_cast<int>(fill)));
        std::vector<unsigned char> zlib;
        ASSERT_TRUE(noise::utils::DeflatePngRows(layout, Rows(layout, fill), zlib));
        EXPECT_TRUE(InflatesToRows(zlib, layout, fill));
        // The same picture, the same bytes.
        std::vector<unsigned char> again;
        ASSERT_TRUE(noise::utils::DeflatePngRows(layout, Rows(layout, fill), again));
        EXPECT_TRUE(again == zlib);
      }
    }
  }
}

TEST(PngEncoder, FileReadsBackThroughLibpng)
{
  char pattern[] = "/tmp/texmill_png_encoder_XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const struct
  {
    PngColour colour;
    png_uint_32 format;
    int channels;
  } cases[] = {{PngColour::Rgb, PNG_FORMAT_RGB, 3}, {PngColour::RgbAlpha, PNG_FORMAT_RGBA, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    PngLayout layout{123, 0, 8, c.colour};
    layout.height = 3 * noise::utils::PngRowsPerBand(layout) + 5;
    const std::string path = folder + "/p.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(noise::utils::WritePngFile(file, layout, Rows(layout, Fill::Random)));
    ASSERT_EQ(std::fclose(file), 0);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 123u);
    EXPECT_EQ(static_cast<int>(image.height), layout.height);
    EXPECT_EQ(PNG_IMAGE_SAMPLE_CHANNELS(image.format), static_cast<unsigned>(c.channels));
    image.format = c.format;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    for (int y = 0; y < layout.height; ++y) {
      const std::vector<unsigned char> row = Row(layout, Fill::Random, y);
      ASSERT_TRUE(std::equal(row.begin(), row.end(), pixels.begin() + static_cast<long>(y) * row.size()))
        << "row " << y;
    }
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

// Looked at once a row: a cancel ends the encoding within a row or two of
// the request, whichever band it comes in.
TEST(PngEncoder, StopsAtACancel)
{
  PngLayout layout{200, 0, 8, PngColour::Rgb};
  layout.height = 4 * noise::utils::PngRowsPerBand(layout);
  texmill_test::CancelAfterLooks never;
  std::vector<unsigned char> zlib;
  ASSERT_TRUE(noise::utils::DeflatePngRows(layout, Rows(layout, Fill::Smooth), zlib, &never));
  EXPECT_GE(never.Looks(), layout.height);
  for (long allowed : {0L, 5L, never.Looks() / 2}) {
    SCOPED_TRACE(allowed);
    texmill_test::CancelAfterLooks work(allowed);
    EXPECT_FALSE(noise::utils::DeflatePngRows(layout, Rows(layout, Fill::Smooth), zlib, &work));
    // The request found, each other thread looks at most once more.
    EXPECT_LE(work.Looks(), allowed + 1 + noise::utils::HardwareThreadCount());
  }
}

} // namespace
