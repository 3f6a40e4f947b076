// The 16-bit and float height maps, read back with libpng, libtiff and
// OpenEXR, and
// the mapping of values onto 16 bits at the edges of its range.

#include "noisemap_test_support.h"
#include "tests/support/exr_reader.h"
#include "tests/support/height_map_readers.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using noise::utils::HeightRange;
using noise::utils::HeightScale;
using noise::utils::HeightWriteReport;
using noise::utils::NoiseMap;
using texmill_test::FillMap;
using texmill_test::PngRead;
using texmill_test::ReadPng;
using texmill_test::ReadTiff;
using texmill_test::TiffRead;

namespace
{

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The mapping as stated, computed the long way: the value's place in the
// range as a fraction of 65535 steps, rounded half up, clamped.
std::uint16_t ExpectedHeight(float v, double low, double high)
{
  if (std::isnan(v) || low == high) {
    return 0;
  }
  const long double steps = (static_cast<long double>(v) - low) / (static_cast<long double>(high) - low) * 65535.0L;
  if (steps <= 0.0L) {
    return 0;
  }
  if (steps >= 65535.0L) {
    return 65535;
  }
  return static_cast<std::uint16_t>(std::floor(steps + 0.5L));
}

std::uint32_t Bits(float v)
{
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

class HeightMapWriter : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/texmill_heightmap_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override
  {
    if (!m_dir.empty()) {
      std::filesystem::remove_all(m_dir);
    }
  }

  std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

  static std::vector<unsigned char> ReadAll(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  /// A 5 x 3 map (stride 8, the padding filled with rubbish) holding a
  /// spread of values, both ends of the range -2..3 among them.
  static void FillSample(NoiseMap& map)
  {
    FillMap(map, 5, 3,
            {-2.0f, 3.0f, 0.0f, 0.5f, -1.25f,     //
             2.999f, -1.999f, 1.0f, 0.123f, 2.5f, //
             -0.5f, 1.5f, 0.25f, -1.0f, 2.0f});
    for (int y = 0; y < 3; ++y) {
      for (int x = 5; x < map.GetStride(); ++x) {
        map.Row(y)[x] = 1e9f;
      }
    }
  }

  std::string m_dir;
};

// ----------------------------------------------------------- the mapping

TEST(HeightScaleTest, MapsTheRangeOntoSixteenBitsAndClampsOutside)
{
  const struct
  {
    double low, high;
    float value;
    std::uint16_t expected;
  } cases[] = {
      {-1.0, 1.0, -1.0f, 0},           {-1.0, 1.0, 1.0f, 65535},      {-1.0, 1.0, 0.0f, 32768},
      {-1.0, 1.0, -1.5f, 0},           {-1.0, 1.0, 7.0f, 65535},      {-1.0, 1.0, kNaN, 0},
      {-1.0, 1.0, kInf, 65535},        {-1.0, 1.0, -kInf, 0},         {0.0, 65535.0, 1.0f, 1},
      {0.0, 65535.0, 0.49f, 0},        {0.0, 65535.0, 0.5f, 1},       {0.0, 65535.0, 65534.5f, 65535},
      {0.0, 65535.0, 65534.4f, 65534}, {-0.93, 1.04, -0.93f, 0},      {-0.93, 1.04, 1.04f, 65535},
      {0.5, 0.5, 0.5f, 0},             {0.5, 0.5, 9.0f, 0},           {0.5, 0.5, kInf, 0},
      {-1e30, 1e30, 1e30f, 65535},     {-1e30, 1e30, -1e30f, 0},
  };
  for (const auto& c : cases) {
    const HeightScale scale(HeightRange{c.low, c.high});
    EXPECT_EQ(scale(c.value), c.expected) << c.value << " in " << c.low << ".." << c.high;
  }
}

TEST(HeightScaleTest, RefusesABackwardOrInfiniteRange)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const HeightRange bad[] = {{1.0, -1.0}, {nan, 1.0}, {0.0, nan}, {-inf, 1.0}, {0.0, inf}};
  for (const HeightRange& r : bad) {
    EXPECT_THROW(HeightScale{r}, noise::ExceptionInvalidParam) << r.low << ".." << r.high;
  }
}

// ---------------------------------------------------------------- PNG

TEST_F(HeightMapWriter, Png16HoldsOneSixteenBitChannelOfTheMappedMap)
{
  NoiseMap map;
  FillSample(map);
  const HeightWriteReport report = noise::utils::WriteHeightMapPng16(map, PathOf("h.png"), HeightRange{-2.0, 3.0});
  EXPECT_EQ(report.below + report.above + report.notANumber, 0);

  const PngRead png = ReadPng(PathOf("h.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 5u);
  EXPECT_EQ(png.height, 3u);
  EXPECT_EQ(png.bitDepth, 16);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(png.channels, 1);
  ASSERT_EQ(png.samples.size(), 15u);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(png.samples[y * 5 + x], ExpectedHeight(map.GetValue(x, y), -2.0, 3.0)) << x << "," << y;
    }
  }
  // The ends of the range are the ends of the scale.
  EXPECT_EQ(png.samples[0], 0);
  EXPECT_EQ(png.samples[1], 65535);
}

TEST_F(HeightMapWriter, FixedRangeClampsAndCountsWhatFellOutside)
{
  NoiseMap map;
  FillMap(map, 6, 1, {-5.0f, -1.0f, 0.0f, 1.0f, 5.0f, kNaN});
  const HeightWriteReport report = noise::utils::WriteHeightMapPng16(map, PathOf("h.png"), HeightRange{-1.0, 1.0});
  EXPECT_EQ(report.below, 1);
  EXPECT_EQ(report.above, 1);
  EXPECT_EQ(report.notANumber, 1);
  const PngRead png = ReadPng(PathOf("h.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.samples, (std::vector<std::uint16_t>{0, 0, 32768, 65535, 65535, 0}));
}

// ---------------------------------------------------------------- R16

TEST_F(HeightMapWriter, R16IsLittleEndianSamplesRowByRowWithoutHeader)
{
  NoiseMap map;
  FillSample(map);
  noise::utils::WriteHeightMapR16(map, PathOf("h.r16"), HeightRange{-2.0, 3.0});
  const std::vector<unsigned char> bytes = ReadAll(PathOf("h.r16"));
  ASSERT_EQ(bytes.size(), 2u * 5 * 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const std::size_t at = 2 * (static_cast<std::size_t>(y) * 5 + x);
      const std::uint16_t expected = ExpectedHeight(map.GetValue(x, y), -2.0, 3.0);
      EXPECT_EQ(bytes[at], expected & 0xFF) << x << "," << y;
      EXPECT_EQ(bytes[at + 1], expected >> 8) << x << "," << y;
    }
  }

  // A flat map and NaN cells write zeros.
  FillMap(map, 3, 1, {0.25f, kNaN, 0.25f});
  const HeightWriteReport flat = noise::utils::WriteHeightMapR16(map, PathOf("flat.r16"), HeightRange{0.25, 0.25});
  EXPECT_EQ(ReadAll(PathOf("flat.r16")), std::vector<unsigned char>(6, 0));
  EXPECT_EQ(flat.notANumber, 1);
  EXPECT_EQ(flat.below + flat.above, 0);
}

// --------------------------------------------------------------- TIFF

TEST_F(HeightMapWriter, FloatTiffHoldsTheMapBitForBit)
{
  NoiseMap map;
  FillMap(map, 7, 2,
          {-0.93f, 1.04f, 0.0f, -0.0f, kNaN, kInf, -kInf, //
           1e-40f, 3.4e38f, -123456.789f, 0.1f, 1.0f / 3.0f, 42.0f, -1.0f});
  noise::utils::WriteHeightMapFloatTiff(map, PathOf("h.tif"));

  const TiffRead tiff = ReadTiff(PathOf("h.tif"));
  ASSERT_TRUE(tiff.ok);
  EXPECT_EQ(tiff.width, 7u);
  EXPECT_EQ(tiff.height, 2u);
  EXPECT_EQ(tiff.bitsPerSample, 32);
  EXPECT_EQ(tiff.samplesPerPixel, 1);
  EXPECT_EQ(tiff.sampleFormat, SAMPLEFORMAT_IEEEFP);
  EXPECT_EQ(tiff.photometric, PHOTOMETRIC_MINISBLACK);
  ASSERT_EQ(tiff.values.size(), 14u);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(Bits(tiff.values[y * 7 + x]), Bits(map.GetValue(x, y))) << x << "," << y;
    }
  }
}

