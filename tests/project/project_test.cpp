// The Project read from a tree and a file: every item kept where it
// stands, typed where its place gives it a kind, and written back as it
// was.

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/project.h"
#include "project/project_bridge.h"
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace texmill;

namespace
{

// Every item, one a line: depth, label, "*" when bold.
std::string Dump(const ProjectTree& tree)
{
  std::string out;
  // A named struct lets Walk call itself: the loop covers the siblings of one level and the
  // recursion their children. A leaf's first child is not ok, so its loop ends at once.
  struct Walker
  {
    const ProjectTree& tree;
    std::string& out;
    void Walk(TreeItem item, int depth)
    {
      for (; item.IsOk(); item = tree.GetNextSibling(item)) {
        out += std::string(static_cast<std::size_t>(depth), ' ') + tree.GetLabel(item).utf8_string();
        out += tree.IsBold(item) ? "*" : "";
        out += "\n";
        Walk(tree.GetFirstChild(item), depth + 1);
      }
    }
  } walker{tree, out};
  walker.Walk(tree.GetRoot(), 0);
  return out;
}

// Opened as binary so that no line ending is translated before the comparison. A file that cannot
// be opened gives an empty string, which is why callers assert that saving worked first.
std::string Slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Holds only a path; the file appears when something is saved there. The destructor deletes it
// even when an ASSERT leaves the test early, and a file that was never written is no problem.
class TempFile
{
public:
  explicit TempFile(const char* name) : m_path(std::string(::testing::TempDir()) + name) {}
  ~TempFile() { std::remove(m_path.c_str()); }
  const std::string& Path() const { return m_path; }

private:
  std::string m_path;
};

} // namespace

TEST(ProjectTest, DefaultProjectIsTheTreesDefaultTypedAndFillsTheSameTree)
{
  // Both decimal notations run through the same checks, so the numbers expected below must not
  // depend on how they are written.
  for (const bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "comma" : "point");
    MemoryTree tree;
    FillDefaultProject(tree, comma);
    const Project project = DefaultProject(NumberFormat::FromComma(comma));

    EXPECT_EQ(project.GetLabel(), kDefaultProjectLabel);
    ASSERT_TRUE(project.GetNameAndSize().has_value());
    EXPECT_EQ(project.GetNameAndSize()->name, "Default");
    EXPECT_EQ(project.GetNameAndSize()->width, 512u);
    ASSERT_EQ(project.GetModuleCount(), 1u);
    const Module& perlin = project.GetModule(0);
    // Asserted, because the lines after it read through the pointer.
    ASSERT_NE(perlin.type, nullptr);
    EXPECT_STREQ(perlin.type->name, "Perlin");
    EXPECT_NE(perlin.id, kNoModule);
    ASSERT_EQ(perlin.ParameterCount(), perlin.type->paramCount);
    for (std::size_t n = 0; n < perlin.ParameterCount(); ++n) {
      // Each default text must parse under the notation it was written in; the text is streamed to
      // name the one that fails.
      EXPECT_TRUE(perlin.Parameter(n).readable) << perlin.Parameter(n).text;
      EXPECT_NE(perlin.Parameter(n).kind, ValueKind::Text);
    }
    ASSERT_NE(project.GetLightItem(LightItem::Contrast), nullptr);
    EXPECT_EQ(*project.GetLightItem(LightItem::Contrast)->Get<double>(), 1.0);
    EXPECT_EQ(project.GetLightItem(LightItem::Colour)->kind, ValueKind::Colour);
    ASSERT_NE(project.GetBoundItem(RenderSurface::Plane, 1), nullptr);
    EXPECT_EQ(*project.GetBoundItem(RenderSurface::Plane, 1)->Get<double>(), 1.0);
    const ProjectItem* seamless = project.GetSurfaceSection(RenderSurface::Plane);
    ASSERT_NE(seamless, nullptr);
    // The pointer above is the whole Plane section; the yes-or-no item is its first child.
    EXPECT_EQ(seamless->children[0].kind, ValueKind::Bool);

    MemoryTree filled;
    FillTree(project, filled);
    EXPECT_EQ(Dump(filled), Dump(tree));
    // Dump shows labels, order and boldness but not the blue colour, so that is checked on its
    // own.
    EXPECT_TRUE(filled.IsBlue(filled.GetRoot()));
  }
}

