// A module of every offered type, added by the add-module command with its
// default lines, must render as it is: the user should never have to fix a
// default before the first picture. The comma build writes its defaults
// with decimal commas and reads them under a decimal-comma locale.

#include "project/catalogue.h"
#include "render/render_job.h"
#include "tests/support/memory_render_view.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>
#include <tuple>

using namespace texmill;

namespace
{

int TypeIndex(const char* name)
{
  for (std::size_t i = 0; i < ModuleTypeCount(); ++i) {
    if (wxString(GetModuleType(i).name) == name) {
      return static_cast<int>(i);
    }
  }
  ADD_FAILURE() << "no type " << name;
  return 0;
}

struct NumberFormat
{
  bool decimalComma;
  const char* locale;
};

void PrintTo(const NumberFormat& format, std::ostream* os)
{
  *os << (format.decimalComma ? "comma build under " : "point build under ") << format.locale;
}

const NumberFormat kPointBuild = {false, "C"};
const NumberFormat kCommaBuild = {true, "de_DE.UTF-8"};

class NewModuleRender : public ::testing::TestWithParam<std::tuple<std::size_t, NumberFormat>>
{
protected:
  void SetUp() override
  {
    const NumberFormat format = std::get<1>(GetParam());
    if (std::setlocale(LC_NUMERIC, format.locale) == nullptr) {
      GTEST_SKIP() << "locale " << format.locale << " is not installed";
    }
  }

  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_P(NewModuleRender, RendersWithItsDefaults)
{
  const ModuleType& type = GetModuleType(std::get<0>(GetParam()));
  const bool comma = std::get<1>(GetParam()).decimalComma;

  MemoryRenderView view(comma);
  RenderState state;
  state.decimalComma = comma;
  ProjectTree& tree = view.tree;
  tree.SetLabel(tree.GetRoot(), "Project Default 32x32");

  // The default Perlin and three more generators: enough sources for any
  // type, each a different kind of input.
  for (const char* generator : {"Billow", "RidgedMulti", "Voronoi"}) {
    texmill_test::ScriptedDialogs dialogs(TypeIndex(generator));
    ASSERT_EQ(AddModule(tree, dialogs, comma), AddModuleResult::Added) << generator;
  }
  texmill_test::ScriptedDialogs dialogs(std::get<0>(GetParam()));
  ASSERT_EQ(AddModule(tree, dialogs, comma), AddModuleResult::Added);
  const TreeItem added = tree.GetSelection();
  ASSERT_EQ(tree.GetLabel(added), type.name);
  ASSERT_EQ(tree.GetChildCount(added), static_cast<std::size_t>(type.sourceCount) + type.defaultLineCount);
  if (comma) {
    // Otherwise the comma build's readers would never see a decimal comma.
    for (TreeItem line = tree.GetFirstChild(added); line.IsOk(); line = tree.GetNextSibling(line)) {
      EXPECT_EQ(tree.GetLabel(line).Find('.'), wxNOT_FOUND) << tree.GetLabel(line);
    }
  }

  RenderSelectedNode(texmill::RenderMode::Texture, state, view);

  EXPECT_EQ(view.status.GetStatusText(), "Done.");
  for (const wxString& line : view.status.GetHistory()) {
    EXPECT_FALSE(line.StartsWith("Error")) << line;
  }
  // The render reached the new module and kept it.
  ASSERT_FALSE(state.moduleNames.IsEmpty());
  EXPECT_EQ(state.moduleNames.Last(), type.name);
  EXPECT_EQ(tree.GetChildCount(tree.GetChild(tree.GetRoot(), 0)), 5u);
  EXPECT_EQ(view.imageWidth, 32);
  EXPECT_EQ(view.imageHeight, 32);
}

std::string ParamName(const ::testing::TestParamInfo<NewModuleRender::ParamType>& info)
{
  const NumberFormat format = std::get<1>(info.param);
  return std::string(GetModuleType(std::get<0>(info.param)).name) + (format.decimalComma ? "_Comma" : "_Point");
}

INSTANTIATE_TEST_SUITE_P(AllTypes, NewModuleRender,
                         ::testing::Combine(::testing::Range<std::size_t>(0, ModuleTypeCount()),
                                            ::testing::Values(kPointBuild, kCommaBuild)),
                         ParamName);

} // namespace