// ---------------------------------------------------------------- EXR

TEST_F(HeightMapWriter, FloatExrHoldsOneFloatChannelOfTheMapBitForBit)
{
  // The odd values of a float, and a map tall enough for several of the
  // compression's blocks of 16 rows, its rows padded.
  NoiseMap special;
  FillMap(special, 7, 2,
          {-0.93f, 1.04f, 0.0f, -0.0f, kNaN, kInf, -kInf, //
           1e-40f, 3.4e38f, -123456.789f, 0.1f, 1.0f / 3.0f, 42.0f, -1.0f});
  NoiseMap tall;
  std::vector<float> values;
  for (int i = 0; i < 13 * 37; ++i) {
    values.push_back(std::sin(static_cast<float>(i) * 0.37f) * 1000.0f);
  }
  FillMap(tall, 13, 37, values);
  for (const NoiseMap* map : {&special, &tall}) {
    SCOPED_TRACE(map->GetWidth());
    noise::utils::WriteHeightMapFloatExr(*map, PathOf("h.exr"));
    const texmill_test::ExrRead exr = texmill_test::ReadExr(PathOf("h.exr"));
    ASSERT_TRUE(exr.ok);
    EXPECT_EQ(exr.width, map->GetWidth());
    EXPECT_EQ(exr.height, map->GetHeight());
    EXPECT_EQ(exr.channels, std::vector<std::string>{noise::utils::kExrHeightChannel});
    EXPECT_TRUE(exr.floats);
    for (int y = 0; y < map->GetHeight(); ++y) {
      for (int x = 0; x < map->GetWidth(); ++x) {
        EXPECT_EQ(Bits(exr.values[static_cast<std::size_t>(y * map->GetWidth() + x)]), Bits(map->GetValue(x, y)))
          << x << "," << y;
      }
    }
  }
}

