/*
 * Checks the tree that FillDefaultProject builds, once with decimal points and once with decimal
 * commas. The first test flattens the whole tree through Walk and compares it with a full expected
 * list; the second reaches a few items by child index, so the order of items matters to both.
 */
#include "project/default_project.h"
#include "project/memory_tree.h"

#include <gtest/gtest.h>

#include <vector>

using namespace texmill;

namespace
{

struct Line
{
  int depth;
  wxString label;
  bool bold;
};

void Walk(const MemoryTree& tree, TreeItem item, int depth, std::vector<Line>& out)
{
  // The item goes in before its children, so the list reads top to bottom like a fully open tree.
  // Depth alone tells a child from a sibling: a 3 right after a 2 is a child.
  out.push_back({depth, tree.GetLabel(item), tree.IsBold(item)});
  for (TreeItem c = tree.GetFirstChild(item); c.IsOk(); c = tree.GetNextSibling(c)) {
    Walk(tree, c, depth + 1, out);
  }
}

} // namespace

TEST(DefaultProject, HasThirtyTwoItemsInOrderWithBoldSections)
{
  MemoryTree tree;
  FillDefaultProject(tree, false);
  std::vector<Line> lines;
  Walk(tree, tree.GetRoot(), 0, lines);
  const std::vector<Line> expected = {
      {0, "Project Default 512x512", true}, {1, "Modules", true}, {2, "Perlin", true},
      {3, "Frequency=1.0", false}, {3, "Lacunarity=2.0", false}, {3, "OctaveCount=6", false},
      {3, "Persistence=0.5", false}, {3, "Quality=QUALITY_BEST", false}, {3, "Seed=0", false},
      {1, "Renderer", true}, {2, "LightAzimuth=45.0", false}, {2, "LightBrightness=1.0", false},
      {2, "LightColor=rgba(255,255,255,0)", false}, {2, "LightContrast=1.0", false},
      {2, "LightElev=45.0", false}, {2, "LightIntensity=1.0", false}, {2, "PlanarVedodir", true},
      {3, "EnableSeamless=false", false}, {3, "LowerXBound=-1.0", false}, {3, "UpperXBound=1.0", false},
      {3, "LowerZBound=-1.0", false}, {3, "UpperZBound=1.0", false}, {2, "SphericalVedodir", true},
      {3, "SouthLatBound=-90.0", false}, {3, "NorthLatBound=90.0", false},
      {3, "WestLonBound=-180.0", false}, {3, "EastLonBound=180.0", false},
      {2, "CylindricalVedodir", true}, {3, "LowerAngleBound=-180.0", false},
      {3, "UpperAngleBound=180.0", false}, {3, "LowerHeightBound=-10.0", false},
      {3, "UpperHeightBound=10.0", false}};
  // Stops the test on a wrong count, since the loop below indexes lines with positions taken from
  // expected.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].depth, expected[i].depth) << i;
    EXPECT_EQ(lines[i].label, expected[i].label) << i;
    EXPECT_EQ(lines[i].bold, expected[i].bold) << i;
  }
  EXPECT_TRUE(tree.IsBlue(tree.GetRoot()));
  EXPECT_EQ(tree.GetSelection(), tree.GetRoot());
}

TEST(DefaultProject, CommaBuildWritesRealsWithDecimalCommas)
{
  MemoryTree tree;
  FillDefaultProject(tree, true);
  TreeItem root = tree.GetRoot();
  // Child 0 of the root is Modules and child 0 of that is Perlin; an item put before either would
  // shift these indexes.
  TreeItem perlin = tree.GetChild(tree.GetChild(root, 0), 0);
  TreeItem renderer = tree.GetChild(root, 1);
  EXPECT_EQ(tree.GetLabel(root), "Project Default 512x512");
  EXPECT_EQ(tree.GetLabel(tree.GetChild(perlin, 0)), "Frequency=1,0");
  EXPECT_EQ(tree.GetLabel(tree.GetChild(perlin, 2)), "OctaveCount=6");
  EXPECT_EQ(tree.GetLabel(tree.GetChild(perlin, 4)), "Quality=QUALITY_BEST");
  // These commas separate colour channels, so the text is the same as in the build with decimal
  // points.
  EXPECT_EQ(tree.GetLabel(tree.GetChild(renderer, 2)), "LightColor=rgba(255,255,255,0)");
  EXPECT_EQ(tree.GetLabel(tree.GetChild(tree.GetChild(renderer, 6), 1)), "LowerXBound=-1,0");
}
