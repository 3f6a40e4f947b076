/*
 * Checks a colour gradient and the renderer that turns a noise map into an image with it. The
 * first tests add points to a gradient and read back their order, colours and interpolated values;
 * the later ones set a source, a target and options on a renderer, render, and compare pixels.
 * UseFlatColour removes the gradient's influence so that light or blending alone decides a pixel,
 * and RenderRow does the set-up, the render and the read-back of one row. A channel that falls
 * between two whole numbers is expected truncated, not rounded.
 */
#include "noisemap_test_support.h"

using noise::utils::Color;
using noise::utils::ColorImage;
using noise::utils::GradientColor;
using noise::utils::NoiseMap;
using noise::utils::TextureRenderer;
using texmill_test::ExpectedProtocol;
using texmill_test::FillMap;
using texmill_test::RecordingProgress;

namespace
{

const Color kBlack(0, 0, 0, 255);
const Color kWhite(255, 255, 255, 255);

std::vector<double> Positions(const GradientColor& g)
{
  std::vector<double> positions;
  for (int i = 0; i < g.GetPointCount(); ++i) {
    positions.push_back(g.GetPointArray()[i].pos);
  }
  return positions;
}

// ------------------------------------------------------------ GradientColor

TEST(GradientColor, AddPointKeepsPointsSortedAndRefusesDuplicates)
{
  GradientColor g;
  EXPECT_EQ(g.GetPointCount(), 0);
  g.AddPoint(0.5, Color(5, 0, 0, 255));
  g.AddPoint(-1.0, Color(1, 0, 0, 255));
  g.AddPoint(1.0, Color(10, 0, 0, 255));
  g.AddPoint(0.0, Color(0, 0, 0, 255));
  EXPECT_EQ(Positions(g), std::vector<double>({-1.0, 0.0, 0.5, 1.0}));
  EXPECT_EQ(g.GetPointArray()[2].color, Color(5, 0, 0, 255));

  // A refused point must leave both the positions and the colour already at 0.0 untouched; white
  // would show there if it had been replaced.
  EXPECT_THROW(g.AddPoint(0.0, kWhite), noise::ExceptionInvalidParam);
  EXPECT_THROW(g.AddPoint(1.0, kWhite), noise::ExceptionInvalidParam);
  EXPECT_EQ(Positions(g), std::vector<double>({-1.0, 0.0, 0.5, 1.0}));
  EXPECT_EQ(g.GetPointArray()[1].color, Color(0, 0, 0, 255));

  g.ClearPoints();
  EXPECT_EQ(g.GetPointCount(), 0);
  g.AddPoint(0.0, kWhite); // a cleared gradient takes points again
  EXPECT_EQ(g.GetPointCount(), 1);
}

// Long gradients in any order: every point lands in its place, and a
// repeated position is still refused once the array has grown.
TEST(GradientColor, ManyPointsInAnyOrderStaySorted)
{
  const int count = 1000;
  std::vector<double> expected;
  for (int i = 0; i < count; ++i) {
    expected.push_back(i / 10.0);
  }
  for (int order = 0; order < 3; ++order) {
    GradientColor g;
    for (int k = 0; k < count; ++k) {
      // Ascending, descending, and stepping through by a stride prime to
      // the count.
      const int i = order == 0 ? k : order == 1 ? count - 1 - k : (k * 7) % count;
      g.AddPoint(i / 10.0, Color(static_cast<std::uint8_t>(i % 256), 0, 0, 255));
    }
    EXPECT_EQ(Positions(g), expected) << order;
    EXPECT_EQ(g.GetPointArray()[300].color, Color(300 % 256, 0, 0, 255)) << order;
    EXPECT_THROW(g.AddPoint(50.0, kWhite), noise::ExceptionInvalidParam);
    EXPECT_EQ(g.GetPointCount(), count);
    // Red is 244 at 50.0 (500 % 256) and 245 at 50.1, so the midpoint 244.5 truncates to 244.
    EXPECT_EQ(g.GetColor(50.05), Color(244, 0, 0, 255)) << order; // halfway between 500 and 501
  }
}

TEST(GradientColor, GetColorInterpolatesEachChannelWithSinglePrecisionT)
{
  GradientColor gray;
  gray.AddPoint(-1.0, kBlack);
  gray.AddPoint(1.0, kWhite);

  // Exact arithmetic would give whole numbers at a quarter and at three quarters: red 10 + 240 *
  // 0.25 = 70 and 10 + 240 * 0.75 = 190. The expected 69 and 189 come from dividing the channels
  // by 255 before blending and truncating afterwards.
  GradientColor mixed;
  mixed.AddPoint(0.0, Color(10, 20, 30, 40));
  mixed.AddPoint(1.0, Color(250, 240, 230, 220));

  // At 0.01 the exact channels are 2, 1, 0.5 and 2.55; a t slightly below 0.01 brings the first
  // two under their whole numbers, and truncation gives 1, 0, 0 and 2.
  GradientColor fromClear;
  fromClear.AddPoint(0.0, Color(0, 0, 0, 0));
  fromClear.AddPoint(1.0, Color(200, 100, 50, 255));

  GradientColor threePoints;
  threePoints.AddPoint(0.0, kBlack);
  threePoints.AddPoint(1.0, kWhite);
  threePoints.AddPoint(2.0, kBlack);

  const struct
  {
    const char* name;
    const GradientColor& gradient;
    double pos;
    Color expected;
  } cases[] = {
      {"below the first point", gray, -2.0, kBlack},
      {"at the first point", gray, -1.0, kBlack},
      {"middle: 127.5 truncated", gray, 0.0, Color(127, 127, 127, 255)},
      {"at the last point", gray, 1.0, kWhite},
      {"above the last point", gray, 5.0, kWhite},
      {"at a point's exact position", mixed, 0.0, Color(10, 20, 30, 40)},
      // 250/255*0.25 + 10/255*0.75, times 255, lands just below 70.
      {"quarter way, divided before blending", mixed, 0.25, Color(69, 75, 80, 85)},
      {"three quarters", mixed, 0.75, Color(189, 185, 180, 175)},
      // t = 0.01 rounds down in single precision: red 1.99999... gives 1.
      {"t rounded to float", fromClear, 0.01, Color(1, 0, 0, 2)},
      {"second segment of three", threePoints, 1.5, Color(127, 127, 127, 255)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.gradient.GetColor(c.pos), c.expected) << c.name;
  }
}

TEST(GradientColor, OnePointGivesItsColourEverywhere)
{
  // GetColor accepts a single point, although TextureRenderer refuses to render with fewer than
  // two.
  GradientColor g;
  g.AddPoint(0.3, Color(1, 2, 3, 4));
  for (double pos : {-100.0, 0.3, 7.0}) {
    EXPECT_EQ(g.GetColor(pos), Color(1, 2, 3, 4)) << pos;
  }
}

// --------------------------------------------------------- TextureRenderer

/// A renderer with a single flat gradient colour, so that only light and
/// blending decide the output.
void UseFlatColour(TextureRenderer& r, const Color& c)
{
  r.ClearColorPoints();
  // Render needs at least two points. These lie far outside the map values used here, so each cell
  // blends between two equal colours.
  r.AddColorPoint(-1000.0, c);
  r.AddColorPoint(1000.0, c);
}

// Renders the map into a new, empty image, which Render gives the size of the map, and returns row
// y. The renderer is left with a target that ends with this call, so a caller that renders by
// itself afterwards must set its own target first.
std::vector<Color> RenderRow(TextureRenderer& r, const NoiseMap& map, int y = 0)
{
  ColorImage image;
  noise::utils::NullProgress progress;
  r.SetSource(map);
  r.SetTarget(image);
  r.Render(progress);
  EXPECT_EQ(image.GetWidth(), map.GetWidth());
  EXPECT_EQ(image.GetHeight(), map.GetHeight());
  std::vector<Color> row;
  for (int x = 0; x < image.GetWidth(); ++x) {
    row.push_back(image.GetValue(x, y));
  }
  return row;
}

TEST(TextureRenderer, DefaultsAndSetterChecks)
{
  TextureRenderer r;
  EXPECT_FALSE(r.IsLightEnabled());
  EXPECT_FALSE(r.IsWrapEnabled());
  EXPECT_EQ(r.GetLightAzimuth(), 45.0);
  EXPECT_EQ(r.GetLightElevation(), 45.0);
  EXPECT_EQ(r.GetLightBrightness(), 1.0);
  EXPECT_EQ(r.GetLightContrast(), 1.0);
  EXPECT_EQ(r.GetLightIntensity(), 1.0);
  EXPECT_EQ(r.GetLightColor(), kWhite);
  EXPECT_EQ(Positions(r.GetGradient()), std::vector<double>({-1.0, 1.0}));
  EXPECT_EQ(r.GetGradient().GetPointArray()[0].color, kBlack);
  EXPECT_EQ(r.GetGradient().GetPointArray()[1].color, kWhite);

  for (double contrast : {0.0, -1.0}) {
    EXPECT_THROW(r.SetLightContrast(contrast), noise::ExceptionInvalidParam) << contrast;
  }
  EXPECT_EQ(r.GetLightContrast(), 1.0);
  EXPECT_THROW(r.SetLightIntensity(-0.5), noise::ExceptionInvalidParam);
  EXPECT_EQ(r.GetLightIntensity(), 1.0);
  r.SetLightIntensity(0.0);
  EXPECT_EQ(r.GetLightIntensity(), 0.0);
  r.SetLightContrast(0.25);
  EXPECT_EQ(r.GetLightContrast(), 0.25);
}

TEST(TextureRenderer, RefusesABadConfigurationBeforeTouchingGaugeOrTarget)
{
  NoiseMap map;
  FillMap(map, 2, 2, 0.0f);
  NoiseMap empty;
  ColorImage other;
  other.Resize(3, 1);

  const struct
  {
    const char* name;
    bool source, target;
    const NoiseMap* map;
    int gradientPoints;
    bool mismatchedBackground;
  } cases[] = {
      {"no source", false, true, &map, 2, false},
      {"no target", true, false, &map, 2, false},
      {"empty source", true, true, &empty, 2, false},
      {"one gradient point", true, true, &map, 1, false},
      {"no gradient points", true, true, &map, 0, false},
      {"background of another size", true, true, &map, 2, true},
  };
  for (const auto& c : cases) {
    TextureRenderer r;
    r.ClearColorPoints();
    for (int i = 0; i < c.gradientPoints; ++i) {
      r.AddColorPoint(i, kWhite);
    }
    ColorImage target;
    // The target has another size than the 2x2 map and a marked pixel, so that either a resize or
    // a write before the throw would show.
    target.Resize(5, 5);
    target.SetValue(0, 0, Color(1, 2, 3, 4));
    if (c.source) {
      r.SetSource(*c.map);
    }
    if (c.target) {
      r.SetTarget(target);
    }
    if (c.mismatchedBackground) {
      r.SetBackgroundImage(other);
    }
    RecordingProgress progress;
    EXPECT_THROW(r.Render(progress), noise::ExceptionInvalidParam) << c.name;
    EXPECT_TRUE(progress.Log().empty()) << c.name;
    EXPECT_EQ(target.GetWidth(), 5) << c.name;
    EXPECT_EQ(target.GetValue(0, 0), Color(1, 2, 3, 4)) << c.name;
  }
}

TEST(TextureRenderer, GaugeMovesEveryHundredCellsAndYieldsOtherwise)
{
  const struct
  {
    // 100 cells end exactly on a step; 300 cells have steps that fall inside a row, the first
    // after ten cells of the fourth row; 301 leave one cell after the last full hundred.
    int width, height;
  } sizes[] = {{100, 1}, {30, 10}, {7, 43}};
  for (const auto& s : sizes) {
    NoiseMap map;
    FillMap(map, s.width, s.height, 0.0f);
    ColorImage image;
    TextureRenderer r;
    r.EnableLight();
    r.SetSource(map);
    r.SetTarget(image);
    RecordingProgress progress;
    r.Render(progress);
    EXPECT_EQ(progress.Log(), ExpectedProtocol(s.width * s.height, 100)) << s.width << "x" << s.height;
  }
}

TEST(TextureRenderer, UnlitCellsTakeTheGradientColour)
{
  NoiseMap map;
  // The default gradient runs from black at -1 to white at 1: 0 lies halfway at 127.5, truncated,
  // and -2 and 5 take the colour of the nearer end.
  FillMap(map, 5, 1, {0.0f, -2.0f, 1.0f, 5.0f, -1.0f});
  TextureRenderer r;
  const Color gray(127, 127, 127, 255);
  EXPECT_EQ(RenderRow(r, map), std::vector<Color>({gray, kBlack, kWhite, kWhite, kBlack}));
}

TEST(TextureRenderer, TransparentGradientColoursBlendOverWhite)
{
  const struct
  {
    // Colour is mixed with white by the gradient's alpha, and the alpha itself is passed on. For
    // black at alpha 128, white keeps a share of 127/255, so each channel is 127; at alpha 0 the
    // gradient's colour vanishes altogether.
    Color gradient, expected;
  } cases[] = {
      {Color(0, 0, 0, 0), Color(255, 255, 255, 0)},
      {Color(10, 200, 30, 0), Color(255, 255, 255, 0)},
      {Color(0, 0, 0, 128), Color(127, 127, 127, 128)},
      {Color(255, 0, 0, 128), Color(255, 127, 127, 128)},
      {Color(12, 34, 56, 255), Color(12, 34, 56, 255)},
  };
  NoiseMap map;
  FillMap(map, 1, 1, 0.0f);
  for (const auto& c : cases) {
    TextureRenderer r;
    UseFlatColour(r, c.gradient);
    EXPECT_EQ(RenderRow(r, map)[0], c.expected) << c.gradient;
  }
}

TEST(TextureRenderer, LightFollowsTheSlopeAndColour)
{
  // Output of the middle cell of a 3x3 map; the gradient is flat white (or
  // the given colour), so only the light decides.
  const struct
  {
    const char* name;
    std::vector<float> values;
    Color light;
    double brightness;
    Color gradient;
    // With the default angles flat ground gets strength 0.5. A light of (255, 0, 128) then gives
    // 127, 0 and 64, and the light's own alpha of 0 has no effect; brightness 2 raises 0.5 to 1,
    // which returns the gradient colour unchanged.
    Color expected;
  } cases[] = {
      {"flat: half strength", std::vector<float>(9, 0.3f), kWhite, 1.0, kWhite, Color(127, 127, 127, 255)},
      {"rising towards +x: unlit", {0, 0, 10, 0, 0, 10, 0, 0, 10}, kWhite, 1.0, kWhite, Color(0, 0, 0, 255)},
      {"falling towards +x: saturated", {10, 0, 0, 10, 0, 0, 10, 0, 0}, kWhite, 1.0, kWhite, kWhite},
      {"falling towards higher rows", {10, 10, 10, 0, 0, 0, 0, 0, 0}, kWhite, 1.0, kWhite, kWhite},
      {"rising towards higher rows", {0, 0, 0, 0, 0, 0, 10, 10, 10}, kWhite, 1.0, kWhite, Color(0, 0, 0, 255)},
      {"light colour filters channels", std::vector<float>(9, -4.0f), Color(255, 0, 128, 0), 1.0, kWhite,
       Color(127, 0, 64, 255)},
      {"brightness 0 renders black, alpha kept", std::vector<float>(9, 0.0f), kWhite, 0.0,
       Color(255, 255, 255, 200), Color(0, 0, 0, 200)},
      {"brightness 2 lights flat ground at full strength", std::vector<float>(9, 0.0f), kWhite, 2.0,
       Color(100, 100, 100, 255), Color(100, 100, 100, 255)},
  };
  for (const auto& c : cases) {
    NoiseMap map;
    FillMap(map, 3, 3, c.values);
    TextureRenderer r;
    r.SetLightEnabled(true);
    r.SetLightColor(c.light);
    r.SetLightBrightness(c.brightness);
    UseFlatColour(r, c.gradient);
    EXPECT_EQ(RenderRow(r, map, 1)[1], c.expected) << c.name;
  }
}

TEST(TextureRenderer, MissingNeighboursAreTheCellItself)
{
  // A border value of 50 would light the edges unevenly if it were read.
  const struct
  {
    int width, height;
  } sizes[] = {{1, 1}, {1, 4}, {4, 1}, {3, 3}};
  for (const auto& s : sizes) {
    NoiseMap map;
    FillMap(map, s.width, s.height, 2.0f);
    map.SetBorderValue(50.0f);
    TextureRenderer r;
    r.EnableLight();
    UseFlatColour(r, kWhite);
    ColorImage image;
    noise::utils::NullProgress progress;
    r.SetSource(map);
    r.SetTarget(image);
    r.Render(progress);
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        EXPECT_EQ(image.GetValue(x, y), Color(127, 127, 127, 255))
            << s.width << "x" << s.height << " at " << x << "," << y;
      }
    }
  }
}

