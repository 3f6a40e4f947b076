// The texture renderer's cells over white, which go through vector code
// several at a time, against the same cells blended cell by cell over a
// background image of that very white (transparent white, which is what
// "no background" means): every byte equal, for every gradient, light and
// map shape, and on every instruction set the processor has.

#include "noisemap_test_support.h"

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using noise::utils::Color;
using noise::utils::ColorImage;
using noise::utils::NoiseMap;
using noise::utils::NullProgress;
using noise::utils::TextureRenderer;
using noise::utils::WorkControl;

namespace
{

struct Gradient
{
  const char* name;
  std::vector<std::pair<double, Color>> points;
};

// Random points over -1.2..1.2 with random colours, some see-through.
Gradient RandomGradient(int count, std::mt19937& random)
{
  std::uniform_real_distribution<double> position(-1.2, 1.2);
  std::uniform_int_distribution<int> byte(0, 255);
  Gradient g{"random", {}};
  // A repeated position is drawn again rather than added, because a gradient throws on a
  // duplicate; the loop counts points kept, not draws.
  std::vector<double> used;
  while (static_cast<int>(g.points.size()) < count) {
    const double p = position(random);
    if (std::find(used.begin(), used.end(), p) != used.end()) {
      continue;
    }
    used.push_back(p);
    const int alpha = byte(random) < 128 ? 255 : byte(random);
    g.points.emplace_back(p, Color(byte(random), byte(random), byte(random), alpha));
  }
  return g;
}

struct Light
{
  const char* name;
  bool lit;
  double azimuth, elevation, contrast, brightness;
  Color colour;
};

// A map of random values with the awkward ones among them: every gradient
// point exactly, not-a-number, infinities, huge and tiny values.
void FillAwkwardly(NoiseMap& map, int width, int height, const Gradient& g, std::mt19937& random)
{
  // 3.0e38f is close to the float maximum, so the difference of two such neighbours with opposite
  // signs overflows to infinity; 1e-40f is below the smallest normal float; and -0.0f compares
  // equal to 0.0f though its bits differ.
  std::vector<float> special = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                3.0e38f,
                                -3.0e38f,
                                1e-40f,
                                -0.0f,
                                0.0f,
                                1.0f,
                                -1.0f};
  for (const auto& point : g.points) {
    // Positions are doubles and map values floats, so the cast may land just beside the point. The
    // two neighbouring floats then test the choice of segment on both sides of any point between
    // -2 and 2.
    special.push_back(static_cast<float>(point.first));
    special.push_back(std::nextafter(static_cast<float>(point.first), 2.0f));
    special.push_back(std::nextafter(static_cast<float>(point.first), -2.0f));
  }
  std::uniform_real_distribution<float> value(-1.5f, 1.5f);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<std::size_t> which(0, special.size() - 1);
  map.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      map.SetValue(x, y, pick(random) == 0 ? special[which(random)] : value(random));
    }
  }
}

void Configure(TextureRenderer& r, const Gradient& g, const Light& light, bool wrap)
{
  // A new renderer already holds points at -1 and 1; left in place, they would mix with the
  // gradient under test.
  r.ClearColorPoints();
  for (const auto& point : g.points) {
    r.AddColorPoint(point.first, point.second);
  }
  r.EnableLight(light.lit);
  r.SetLightAzimuth(light.azimuth);
  r.SetLightElevation(light.elevation);
  r.SetLightContrast(light.contrast);
  r.SetLightBrightness(light.brightness);
  r.SetLightColor(light.colour);
  r.EnableWrap(wrap);
}

// Flattens the image row by row into one word per cell, alpha included, so that comparing two
// vectors compares every byte of every cell.
std::vector<std::uint32_t> Words(const ColorImage& image)
{
  std::vector<std::uint32_t> words;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      std::uint32_t w;
      const Color c = image.GetValue(x, y);
      std::memcpy(&w, static_cast<const void*>(&c), sizeof w);
      words.push_back(w);
    }
  }
  return words;
}

// The first differing cell, for the failure message.
std::string FirstDifference(const ColorImage& made, const ColorImage& expected, const NoiseMap& map)
{
  // Runs only when an assertion fails, as the message after << is not evaluated otherwise. It
  // walks the size of made, so the other two must be at least that large.
  for (int y = 0; y < made.GetHeight(); ++y) {
    for (int x = 0; x < made.GetWidth(); ++x) {
      const Color a = made.GetValue(x, y);
      const Color b = expected.GetValue(x, y);
      if (std::memcmp(&a, &b, sizeof a) != 0) {
        std::ostringstream os;
        os << "cell " << x << "," << y << " value " << map.GetValue(x, y) << ": " << a << " instead of " << b;
        return os.str();
      }
    }
  }
  return "none";
}

const Light kLights[] = {
  {"unlit", false, 45.0, 45.0, 1.0, 1.0, Color(255, 255, 255, 255)},
  {"lit", true, 45.0, 45.0, 1.0, 1.0, Color(255, 255, 255, 255)},
  {"lit from the north-west, coloured, bright", true, 300.0, 20.0, 3.5, 2.25, Color(255, 200, 90, 17)},
  {"lit from below the horizon, dim", true, 190.0, -30.0, 0.4, 0.3, Color(10, 255, 128, 0)},
};

struct Shape
{
  int width, height;
};
// Narrower and wider than every vector, and not a whole number of them.
const Shape kShapes[] = {{1, 1}, {2, 3}, {3, 2}, {7, 4}, {8, 3}, {9, 5}, {17, 3}, {33, 4}, {70, 6}};

