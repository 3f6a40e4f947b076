// The picture writers, read back by the toolkit's own image readers (and
// libtiff's, for what the toolkit does not show).

#include "render/picture_files.h"
#include "tests/support/cancel_after_looks.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace texmill;

namespace
{

// A picture whose every pixel differs from its neighbours, with a band of
// transparent and half-transparent pixels.
PictureBuffer Pattern(int width, int height, int colourSteps)
{
  PictureBuffer picture;
  picture.Reset(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * width + x;
      picture.rgb[at * 3] = static_cast<unsigned char>((x * 37 + y * 11) % colourSteps * (255 / colourSteps));
      picture.rgb[at * 3 + 1] = static_cast<unsigned char>((x * 5 + y * 53) % colourSteps * (255 / colourSteps));
      picture.rgb[at * 3 + 2] = static_cast<unsigned char>((x + y) % colourSteps * (255 / colourSteps));
      picture.alpha[at] = y == 1 ? static_cast<unsigned char>(x * 40 % 256) : 255;
    }
  }
  return picture;
}

class PictureFiles : public ::testing::Test
{
public:
  static void SetUpTestSuite()
  {
    wxInitAllImageHandlers();
    // The BMP reader comes with the toolkit's start-up, which this program
    // does not go through.
    if (wxImage::FindHandler(wxBITMAP_TYPE_BMP) == nullptr) {
      wxImage::AddHandler(new wxBMPHandler);
    }
  }

  PictureFiles()
  {
    char pattern[] = "/tmp/texmill_pictures_XXXXXX";
    folder = ::mkdtemp(pattern);
  }
  ~PictureFiles() override { std::system(("rm -rf '" + folder + "'").c_str()); }

  wxImage WriteAndRead(const PictureBuffer& picture, PictureType type, const char* name)
  {
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(WritePictureFile(path, type, picture));
    wxLogNull quiet;
    wxImage image;
    EXPECT_TRUE(image.LoadFile(path)) << name;
    return image;
  }

  std::string folder;
};

TEST_F(PictureFiles, PngTiffAndBmpReadBackExactly)
{
  const PictureBuffer picture = Pattern(13, 7, 200);
  const struct
  {
    PictureType type;
    const char* name;
    bool alpha;
  } cases[] = {{PictureType::Png, "a.png", true}, {PictureType::Tif, "a.tif", true}, {PictureType::Bmp, "a.bmp", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wxImage image = WriteAndRead(picture, c.type, c.name);
    ASSERT_EQ(image.GetWidth(), 13);
    ASSERT_EQ(image.GetHeight(), 7);
    EXPECT_EQ(image.HasAlpha(), c.alpha);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 13; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * 13 + x;
        if (c.alpha) {
          ASSERT_EQ(image.GetAlpha(x, y), picture.alpha[at]) << x << "," << y;
        }
        // The toolkit's TIFF reader multiplies the colours by the alpha.
        if (c.type == PictureType::Tif && picture.alpha[at] != 255) {
          continue;
        }
        ASSERT_EQ(image.GetRed(x, y), picture.rgb[at * 3]) << x << "," << y;
        ASSERT_EQ(image.GetGreen(x, y), picture.rgb[at * 3 + 1]) << x << "," << y;
        ASSERT_EQ(image.GetBlue(x, y), picture.rgb[at * 3 + 2]) << x << "," << y;
        if (c.alpha) {
          ASSERT_EQ(image.GetAlpha(x, y), picture.alpha[at]) << x << "," << y;
        }
      }
    }
  }
}

