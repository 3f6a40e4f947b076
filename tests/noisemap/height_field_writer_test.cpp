#include "noisemap_test_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>

using noise::utils::NoiseMap;
using noise::utils::TerrainWriter;
using noise::utils::WriteRawHeightField;
using texmill_test::FillMap;

namespace
{

typedef std::vector<unsigned char> Bytes;

class HeightFieldWriter : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/texmill_noisemap_XXXXXX";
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

  static Bytes ReadAll(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  Bytes WriteTerrain(const NoiseMap& map, float spacing)
  {
    TerrainWriter writer;
    writer.SetSource(map);
    writer.SetFileName(PathOf("out.ter"));
    writer.SetSpacing(spacing);
    writer.Write();
    return ReadAll(PathOf("out.ter"));
  }

  std::string m_dir;
};

Bytes Text(const char* s)
{
  return Bytes(s, s + std::strlen(s));
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
  Bytes all;
  for (const Bytes& p : parts) {
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t count)
{
  if (from + count > b.size()) {
    return Bytes();
  }
  return Bytes(b.begin() + from, b.begin() + from + count);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------- terrain files

TEST_F(HeightFieldWriter, TerrainFileHasHeaderThenRowsOfLittleEndianElevations)
{
  NoiseMap map;
  FillMap(map, 4, 3, {0.3f, -0.3f, 1.0f, -1.0f, 2.5f, -2.5f, 100.0f, 0.0f, 0.49f, 0.5f, -0.01f, 16383.5f});
  const Bytes file = WriteTerrain(map, 240.0f);

  const Bytes scale = {0x00, 0x00, 0x70, 0x43};
  const Bytes expected = Concat({
      Text("TERRAGENTERRAIN "),
      Text("SIZE"), {2, 0, 0, 0},
      Text("XPTS"), {4, 0, 0, 0},
      Text("YPTS"), {3, 0, 0, 0},
      Text("SCAL"), scale, scale, scale,
      Text("ALTW"), {0x88, 0x00, 0x00, 0x00},
      {0x00, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0xFE, 0xFF},   // 0, -1, 2, -2
      {0x05, 0x00, 0xFB, 0xFF, 0xC8, 0x00, 0x00, 0x00},   // 5, -5, 200, 0
      {0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F},   // 0, 1, -1, 32767
  });
  EXPECT_EQ(file.size(), 88u);
  EXPECT_EQ(file, expected);
}

TEST_F(HeightFieldWriter, TerrainHeightScaleComesFromTheSpacing)
{
  const struct
  {
    float spacing;
    Bytes scale; // ALTW height scale, little-endian
  } cases[] = {
      {30.0f, {0x44, 0x04}},  // 1092
      {240.0f, {0x88, 0x00}}, // 136
      {2.0f, {0x00, 0x40}},   // 16384
      {-240.0f, {0x77, 0xFF}}, // -137
      {1.0f, {0x00, 0x80}},   // 32768 does not fit
      {1e-10f, {0x00, 0x80}}, // far out of range
      {0.0f, {0x00, 0x80}},   // infinite
      {kNaN, {0x00, 0x80}},
  };
  NoiseMap map;
  FillMap(map, 1, 1, 0.0f);
  for (const auto& c : cases) {
    const Bytes file = WriteTerrain(map, c.spacing);
    EXPECT_EQ(Slice(file, 60, 4), Concat({c.scale, {0, 0}})) << "spacing " << c.spacing;
  }
  TerrainWriter writer;
  EXPECT_EQ(writer.GetSpacing(), 30.0f);
  EXPECT_EQ(Slice(WriteTerrain(map, 30.0f), 44, 4), Bytes({0x00, 0x00, 0xF0, 0x41}));
}

TEST_F(HeightFieldWriter, TerrainElevationsOutOfRangeOrNaNBecomeTheMinimum)
{
  NoiseMap map;
  FillMap(map, 8, 1, {kNaN, kInf, -kInf, 1e10f, 16384.0f, -16384.0f, -16384.5f, -16383.5f});
  const Bytes file = WriteTerrain(map, 30.0f);
  EXPECT_EQ(Slice(file, 64, 16), Bytes({0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80,    //
                                        0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x01, 0x80})); // ... -32767
}

TEST_F(HeightFieldWriter, TerrainRowsSkipThePadding)
{
  NoiseMap oneCell;
  FillMap(oneCell, 1, 1, -1.0f);
  const Bytes small = WriteTerrain(oneCell, 30.0f);
  ASSERT_EQ(small.size(), 66u);
  EXPECT_EQ(Slice(small, 16, 24), Concat({Text("SIZE"), {0, 0, 0, 0}, Text("XPTS"), {1, 0, 0, 0}, Text("YPTS"),
                                          {1, 0, 0, 0}}));
  EXPECT_EQ(Slice(small, 64, 2), Bytes({0xFE, 0xFF}));

  NoiseMap map;
  FillMap(map, 5, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_EQ(map.GetStride(), 8);
  for (int y = 0; y < 2; ++y) {
    for (int x = 5; x < 8; ++x) {
      map.Row(y)[x] = 99.0f; // padding: must not be written
    }
  }
  const Bytes file = WriteTerrain(map, 30.0f);
  ASSERT_EQ(file.size(), 64u + 20u);
  EXPECT_EQ(Slice(file, 64, 20), Bytes({0, 0, 2, 0, 4, 0, 6, 0, 8, 0, 10, 0, 12, 0, 14, 0, 16, 0, 18, 0}));
}

TEST_F(HeightFieldWriter, TerrainWriterReportsFailures)
{
  TerrainWriter noSource;
  noSource.SetFileName(PathOf("none.ter"));
  EXPECT_THROW(noSource.Write(), noise::ExceptionInvalidParam);
  EXPECT_FALSE(std::filesystem::exists(PathOf("none.ter")));

  NoiseMap map;
  FillMap(map, 4, 3, 0.0f);
  TerrainWriter writer;
  writer.SetSource(map);
  writer.SetFileName(PathOf("missing/dir/out.ter"));
  EXPECT_THROW(writer.Write(), noise::ExceptionUnknown);

  if (access("/dev/full", W_OK) == 0) { // every write there fails
    writer.SetFileName("/dev/full");
    EXPECT_THROW(writer.Write(), noise::ExceptionUnknown);
  }
}

// ------------------------------------------------------------ raw files

TEST_F(HeightFieldWriter, RawFileHoldsBigEndianFloorsRowByRow)
{
  NoiseMap map;
  FillMap(map, 4, 2, {0.5f, -0.5f, 1.0f, 1e5f, 2.9f, -1.0f, 0.0f, -0.25f});
  WriteRawHeightField(map, PathOf("out.raw"), 4, 2);
  EXPECT_EQ(ReadAll(PathOf("out.raw")),
            Bytes({0x00, 0x00, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF}));

  FillMap(map, 6, 1, {kNaN, -kInf, 32767.9f, -32768.0f, 32768.0f, -300.5f});
  WriteRawHeightField(map, PathOf("out.raw"), 6, 1);
  EXPECT_EQ(ReadAll(PathOf("out.raw")),
            Bytes({0x80, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x80, 0x00, 0x80, 0x00, 0xFE, 0xD3}));
}

TEST_F(HeightFieldWriter, RawFileTakesItsSizeFromTheCaller)
{
  NoiseMap map;
  FillMap(map, 2, 2, {1, 2, 3, 4});
  map.SetBorderValue(-7.5f); // floor -8: 0xFFF8

  const struct
  {
    int width, height;
    Bytes expected;
  } cases[] = {
      {1, 1, {0x00, 0x01}},
      {3, 1, {0x00, 0x01, 0x00, 0x02, 0xFF, 0xF8}},
      {2, 3, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0xFF, 0xF8, 0xFF, 0xF8}},
      {0, 5, {}},
      {4, 0, {}},
  };
  for (const auto& c : cases) {
    WriteRawHeightField(map, PathOf("out.raw"), c.width, c.height);
    EXPECT_EQ(ReadAll(PathOf("out.raw")), c.expected) << c.width << "x" << c.height;
  }
}

TEST_F(HeightFieldWriter, RawWriterReportsFailures)
{
  NoiseMap map;
  FillMap(map, 2, 2, 0.0f);
  EXPECT_THROW(WriteRawHeightField(map, PathOf("missing/dir/out.raw"), 2, 2), noise::ExceptionUnknown);
  EXPECT_THROW(WriteRawHeightField(map, PathOf("neg.raw"), -1, 2), noise::ExceptionInvalidParam);
  EXPECT_THROW(WriteRawHeightField(map, PathOf("neg.raw"), 2, -1), noise::ExceptionInvalidParam);
  EXPECT_FALSE(std::filesystem::exists(PathOf("neg.raw")));
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_THROW(WriteRawHeightField(map, "/dev/full", 2, 2), noise::ExceptionUnknown);
  }
}

// ------------------------------------------------- what the writers report

TEST_F(HeightFieldWriter, WritersReportTheSamplesTheyStored)
{
  NoiseMap map;
  FillMap(map, 4, 2, {-1.0f, -0.6f, 0.2f, 0.99f, 1.0f, 0.0f, kNaN, 0.4f});
  TerrainWriter writer;
  writer.SetSource(map);
  writer.SetFileName(PathOf("out.ter"));
  writer.Write();
  // floor(2 v): -2, -2, 0, 1, 2, 0, -32768 (NaN), 0
  const noise::utils::WrittenSamples terrain = writer.GetWrittenSamples();
  EXPECT_EQ(terrain.lowest, -32768);
  EXPECT_EQ(terrain.highest, 2);
  EXPECT_EQ(terrain.levels, 5);

  map.SetValue(2, 1, 0.5f);
  // floor(v): -1, -1, 0, 0, 1, 0, 0, 0; the border (0) beyond the map
  const noise::utils::WrittenSamples raw = WriteRawHeightField(map, PathOf("out.raw"), 5, 2);
  EXPECT_EQ(raw.lowest, -1);
  EXPECT_EQ(raw.highest, 1);
  EXPECT_EQ(raw.levels, 3);

  const noise::utils::WrittenSamples none = WriteRawHeightField(map, PathOf("none.raw"), 0, 2);
  EXPECT_EQ(none.levels, 0);
}

} // namespace
