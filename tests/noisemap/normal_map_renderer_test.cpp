/*
 * Checks that a height map is turned into RGB-encoded surface normals, written both to an image
 * and to a packed byte picture. Each rendering test fills a map, hands source and target to the
 * renderer, then renders into the picture's view and compares single cells. Expected colours are
 * worked out by hand, and the two outputs are also held against each other.
 */
#include "noisemap_test_support.h"

using noise::utils::Color;
using noise::utils::ColorImage;
using noise::utils::NoiseMap;
using noise::utils::NormalMapRenderer;
using noise::utils::RgbPicture;
using texmill_test::FillMap;
using texmill_test::RecordingProgress;

namespace
{

/// A packed RGB buffer with the picture view over it.
struct Picture
{
  // The view points into this object's own bytes, so a copied Picture would still view the buffer
  // of the one it was copied from. The 0xAB fill makes untouched bytes recognisable.
  Picture(int width, int height, unsigned char fill = 0xAB)
      : bytes(static_cast<std::size_t>(width) * height * 3, fill)
  {
    view.data = bytes.data();
    view.width = width;
    view.height = height;
  }
  // Alpha is set to 0 because the buffer has no such channel, so a match with an image cell also
  // requires alpha 0 there.
  Color At(int x, int y) const
  {
    const unsigned char* p = &bytes[(static_cast<std::size_t>(y) * view.width + x) * 3];
    return Color(p[0], p[1], p[2], 0);
  }
  std::vector<unsigned char> bytes;
  RgbPicture view;
};

// The normal (0, 0, 1) with each component n stored as (n + 1) * 127.5, fraction dropped: 127,
// 127, 255.
const Color kFlat(127, 127, 255, 0);

TEST(NormalMapRenderer, Defaults)
{
  NormalMapRenderer r;
  EXPECT_EQ(r.GetBumpHeight(), 1.0);
  EXPECT_FALSE(r.IsWrapEnabled());
}

TEST(NormalMapRenderer, EncodesTheNormalFromRightAndUpNeighbours)
{
  // Worked example: a rise of 0.25 at bump 4 is a slope of 1, so the normal is (-1, 0, 1) /
  // sqrt(2), or about (-0.707, 0, 0.707), which encodes to 37, 127, 217.
  const struct
  {
    const char* name;
    int width, height;
    std::vector<float> values;
    double bump;
    bool wrap;
    int x, y;
    Color expected;
  } cases[] = {
      {"flat", 2, 2, {0.7f, 0.7f, 0.7f, 0.7f}, 1.0, false, 0, 0, kFlat},
      {"flat, wrap", 2, 2, {0.7f, 0.7f, 0.7f, 0.7f}, 1.0, true, 1, 1, kFlat},
      {"rise towards +x", 2, 2, {0, 0.25f, 0, 0.25f}, 4.0, false, 0, 0, Color(37, 127, 217, 0)},
      {"fall towards +x", 2, 2, {0, -0.25f, 0, -0.25f}, 4.0, false, 0, 0, Color(217, 127, 217, 0)},
      {"rise towards higher rows", 2, 2, {0, 0, 0.25f, 0.25f}, 4.0, false, 0, 0, Color(127, 37, 217, 0)},
      {"last column, no wrap: right is itself", 3, 1, {0, 0, 5}, 4.0, false, 2, 0, kFlat},
      {"last row, no wrap: up is itself", 1, 3, {0, 0, 5}, 4.0, false, 0, 2, kFlat},
      {"last column, wrap: right is column 0", 3, 1, {0, 5, 0.25f}, 4.0, true, 2, 0, Color(217, 127, 217, 0)},
      {"last row, wrap: up is row 0", 1, 2, {0, 0.25f}, 4.0, true, 0, 1, Color(127, 217, 217, 0)},
      {"one cell", 1, 1, {9}, 4.0, false, 0, 0, kFlat},
      {"one cell, wrap", 1, 1, {9}, 4.0, true, 0, 0, kFlat},
      {"bump 0", 2, 2, {0, 3, -2, 7}, 0.0, false, 0, 0, kFlat},
      {"bump 0, wrap", 2, 2, {0, 3, -2, 7}, 0.0, true, 1, 1, kFlat},
  };
  for (const auto& c : cases) {
    NoiseMap map;
    FillMap(map, c.width, c.height, c.values);
    // Differs from every height used, so an edge cell that took the border value as its neighbour
    // would not come out flat.
    map.SetBorderValue(100.0f);
    ColorImage image;
    image.Resize(c.width, c.height);
    Picture picture(c.width, c.height);
    NormalMapRenderer r;
    r.SetSource(map);
    r.SetTarget(image);
    r.SetBumpHeight(c.bump);
    r.SetWrap(c.wrap);
    noise::utils::NullProgress progress;
    r.Render(progress, picture.view);
    EXPECT_EQ(image.GetValue(c.x, c.y), c.expected) << c.name;
    EXPECT_EQ(picture.At(c.x, c.y), c.expected) << c.name;
  }
}

TEST(NormalMapRenderer, WritesEveryCellToImageAndPictureWithoutProgress)
{
  NoiseMap map;
  FillMap(map, 3, 2, {0, 1, -1, 0.5f, 0.25f, 2});
  ColorImage image;
  image.Resize(3, 2);
  Picture picture(3, 2);
  NormalMapRenderer r;
  r.SetSource(map);
  r.SetTarget(image);
  r.SetBumpHeight(4.0);
  RecordingProgress progress;
  r.Render(progress, picture.view);
  EXPECT_TRUE(progress.Log().empty());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(image.GetValue(x, y), picture.At(x, y)) << x << "," << y;
      EXPECT_EQ(image.GetValue(x, y).alpha, 0);
    }
  }
  // The loop only compares the outputs with each other; this shows that the slopes really reached
  // them.
  EXPECT_NE(image.GetValue(0, 0), kFlat);

  // A picture smaller than the map takes what fits.
  Picture small(2, 1);
  r.Render(progress, small.view);
  // Cell (1, 0) has its right neighbour in column 2, outside this picture, so the match needs
  // heights taken from the full map.
  EXPECT_EQ(small.At(1, 0), image.GetValue(1, 0));
}

TEST(NormalMapRenderer, RefusesMissingOrEmptyInputBeforeWriting)
{
  NoiseMap map;
  FillMap(map, 2, 2, 0.0f);
  NoiseMap empty;
  const struct
  {
    const char* name;
    const NoiseMap* source;
    bool target;
  } cases[] = {{"no source", nullptr, true}, {"no target", &map, false}, {"empty source", &empty, true}};
  for (const auto& c : cases) {
    ColorImage image;
    image.Resize(2, 2);
    // A marker colour that must survive the throw.
    image.SetValue(0, 0, Color(1, 2, 3, 4));
    Picture picture(2, 2);
    NormalMapRenderer r;
    if (c.source != nullptr) {
      r.SetSource(*c.source);
    }
    if (c.target) {
      r.SetTarget(image);
    }
    noise::utils::NullProgress progress;
    EXPECT_THROW(r.Render(progress, picture.view), noise::ExceptionInvalidParam) << c.name;
    EXPECT_EQ(image.GetValue(0, 0), Color(1, 2, 3, 4)) << c.name;
    // 12 bytes are 2 x 2 cells of 3 channels, all still at the fill value.
    EXPECT_EQ(picture.bytes, std::vector<unsigned char>(12, 0xAB)) << c.name;
  }
}

} // namespace