TEST(TextureRenderer, WrapTakesNeighboursFromTheOppositeEdge)
{
  NoiseMap row;
  FillMap(row, 3, 1, {0, 0, 10});
  NoiseMap column;
  FillMap(column, 1, 3, {0, 0, 10});
  const Color lit(127, 127, 127, 255);
  const Color dark(0, 0, 0, 255);
  // Without wrap the row 0, 0, 10 gives cell 0 equal neighbours (itself and cell 1), so it counts
  // as flat, while cells 1 and 2 rise towards 10 and go black. With wrap cell 0 sees 10 before it
  // and saturates, and cell 2 sees 0 on both sides and counts as flat. The column gives the same
  // results because at azimuth 45 both axes get equal light.
  for (bool wrap : {false, true}) {
    TextureRenderer r;
    r.EnableLight();
    r.EnableWrap(wrap);
    UseFlatColour(r, kWhite);
    // Cell 0: with wrap its left/down neighbour is 10 (a fall towards it);
    // last cell: without wrap its right/up neighbour is itself.
    const std::vector<Color> expected = wrap ? std::vector<Color>{kWhite, dark, lit}
                                             : std::vector<Color>{lit, dark, dark};
    EXPECT_EQ(RenderRow(r, row), expected) << "wrap " << wrap;

    ColorImage image;
    noise::utils::NullProgress progress;
    r.SetSource(column);
    r.SetTarget(image);
    r.Render(progress);
    EXPECT_EQ(std::vector<Color>({image.GetValue(0, 0), image.GetValue(0, 1), image.GetValue(0, 2)}), expected)
        << "wrap " << wrap;
  }
}