// ------------------------------------------------------------- failures

TEST_F(HeightMapWriter, FailuresThrowAndBadInputTouchesNoFile)
{
  NoiseMap map;
  FillMap(map, 2, 2, 0.0f);
  NoiseMap empty;
  const HeightRange range{-1.0, 1.0};
  const HeightRange backward{1.0, -1.0};
  const std::string missing = PathOf("missing/dir/h");
  const std::string folder = PathOf("folder");
  std::filesystem::create_directory(folder);

  EXPECT_THROW(noise::utils::WriteHeightMapPng16(map, missing, range), noise::ExceptionUnknown);
  EXPECT_THROW(noise::utils::WriteHeightMapR16(map, missing, range), noise::ExceptionUnknown);
  EXPECT_THROW(noise::utils::WriteHeightMapFloatTiff(map, missing), noise::ExceptionUnknown);
  EXPECT_THROW(noise::utils::WriteHeightMapFloatExr(map, missing), noise::ExceptionUnknown);
  EXPECT_THROW(noise::utils::WriteHeightMapPng16(map, folder, range), noise::ExceptionUnknown);
  EXPECT_THROW(noise::utils::WriteHeightMapR16(map, folder, range), noise::ExceptionUnknown);
  EXPECT_THROW(noise::utils::WriteHeightMapFloatTiff(map, folder), noise::ExceptionUnknown);
  EXPECT_THROW(noise::utils::WriteHeightMapFloatExr(map, folder), noise::ExceptionUnknown);

  EXPECT_THROW(noise::utils::WriteHeightMapPng16(empty, PathOf("e.png"), range), noise::ExceptionInvalidParam);
  EXPECT_THROW(noise::utils::WriteHeightMapR16(empty, PathOf("e.r16"), range), noise::ExceptionInvalidParam);
  EXPECT_THROW(noise::utils::WriteHeightMapFloatTiff(empty, PathOf("e.tif")), noise::ExceptionInvalidParam);
  EXPECT_THROW(noise::utils::WriteHeightMapFloatExr(empty, PathOf("e.exr")), noise::ExceptionInvalidParam);
  EXPECT_THROW(noise::utils::WriteHeightMapPng16(map, PathOf("b.png"), backward), noise::ExceptionInvalidParam);
  EXPECT_THROW(noise::utils::WriteHeightMapR16(map, PathOf("b.r16"), backward), noise::ExceptionInvalidParam);
  for (const char* name : {"e.png", "e.r16", "e.tif", "e.exr", "b.png", "b.r16"}) {
    EXPECT_FALSE(std::filesystem::exists(PathOf(name))) << name;
  }

  if (access("/dev/full", W_OK) == 0) { // every write there fails
    EXPECT_THROW(noise::utils::WriteHeightMapPng16(map, "/dev/full", range), noise::ExceptionUnknown);
    EXPECT_THROW(noise::utils::WriteHeightMapR16(map, "/dev/full", range), noise::ExceptionUnknown);
    EXPECT_THROW(noise::utils::WriteHeightMapFloatExr(map, "/dev/full"), noise::ExceptionUnknown);
  }
}

} // namespace
