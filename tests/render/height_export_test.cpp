// The height maps as the render writes them: the fixed range's text, and the status texts that say what a file holds.

#include "render/height_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace texmill;
using noise::utils::HeightRange;
using noise::utils::NoiseMap;

// The global namespace is where argument-dependent lookup searches for a wxString argument, so
// googletest finds this overload there and prints a failed comparison as quoted text.
inline void PrintTo(const wxString& s, std::ostream* os)
{
  *os << '"' << s.utf8_str().data() << '"';
}

namespace
{

TEST(HeightExportTest, FixedRangeIsTwoFiniteNumbersInOrder)
{
  // Two numbers must read, be finite and rise strictly, so 1,1 and 2,1 are refused. A semicolon
  // between the numbers frees the comma to be the decimal sign: -1,5;2,5 gives -1.5 and 2.5.
  const struct
  {
    const char* text;
    bool ok;
    double low, high;
  } cases[] = {
      {"-1,1", true, -1.0, 1.0},      {"-1.5,2.5", true, -1.5, 2.5}, {"-1,5;2,5", true, -1.5, 2.5},
      {" 0 , 100 ", true, 0.0, 100.0}, {"-1.5;2", true, -1.5, 2.0},  {"1,1", false, 0, 0},
      {"2,1", false, 0, 0},           {"abc,1", false, 0, 0},        {"1", false, 0, 0},
      {"1,2,3", false, 0, 0},         {"nan,1", false, 0, 0},        {"-inf,1", false, 0, 0},
      {"", false, 0, 0},              {",", false, 0, 0},            {"1;2;3", false, 0, 0},
  };
  for (const auto& c : cases) {
    // No accepted row yields 7 and 8, so a range the parser did not touch can be told from one it
    // filled.
    HeightRange range{7.0, 8.0};
    EXPECT_EQ(ParseHeightRange(c.text, range), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(range.low, c.low) << c.text;
      EXPECT_EQ(range.high, c.high) << c.text;
    } else {
      EXPECT_EQ(range.low, 7.0) << c.text << ": a refused text leaves the range alone";
    }
  }
}

// Writes real files into a temporary directory made for each test, so both the returned text and
// the stored bytes can be checked.
class HeightMapTexts : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/texmill_heightexport_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string PathOf(const char* name) const { return m_dir + "/" + name; }

  static void Fill(NoiseMap& map, std::vector<float> values)
  {
    map.Resize(static_cast<int>(values.size()), 1);
    for (std::size_t x = 0; x < values.size(); ++x) {
      map.SetValue(static_cast<int>(x), 0, values[x]);
    }
  }

  // Reads the whole file, then cuts it to count bytes. A shorter file comes back in full, so a
  // generous count also checks the file's length.
  static std::vector<unsigned char> Head(const std::string& path, std::size_t count)
  {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
    bytes.resize(std::min(bytes.size(), count));
    return bytes;
  }

  wxString Write(const NoiseMap& map, HeightMapRequest request, const char* name)
  {
    return WriteHeightMap(map, noise::utils::ComputeMapStatistics(map), request, PathOf(name));
  }

  std::string m_dir;
};

TEST_F(HeightMapTexts, SixteenBitFormsSayWhatTheyStored)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  NoiseMap map;
  Fill(map, {-0.93f, 0.2f, 1.04f});
  HeightMapRequest png;
  EXPECT_EQ(Write(map, png, "h.png"), " Heights -0.93 to 1.04 stored as 0 to 65535.");
  EXPECT_EQ(Head(PathOf("h.png"), 8), (std::vector<unsigned char>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));

  HeightMapRequest r16;
  r16.form = HeightMapForm::R16;
  // The two finite heights are equal and the NaN is counted apart, so the map still reads as flat.
  // Three cells of two bytes give the six zero bytes compared below.
  Fill(map, {0.5f, nan, 0.5f});
  EXPECT_EQ(Write(map, r16, "flat.r16"),
            " The map is flat at 0.5: every height stored as 0. 1 cells that are not a number were stored as 0.");
  EXPECT_EQ(Head(PathOf("flat.r16"), 100), std::vector<unsigned char>(6, 0));

  r16.fixedRange = true;
  r16.range = HeightRange{-1.0, 1.0};
  // -3, 2 and 5 lie outside -1 to 1, hence three clamped cells; the text names the fixed range,
  // not the map's own -3 to 5.
  Fill(map, {-3.0f, 0.0f, 2.0f, 5.0f});
  EXPECT_EQ(Write(map, r16, "fixed.r16"),
            " Heights -1 to 1 stored as 0 to 65535. 3 cells outside that range were clamped.");

  Fill(map, {nan, nan});
  EXPECT_EQ(Write(map, png, "none.png"),
            " The map holds no finite height: every height stored as 0. 2 cells that are not a number were stored as 0.");
}

TEST_F(HeightMapTexts, FloatTiffSaysTheRangeItKeeps)
{
  NoiseMap map;
  // Infinity is counted as not finite and does not widen the stated range.
  Fill(map, {-0.93f, 1.04f, std::numeric_limits<float>::infinity()});
  HeightMapRequest tiff;
  tiff.form = HeightMapForm::FloatTiff;
  EXPECT_EQ(Write(map, tiff, "h.tif"), " Heights -0.93 to 1.04 stored as 32-bit floats. 1 cells are not finite numbers.");
  EXPECT_EQ(Head(PathOf("h.tif"), 4), (std::vector<unsigned char>{'I', 'I', 42, 0}));
  Fill(map, {2.0f, 2.0f});
  EXPECT_EQ(Write(map, tiff, "flat.tif"), " The map is flat at 2, stored as 32-bit floats.");
}

TEST(HeightFieldTextsTest, TerrainAndRawFilesSayTheirHeights)
{
  // A step is about 0.498 metres at this spacing, so -2 steps are -0.996, which two decimals round
  // to -1.
  noise::utils::WrittenSamples few;
  few.lowest = -2;
  few.highest = 2;
  few.levels = 5;
  EXPECT_EQ(DescribeTerrainFile("/home/u/terrain.ter", few, 240.0f),
            " Wrote terrain.ter: heights -1 to 1 (use a ScaleBias module or a 16-bit export for more levels).");
  noise::utils::WrittenSamples many;
  many.lowest = -1000;
  many.highest = 1200;
  many.levels = 2000;
  // 136 / 65536 * 240 metres a step.
  EXPECT_EQ(DescribeTerrainFile("t.ter", many, 240.0f), " Wrote t.ter: heights -498.05 to 597.66.");

  few.lowest = -1;
  few.highest = 0;
  few.levels = 2;
  EXPECT_EQ(DescribeRawFile("dir/out.raw", few),
            " Wrote out.raw: heights -1 to 0 (use a ScaleBias module or a 16-bit export for more levels).");
  EXPECT_EQ(DescribeRawFile("out.raw", many), " Wrote out.raw: heights -1000 to 1200.");
  // Sixteen levels no longer draw the advice that two and five do.
  many.levels = 16;
  EXPECT_EQ(DescribeRawFile("out.raw", many), " Wrote out.raw: heights -1000 to 1200.");
}

} // namespace