// An opaque picture's PNG holds no alpha channel (a quarter of the bytes
// fewer); one transparent pixel brings it back. The colours are the same.
TEST_F(PictureFiles, PngKeepsAlphaOnlyWhenAPixelNeedsIt)
{
  for (bool transparentPixel : {false, true}) {
    SCOPED_TRACE(transparentPixel ? "one transparent pixel" : "opaque");
    PictureBuffer picture = Pattern(300, 40, 200);
    std::fill(picture.alpha, picture.alpha + picture.GetPixelCount(), 255);
    if (transparentPixel) {
      picture.alpha[picture.GetPixelCount() - 1] = 254;
    }
    const wxImage image = WriteAndRead(picture, PictureType::Png, "o.png");
    ASSERT_EQ(image.GetWidth(), 300);
    ASSERT_EQ(image.GetHeight(), 40);
    EXPECT_EQ(image.HasAlpha(), transparentPixel);
    EXPECT_TRUE(std::equal(picture.rgb, picture.rgb + picture.GetPixelCount() * 3, image.GetData()));
    if (transparentPixel) {
      EXPECT_TRUE(std::equal(picture.alpha, picture.alpha + picture.GetPixelCount(), image.GetAlpha()));
    }
  }
}

// TIFF pictures are Deflate-compressed RGBA with unassociated alpha, read
// back whole by libtiff, and far smaller than their raw samples when the
// picture is smooth.
TEST_F(PictureFiles, TiffIsDeflateCompressedAndReadsBackWhole)
{
  PictureBuffer picture;
  picture.Reset(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * 300 + x;
      picture.rgb[at * 3] = static_cast<unsigned char>(x);
      picture.rgb[at * 3 + 1] = static_cast<unsigned char>(y);
      picture.rgb[at * 3 + 2] = 77;
      picture.alpha[at] = static_cast<unsigned char>(255 - y);
    }
  }
  const std::string path = folder + "/smooth.tif";
  ASSERT_TRUE(WritePictureFile(path, PictureType::Tif, picture));
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_LT(info.st_size, 300 * 200 * 4 / 10);

  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint16_t compression = 0;
  std::uint16_t samples = 0;
  std::uint16_t extraCount = 0;
  std::uint16_t* extra = nullptr;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  EXPECT_EQ(compression, COMPRESSION_ADOBE_DEFLATE);
  EXPECT_EQ(samples, 4);
  ASSERT_EQ(extraCount, 1);
  EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
  std::vector<unsigned char> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  ASSERT_EQ(row.size(), 300u * 4u);
  bool same = true;
  for (int y = 0; y < 200 && same; ++y) {
    ASSERT_EQ(TIFFReadScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    for (int x = 0; x < 300; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * 300 + x;
      same = same && row[x * 4] == picture.rgb[at * 3] && row[x * 4 + 1] == picture.rgb[at * 3 + 1] &&
             row[x * 4 + 2] == picture.rgb[at * 3 + 2] && row[x * 4 + 3] == picture.alpha[at];
    }
  }
  TIFFClose(tiff);
  EXPECT_TRUE(same);
}

TEST_F(PictureFiles, JpegReadsBackCloseWithoutAlpha)
{
  PictureBuffer picture;
  picture.Reset(32, 16);
  for (std::size_t i = 0; i < picture.GetPixelCount() * 3; i += 3) {
    picture.rgb[i] = 200;
    picture.rgb[i + 1] = 100;
    picture.rgb[i + 2] = 50;
  }
  const wxImage image = WriteAndRead(picture, PictureType::Jpeg, "a.jpg");
  ASSERT_EQ(image.GetWidth(), 32);
  EXPECT_FALSE(image.HasAlpha());
  EXPECT_NEAR(image.GetRed(5, 5), 200, 3);
  EXPECT_NEAR(image.GetGreen(5, 5), 100, 3);
  EXPECT_NEAR(image.GetBlue(5, 5), 50, 3);
}

TEST_F(PictureFiles, GifKeepsEveryColourWhenTheyFitAndMasksTransparentPixels)
{
  // 6 steps a channel: at most 216 colours.
  const PictureBuffer picture = Pattern(40, 30, 6);
  const wxImage image = WriteAndRead(picture, PictureType::Gif, "a.gif");
  ASSERT_EQ(image.GetWidth(), 40);
  ASSERT_EQ(image.GetHeight(), 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * 40 + x;
      const bool transparent = picture.alpha[at] < 128;
      ASSERT_EQ(image.IsTransparent(x, y), transparent) << x << "," << y;
      if (!transparent) {
        ASSERT_EQ(image.GetRed(x, y), picture.rgb[at * 3]) << x << "," << y;
        ASSERT_EQ(image.GetGreen(x, y), picture.rgb[at * 3 + 1]) << x << "," << y;
        ASSERT_EQ(image.GetBlue(x, y), picture.rgb[at * 3 + 2]) << x << "," << y;
      }
    }
  }
}