TEST(ProjectTest, OddStructureSurvivesAsTextInPlace)
{
  // Extra parameter items, items below a parameter, an unknown module, a
  // broken value, sections after the Renderer, a Renderer without surfaces.
  MemoryTree tree;
  const TreeItem root = tree.AddRoot("not a project label");
  // The label is deliberately not the usual one. Both modules below are still found, so the first
  // section is taken for the modules by its place.
  const TreeItem modules = tree.AppendItem(root, "Stuff");
  // Despite the variable's name this is a Const, whose single value "zwei" is no number.
  const TreeItem abs = tree.AppendItem(modules, "Const");
  tree.SetBold(abs);
  tree.AppendItem(abs, "ConstValue=zwei");
  const TreeItem extra = tree.AppendItem(abs, "Extra=1");
  tree.AppendItem(extra, "Deeper");
  tree.AppendItem(modules, "Nonsense");
  const TreeItem renderer = tree.AppendItem(root, "Renderer");
  tree.AppendItem(renderer, "LightAzimuth=west");
  const TreeItem third = tree.AppendItem(root, "Third");
  tree.SetBold(third);
  tree.AppendItem(third, "x");

  MemoryColourList colours;
  colours.Append("-1.0 rgba(0,0,0,255)");
  MemorySurfaceSettings surface;
  surface.SetSurface(RenderSurface::Sphere);
  surface.SetSeamless(true);
  const Project project = ProjectFromTree(tree, colours, surface);

  EXPECT_FALSE(project.GetNameAndSize().has_value());
  ASSERT_EQ(project.GetModuleCount(), 2u);
  const ProjectItem& value = project.GetModule(0).Parameter(0);
  EXPECT_FALSE(value.readable);
  EXPECT_EQ(value.problem.Text(), "Error: Bad module parameter. Failed to parse double value from \"zwei\". Render stopped.");
  // "Extra=1" looks like a setting, but it stands past the parameters that Const declares, so it
  // stays plain text.
  EXPECT_EQ(project.GetModule(0).Parameter(1).kind, ValueKind::Text);
  // An unknown name still counts as a module; only its type is null, so code reading the type has
  // to check it.
  EXPECT_EQ(project.GetModule(1).type, nullptr);
  EXPECT_FALSE(project.GetLightItem(LightItem::Azimuth)->readable);
  // The Renderer here holds only a light setting, so asking for a surface section gives null.
  EXPECT_EQ(project.GetSurfaceSection(RenderSurface::Plane), nullptr);
  // "Third" is neither modules nor Renderer and is kept, with its child, among the other items.
  ASSERT_EQ(project.GetOtherItems().size(), 1u);
  EXPECT_EQ(project.GetSurface(), RenderSurface::Sphere);
  EXPECT_TRUE(project.IsSeamless());

  MemoryTree filled;
  MemoryColourList filledColours;
  MemorySurfaceSettings filledSurface;
  ApplyProject(project, filled, filledColours, filledSurface);
  // The root is bold and blue as every filled tree's.
  tree.SetBold(root);
  // This holds only once the source root has been made bold, since filling a tree does that to its
  // root.
  EXPECT_EQ(Dump(filled), Dump(tree));
  EXPECT_EQ(filledColours.GetString(0), "-1.0 rgba(0,0,0,255)");
  EXPECT_EQ(filledSurface.GetSurface(), RenderSurface::Sphere);
  EXPECT_TRUE(filledSurface.IsSeamless());

  // One file is written straight from the tree and one from the project read out of it. Equal
  // bytes show that going through the project loses nothing that is saved.
  TempFile fromTree("project_test_tree.xml");
  TempFile fromProject("project_test_project.xml");
  ASSERT_TRUE(SaveSettingsFile(fromTree.Path(), tree, colours, RenderSurface::Sphere));
  ASSERT_TRUE(SaveSettingsFile(fromProject.Path(), project));
  EXPECT_EQ(Slurp(fromProject.Path()), Slurp(fromTree.Path()));
}