TEST(TextureRenderer, LightSettersTakeEffectOnTheNextRender)
{
  NoiseMap map;
  // The middle cell has 10 on its left and 0 on its right. Turning the azimuth by 180 degrees
  // reverses that slope for the light, from saturated to black.
  FillMap(map, 3, 1, {10, 0, 0});
  TextureRenderer r;
  r.EnableLight();
  UseFlatColour(r, kWhite);
  EXPECT_EQ(RenderRow(r, map)[1], kWhite);
  r.SetLightAzimuth(225.0); // light from the other side
  EXPECT_EQ(RenderRow(r, map)[1], Color(0, 0, 0, 255));
  r.SetLightAzimuth(45.0);
  r.SetLightElevation(90.0); // straight above: the slope no longer matters
  // Flat strength at this elevation is about 0.7071, and 255 times that is 180.3, truncated to
  // 180.
  EXPECT_EQ(RenderRow(r, map)[1], Color(180, 180, 180, 255));
}

TEST(TextureRenderer, BackgroundImageReplacesWhite)
{
  NoiseMap map;
  FillMap(map, 2, 1, 0.0f);
  ColorImage background;
  background.Resize(2, 1);
  background.SetValue(0, 0, Color(0, 0, 255, 255));
  background.SetValue(1, 0, Color(0, 0, 255, 10));
  noise::utils::NullProgress progress;

  TextureRenderer r;
  // Alpha 51 is 0.2: red 255 * 0.2 = 51 and blue 255 * 0.8 = 204. The background's alpha does not
  // weigh in that mix, so both cells get the same colour; the resulting alpha is 255 in the first
  // and 51, not 10, in the second.
  UseFlatColour(r, Color(255, 0, 0, 51)); // a = 0.2
  r.SetBackgroundImage(background);
  r.SetSource(map);
  ColorImage target;
  r.SetTarget(target);
  r.Render(progress);
  EXPECT_EQ(target.GetValue(0, 0), Color(51, 0, 204, 255)) << "alpha: the greater of the two";
  EXPECT_EQ(target.GetValue(1, 0), Color(51, 0, 204, 51));

  // Rendering into the background itself works in place.
  r.SetTarget(background);
  // Background and target are now one image, so Render must not clear it and must read each cell
  // before writing it; otherwise the blue share would be lost.
  r.Render(progress);
  EXPECT_EQ(background.GetValue(0, 0), Color(51, 0, 204, 255));
}

} // namespace