TEST_F(PictureFiles, GifOfManyColoursIsQuantisedToAPaletteCloseToThePicture)
{
  // A smooth picture of thousands of colours, large enough that the code
  // table fills and starts afresh several times.
  PictureBuffer picture;
  picture.Reset(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * 300 + x;
      picture.rgb[at * 3] = static_cast<unsigned char>(x * 255 / 299);
      picture.rgb[at * 3 + 1] = static_cast<unsigned char>(y * 255 / 199);
      picture.rgb[at * 3 + 2] = static_cast<unsigned char>((x + y) * 255 / 498);
    }
  }
  const GifImage gif = MakeGifImage(picture);
  EXPECT_EQ(gif.palette.size(), 256u * 3u);
  EXPECT_EQ(gif.transparentIndex, -1);

  const wxImage image = WriteAndRead(picture, PictureType::Gif, "b.gif");
  ASSERT_EQ(image.GetWidth(), 300);
  double error = 0.0;
  int worst = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * 300 + x;
      const int d = std::abs(image.GetRed(x, y) - picture.rgb[at * 3]) +
                    std::abs(image.GetGreen(x, y) - picture.rgb[at * 3 + 1]) +
                    std::abs(image.GetBlue(x, y) - picture.rgb[at * 3 + 2]);
      error += d;
      worst = std::max(worst, d);
    }
  }
  EXPECT_LT(error / (300 * 200), 18.0);
  EXPECT_LT(worst, 90);
}

} // namespace

namespace
{

std::string Contents(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Each writer looks at the cancel request at least once a row (the GIF's
// pixel loops every 64K pixels), writes the same file when it never comes,
// and when it comes stops at once: false, the file that was there kept,
// nothing left beside it.
TEST_F(PictureFiles, EveryFormatLooksAtTheCancelAsItGoesAndACancelledWriteKeepsTheOldFile)
{
  // Over 64K pixels, so that the GIF's pixel loops look several times; few
  // enough colours for its palette, which keeps the test quick.
  const PictureBuffer picture = Pattern(300, 400, 6);
  const struct
  {
    PictureType type;
    const char* name;
    long looks; ///< at least, when never cancelled
  } cases[] = {{PictureType::Png, "c.png", 400}, {PictureType::Jpeg, "c.jpg", 400}, {PictureType::Bmp, "c.bmp", 400},
               {PictureType::Tif, "c.tif", 400}, {PictureType::Gif, "c.gif", 3 * (300 * 400 / 65536)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plainPath = folder + "/plain-" + c.name;
    ASSERT_TRUE(WritePictureFile(plainPath, c.type, picture));
    const std::string path = folder + "/" + c.name;
    texmill_test::CancelAfterLooks never;
    ASSERT_TRUE(WritePictureFile(path, c.type, picture, &never));
    EXPECT_GE(never.Looks(), c.looks);
    EXPECT_EQ(Contents(path), Contents(plainPath));

    for (long allowed : {0L, 3L, never.Looks() / 2}) {
      SCOPED_TRACE("cancelled after " + std::to_string(allowed) + " looks");
      std::ofstream(path, std::ios::binary | std::ios::trunc) << "old";
      texmill_test::CancelAfterLooks work(allowed);
      EXPECT_FALSE(WritePictureFile(path, c.type, picture, &work));
      // At most one more look after the one that found the request.
      EXPECT_LE(work.Looks(), allowed + 2);
      EXPECT_EQ(Contents(path), "old");
      std::size_t files = 0;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files += entry.path().filename().string().find(c.name) != std::string::npos ? 1 : 0;
      }
      EXPECT_EQ(files, 2u) << "the file and the one written plainly, no temporary";
    }
  }
}
