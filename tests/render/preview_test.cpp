// The preview's pixels that a render makes on its own threads, against the
// toolkit's scaling of the same picture.

#include "render/preview.h"
#include "tests/support/cancel_after_looks.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace texmill;

namespace
{

PictureBuffer Pattern(int width, int height)
{
  PictureBuffer picture;
  picture.Reset(width, height);
  for (std::size_t i = 0; i < picture.GetPixelCount() * 3; ++i) {
    picture.rgb[i] = static_cast<unsigned char>(i * 37 % 251);
  }
  return picture;
}

/// Preview memory with a few bytes of padding after each row, filled with
/// a marker so that a write outside the pixels shows.
struct PreviewMemory
{
  PreviewMemory(int width, int height) : bytes(static_cast<std::size_t>(width * 4 + 8) * height, 0xAB)
  {
    pixels.data = bytes.data();
    pixels.width = width;
    pixels.height = height;
    pixels.stride = width * 4 + 8;
  }
  std::uint32_t At(int x, int y) const
  {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, &bytes[static_cast<std::size_t>(y) * pixels.stride + x * 4], 4);
    return pixel;
  }
  std::vector<unsigned char> bytes;
  PreviewPixels pixels;
};

} // namespace

TEST(PreviewPixels, EachZoomShowsWhatTheToolkitsScalingShows)
{
  struct Size
  {
    int width, height;
  };
  for (const Size size : {Size{64, 48}, Size{33, 17}, Size{7, 5}}) {
    const PictureBuffer picture = Pattern(size.width, size.height);
    wxImage image(size.width, size.height, false);
    std::memcpy(image.GetData(), picture.rgb, picture.GetPixelCount() * 3);
    for (const float zoom : {0.25f, 0.5f, 1.0f, 2.0f}) {
      const PreviewSize scaled = ScaledPreviewSize(size.width, size.height, zoom);
      if (scaled.width == 0 || scaled.height == 0) {
        continue;
      }
      const wxImage expected = image.Scale(scaled.width, scaled.height, wxIMAGE_QUALITY_NORMAL);
      for (const int threads : {1, 3}) {
        PreviewMemory preview(scaled.width, scaled.height);
        ASSERT_TRUE(FillPreviewPixels(picture, preview.pixels, threads));
        EXPECT_TRUE(preview.pixels.filled);
        int mismatches = 0;
        for (int y = 0; y < scaled.height; ++y) {
          for (int x = 0; x < scaled.width; ++x) {
            const std::uint32_t want = (static_cast<std::uint32_t>(expected.GetRed(x, y)) << 16) |
                                       (static_cast<std::uint32_t>(expected.GetGreen(x, y)) << 8) |
                                       expected.GetBlue(x, y);
            mismatches += preview.At(x, y) != want;
          }
          // The row's padding is left alone.
          for (int b = scaled.width * 4; b < preview.pixels.stride; ++b) {
            mismatches += preview.bytes[static_cast<std::size_t>(y) * preview.pixels.stride + b] != 0xAB;
          }
        }
        EXPECT_EQ(mismatches, 0) << size.width << "x" << size.height << " at " << zoom << " on " << threads;
      }
    }
  }
}

TEST(PreviewPixels, APictureNotFullyOpaqueOrNoMemoryLeavesThePreviewUnfilled)
{
  PictureBuffer picture = Pattern(8, 8);
  picture.alpha[63] = 254;
  PreviewMemory preview(8, 8);
  EXPECT_FALSE(FillPreviewPixels(picture, preview.pixels));
  EXPECT_FALSE(preview.pixels.filled);
  EXPECT_EQ(preview.At(0, 0), 0xABABABABu);

  picture.alpha[63] = 255;
  PreviewPixels none;
  EXPECT_FALSE(FillPreviewPixels(picture, none));
  EXPECT_FALSE(none.filled);
}

// The fill looks at the cancel request for each row of the preview and
// every few rows of the picture's alpha; a cancelled one stops there and
// leaves the preview unfilled.
TEST(PreviewPixels, ACancelledFillStopsAtOnceAndLeavesThePreviewUnfilled)
{
  PictureBuffer picture = Pattern(50, 600);
  for (int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    PreviewMemory plain(25, 300);
    ASSERT_TRUE(FillPreviewPixels(picture, plain.pixels, threads));
    PreviewMemory watched(25, 300);
    texmill_test::CancelAfterLooks never;
    ASSERT_TRUE(FillPreviewPixels(picture, watched.pixels, threads, &never));
    EXPECT_TRUE(watched.bytes == plain.bytes);
    // The alpha in bands of 64 rows, then every preview row.
    EXPECT_GE(never.Looks(), 600 / 64 + 300);

    for (long allowed : {0L, 4L, 100L}) {
      SCOPED_TRACE("cancelled after " + std::to_string(allowed) + " looks");
      PreviewMemory memory(25, 300);
      texmill_test::CancelAfterLooks work(allowed);
      EXPECT_FALSE(FillPreviewPixels(picture, memory.pixels, threads, &work));
      EXPECT_FALSE(memory.pixels.filled);
      // Each band of rows stops at its first look that finds the request.
      EXPECT_LE(work.Looks(), allowed + threads);
    }
  }
}