TEST(ProjectTest, IdentitiesSurviveCopiesAndPointBackToTheirPlace)
{
  MemoryTree tree;
  FillDefaultProject(tree, false);
  // The modules will stand as 0 Perlin, 1 an Abs linked rightly, 2 an Abs naming the wrong type
  // and 3 an unlinked Abs.
  const TreeItem modules = tree.GetChild(tree.GetRoot(), kModulesPosition);
  const TreeItem abs = tree.AppendItem(modules, "Abs");
  tree.AppendItem(abs, "SourceModule=0 Perlin");
  const TreeItem wrong = tree.AppendItem(modules, "Abs");
  // Position 0 exists but holds a Perlin, so a source needs number and name to agree.
  tree.AppendItem(wrong, "SourceModule=0 Billow");
  const TreeItem lost = tree.AppendItem(modules, "Abs");
  tree.AppendItem(lost, "SourceModule=(unlinked)");
  MemoryColourList colours;
  MemorySurfaceSettings surface;
  const Project project = ProjectFromTree(tree, colours, surface);

  const ModuleId perlin = project.GetModule(0).id;
  const ProjectItem& link = project.GetModule(1).Parameter(0);
  // Asserted first, as the link's module is read through the pointer that Get returns.
  ASSERT_TRUE(link.readable);
  EXPECT_EQ(link.Get<SourceLink>()->module, perlin);
  EXPECT_FALSE(project.GetModule(2).Parameter(0).readable);
  EXPECT_EQ(project.GetModule(2).Parameter(0).problem.Text(),
            "Error: Bad source module setting. Could not locate correct source module for \"0 Billow\". Render stopped.");
  EXPECT_FALSE(project.GetModule(3).Parameter(0).readable);
  // "3 Abs" is the module that lost its source, by position and name. The bare message is compared
  // here, without the "Error:" and "Render stopped." that Text() puts around it.
  EXPECT_EQ(project.GetModule(3).Parameter(0).problem.message,
            "Bad source module setting. 3 Abs: Source lost its link when the module it read was deleted. Choose a "
            "module for it.");

  const Project copy = project;
  EXPECT_EQ(copy.GetModule(1).id, project.GetModule(1).id);
  // A path runs from section to module to parameter: section 0, module 1, parameter 0. PlaceOf
  // below turns the same path back into id and parameter.
  EXPECT_EQ(copy.PathOf(project.GetModule(1).id, 0), (ItemPath{0, 1, 0}));
  const Project::Place place = copy.PlaceOf({0, 1, 0});
  EXPECT_EQ(place.module, project.GetModule(1).id);
  EXPECT_EQ(place.parameter, 0);
  // Addresses are compared, so the item must be the copy's own and not merely one with the same
  // text.
  EXPECT_EQ(copy.ItemAt({0, 1, 0}), &copy.GetModule(1).Parameter(0));
  // This path leads into the second section, where no module stands.
  EXPECT_EQ(copy.PlaceOf({1, 0}).module, kNoModule);
  // The line is built from the id alone: the module's present position, then its name.
  EXPECT_EQ(copy.SourceText(perlin), "SourceModule=0 Perlin");

  // A project read again gets identities of its own.
  const Project again = ProjectFromTree(tree, colours, surface);
  EXPECT_NE(again.GetModule(0).id, perlin);
}