std::vector<Gradient> Gradients()
{
  std::mt19937 random(2718);
  // The order matters: the instruction set test takes index 2, the see-through one. The last
  // entry's two positions differ as doubles but both round to 5.0f, where neighbouring floats lie
  // about 4.8e-7 apart.
  std::vector<Gradient> gradients = {
    {"two opaque points", {{-1.0, Color(0, 0, 0, 255)}, {1.0, Color(255, 255, 255, 255)}}},
    {"the default project's", {{-1.0, Color(255, 255, 255, 255)}, {1.0, Color(0, 0, 0, 255)}}},
    {"see-through", {{-1.0, Color(0, 0, 80, 255)}, {-0.1, Color(40, 90, 200, 128)}, {0.2, Color(200, 180, 60, 255)},
                     {1.0, Color(255, 255, 255, 20)}}},
    {"narrow, far from the values", {{5.0, Color(1, 2, 3, 4)}, {5.0000001, Color(250, 251, 252, 0)}}},
  };
  // All counts draw from one generator, so changing or inserting a count changes the colours and
  // positions of those after it.
  for (int count : {3, 6, 31, 32, 33, 64}) {
    Gradient g = RandomGradient(count, random);
    g.name = "random";
    gradients.push_back(g);
  }
  return gradients;
}

TEST(TextureCells, OverWhiteEveryByteIsTheCellByCellBlendsOverAWhiteBackground)
{
  std::mt19937 random(31415);
  int compared = 0;
  for (const Gradient& g : Gradients()) {
    for (const Shape& shape : kShapes) {
      NoiseMap map;
      FillAwkwardly(map, shape.width, shape.height, g, random);
      ColorImage white;
      white.Resize(shape.width, shape.height);
      for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
          // Alpha must be 0: a cell's result takes the greater of the gradient's and the
          // background's alpha, so 255 here would make every expected cell opaque.
          white.SetValue(x, y, Color(255, 255, 255, 0));
        }
      }
      for (const Light& light : kLights) {
        for (bool wrap : {false, true}) {
          const std::string what = std::string(g.name) + " of " + std::to_string(g.points.size()) + " points, " +
                                   light.name + (wrap ? ", wrapped, " : ", ") + std::to_string(shape.width) + "x" +
                                   std::to_string(shape.height);
          ColorImage expected;
          TextureRenderer cellByCell;
          Configure(cellByCell, g, light, wrap);
          cellByCell.SetBackgroundImage(white);
          cellByCell.SetSource(map);
          cellByCell.SetTarget(expected);
          NullProgress progress;
          cellByCell.Render(progress);

          ColorImage made;
          TextureRenderer renderer;
          Configure(renderer, g, light, wrap);
          renderer.SetSource(map);
          renderer.SetTarget(made);
          renderer.Render(progress);
          // Compared as a truth value so that a failure prints the one cell found by
          // FirstDifference instead of two whole vectors.
          ASSERT_TRUE(Words(made) == Words(expected)) << what << ": " << FirstDifference(made, expected, map);

          // On threads, in spans, the same.
          ColorImage parallel;
          renderer.SetTarget(parallel);
          WorkControl work;
          ASSERT_TRUE(renderer.Render(work, 3));
          ASSERT_TRUE(Words(parallel) == Words(expected)) << what << " on threads";
          ++compared;
        }
      }
    }
  }
  // Ten gradients, nine shapes, four lights and two wrap settings make 720 comparisons; a list
  // that grows or shrinks needs its factor changed here.
  EXPECT_EQ(compared, 10 * 9 * 4 * 2);
}

TEST(TextureCells, EveryInstructionSetGivesTheSameBytes)
{
  std::mt19937 random(1618);
  // Kept in a variable because g refers into it; a temporary list would be gone after the next
  // statement.
  const std::vector<Gradient> gradients = Gradients();
  const Gradient& g = gradients[2];
  NoiseMap map;
  // 61 is odd, so no vector of 2, 4, 8 or 16 cells divides a row evenly.
  FillAwkwardly(map, 61, 7, g, random);
  const auto render = [&](const Light& light) {
    ColorImage image;
    TextureRenderer renderer;
    Configure(renderer, g, light, false);
    renderer.SetSource(map);
    renderer.SetTarget(image);
    NullProgress progress;
    renderer.Render(progress);
    return Words(image);
  };
  std::vector<std::vector<std::uint32_t>> expected;
  for (const Light& light : kLights) {
    expected.push_back(render(light));
  }
  int targets = 0;
  // Each pass takes the lowest set bit and then clears it: from binary 1100 it tests 0100, then
  // 1000, then stops. The mask keeps only targets that are both supported by the processor and
  // compiled in.
  for (std::int64_t bits = hwy::SupportedTargets() & HWY_TARGETS; bits != 0; bits &= bits - 1) {
    const std::int64_t target = bits & -bits;
    hwy::SetSupportedTargetsForTest(target);
    // Highway dispatches through a stored choice of target, so narrowing the supported set has no
    // effect until that choice is updated.
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(render(kLights[i]) == expected[i]) << hwy::TargetName(target) << ", " << kLights[i].name;
    }
    ++targets;
  }
  // Zero lifts the restriction. The setting is global, so without this reset later tests in the
  // program would keep running on the last target; EXPECT rather than ASSERT in the loop lets a
  // mismatch still reach this point.
  hwy::SetSupportedTargetsForTest(0);
  hwy::GetChosenTarget().Update(hwy::SupportedTargets());
  EXPECT_GE(targets, 1);
}

} // namespace
