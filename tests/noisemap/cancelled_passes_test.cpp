// Every pass over a map looks at the cancel request as it goes, row by row
// or span by span, and a cancelled one stops at once and says so.

#include "noisemap_test_support.h"
#include "tests/support/cancel_after_looks.h"

#include <libnoise/module/const.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using noise::utils::NoiseMap;
using noise::utils::WorkControl;
using texmill_test::CancelAfterLooks;
using texmill_test::FillMap;

namespace
{

typedef std::vector<char> Bytes;

Bytes ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Rises and falls across and down, without NaN: every writer and renderer
/// has work in every row.
void FillWaves(NoiseMap& map, int width, int height)
{
  std::vector<float> values(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      values[static_cast<std::size_t>(y) * width + x] = static_cast<float>(std::sin(x * 0.05) * std::cos(y * 0.07));
    }
  }
  FillMap(map, width, height, values);
}

struct Writer
{
  const char* name;
  std::function<void(const NoiseMap&, const std::string&, const WorkControl*)> write;
};

const std::vector<Writer>& Writers()
{
  static const std::vector<Writer> writers = {
    {"terrain",
     [](const NoiseMap& map, const std::string& file, const WorkControl* work) {
       noise::utils::TerrainWriter writer;
       writer.SetSource(map);
       writer.SetFileName(file);
       writer.Write(work);
     }},
    {"raw",
     [](const NoiseMap& map, const std::string& file, const WorkControl* work) {
       noise::utils::WriteRawHeightField(map, file, map.GetWidth(), map.GetHeight(), work);
     }},
    {"16-bit PNG",
     [](const NoiseMap& map, const std::string& file, const WorkControl* work) {
       noise::utils::WriteHeightMapPng16(map, file, noise::utils::HeightRange{-1.0, 1.0}, work);
     }},
    {"R16",
     [](const NoiseMap& map, const std::string& file, const WorkControl* work) {
       noise::utils::WriteHeightMapR16(map, file, noise::utils::HeightRange{-1.0, 1.0}, work);
     }},
    {"float TIFF",
     [](const NoiseMap& map, const std::string& file, const WorkControl* work) {
       noise::utils::WriteHeightMapFloatTiff(map, file, work);
     }},
    {"EXR",
     [](const NoiseMap& map, const std::string& file, const WorkControl* work) {
       noise::utils::WriteHeightMapFloatExr(map, file, work);
     }},
  };
  return writers;
}

class CancelledWriters : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/texmill_cancel_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    FillWaves(map, kWidth, kHeight);
  }
  void TearDown() override
  {
    if (!m_dir.empty()) {
      std::filesystem::remove_all(m_dir);
    }
  }

  std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

  static constexpr int kWidth = 300;
  static constexpr int kHeight = 200;
  NoiseMap map;
  std::string m_dir;
};

TEST_F(CancelledWriters, AWriterLooksBeforeEveryRowAndWritesTheSameFileWhenNotCancelled)
{
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    writer.write(map, PathOf("plain"), nullptr);
    CancelAfterLooks never;
    writer.write(map, PathOf("watched"), &never);
    EXPECT_GE(never.Looks(), kHeight);
    EXPECT_TRUE(ReadAll(PathOf("watched")) == ReadAll(PathOf("plain")));
  }
}

TEST_F(CancelledWriters, ACancelledWriterThrowsAtItsNextRowAndTheFileIsNotComplete)
{
  for (const Writer& writer : Writers()) {
    writer.write(map, PathOf("whole"), nullptr);
    const std::size_t whole = ReadAll(PathOf("whole")).size();
    for (long allowed : {0L, 5L, static_cast<long>(kHeight) / 2}) {
      SCOPED_TRACE(std::string(writer.name) + ", cancelled after " + std::to_string(allowed) + " looks");
      const std::string file = PathOf("cancelled" + std::to_string(allowed));
      CancelAfterLooks work(allowed);
      EXPECT_THROW(writer.write(map, file, &work), noise::utils::ExceptionCancelled);
      // No further row once the request was seen.
      EXPECT_EQ(work.Looks(), allowed + 1);
      if (allowed == 0) {
        EXPECT_FALSE(std::filesystem::exists(file)) << "a writer cancelled before it starts opens no file";
      } else {
        EXPECT_LT(ReadAll(file).size(), whole);
      }
    }
  }
}

TEST(CancelledPasses, TheStatisticsLookEveryFewRowsAndStopAtTheFirstLookThatFindsACancel)
{
  NoiseMap map;
  FillWaves(map, 40, 1000);
  const noise::utils::MapArea area = noise::utils::MapArea::Whole(map);
  CancelAfterLooks never;
  const noise::utils::MapStatistics whole = noise::utils::ComputeMapStatistics(map, area, never);
  // Two sweeps, each looking at least every 64 rows.
  EXPECT_GE(never.Looks(), 2 * (1000 / 64));

  CancelAfterLooks work(3);
  const noise::utils::MapStatistics part = noise::utils::ComputeMapStatistics(map, area, work);
  EXPECT_LT(part.cells, whole.cells);
  // The first sweep's loop and the second's each look once more, and stop.
  EXPECT_LE(work.Looks(), 3 + 2);
}

TEST(CancelledPasses, TheRenderersAndTheBuilderLookEverySpanAndStopWithinASpanPerWorker)
{
  const int width = 2500; // three spans a row
  const int height = 40;
  NoiseMap map;
  FillWaves(map, width, height);
  noise::module::Const constant;
  constant.SetConstValue(0.25);

  struct Pass
  {
    const char* name;
    std::function<bool(WorkControl&, int threads)> run;
  };
  noise::utils::ColorImage image;
  NoiseMap built;
  std::vector<const noise::module::Module*> sources(8, &constant);
  const std::vector<Pass> passes = {
    {"texture",
     [&](WorkControl& work, int threads) {
       noise::utils::TextureRenderer renderer;
       renderer.ClearColorPoints();
       renderer.AddColorPoint(-1.0, noise::utils::Color(0, 0, 0, 255));
       renderer.AddColorPoint(1.0, noise::utils::Color(255, 255, 255, 255));
       renderer.SetSource(map);
       renderer.SetTarget(image);
       return renderer.Render(work, threads);
     }},
    {"normal map",
     [&](WorkControl& work, int threads) {
       image.Resize(width, height);
       noise::utils::NormalMapRenderer renderer;
       renderer.SetSource(map);
       renderer.SetTarget(image);
       noise::utils::RgbPicture none;
       return renderer.Render(work, threads, none);
     }},
    {"map build",
     [&](WorkControl& work, int threads) {
       noise::utils::NoiseMapBuilderPlane builder;
       builder.SetArea(-1.0, 1.0, -1.0, 1.0);
       builder.SetTargetSize(width, height);
       builder.SetTarget(built);
       return builder.BuildMap(noise::utils::NoiseMapBuilder::Sources(sources.begin(), sources.begin() + threads),
                               work);
     }},
  };
  const long spans = 3L * height;
  for (const Pass& pass : passes) {
    for (int threads : {1, 2, 5}) {
      SCOPED_TRACE(std::string(pass.name) + " on " + std::to_string(threads) + " threads");
      CancelAfterLooks never;
      EXPECT_TRUE(pass.run(never, threads));
      EXPECT_GE(never.Looks(), spans);

      CancelAfterLooks work(10);
      EXPECT_FALSE(pass.run(work, threads));
      // Each worker finishes the span it is on, looks once more and stops.
      EXPECT_LE(work.GetDone(), 10 * 1024);
      EXPECT_LE(work.Looks(), 10 + threads);
    }
  }
}

} // namespace
