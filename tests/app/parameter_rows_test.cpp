// What the parameter panel calls its rows and what its help line follows:
// the sources of Select, Blend and Displace by their parts, the project's
// name and size as rows of the root, and the help line of the item
// selected in the tree.

#include "gui_test_util.h"

#include "app/panels/points_editor.h"
#include "project/module_types.h"
#include "project/values.h"

#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using namespace texmill_test;

namespace
{

bool XKeys(const std::string& keys)
{
  return std::system(("xdotool key --delay 40 " + keys).c_str()) == 0;
}

class ParameterRows : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    frame->GetMenuBar()->Check(ID_MENUAUTORENDER, false);
    TakeFirstSelection(frame);
  }

  texmill::ParameterPanel& Panel() { return frame->GetParameterPanel(); }
  wxPropertyGrid* Grid() { return Panel().GetGrid(); }
  texmill::ProjectTree& Project() { return frame->GetProject(); }
  texmill::TreeItem Modules() { return Project().GetChild(Project().GetRoot(), 0); }

  texmill::TreeItem Append(const char* typeName)
  {
    const texmill::ModuleType& type = *texmill::FindModuleType(typeName);
    const texmill::TreeItem module = Project().AppendItem(Modules(), type.name);
    Project().SetBold(module);
    for (int i = 0; i < type.sourceCount; ++i) {
      Project().AppendItem(module, "SourceModule=0 Perlin");
    }
    for (const wxString& line : texmill::DefaultModuleLines(type, DecimalComma())) {
      Project().AppendItem(module, line);
    }
    return module;
  }

  /// Selects the item in the tree and waits for the panel to show it.
  void Select(texmill::TreeItem item)
  {
    Project().SelectItem(item);
    WaitForPanel();
  }

  void WaitForPanel()
  {
    ASSERT_TRUE(WaitFor([this] { return !Panel().IsShowPending() && Grid()->GetPropertyByName("row0") != nullptr; }));
  }

  std::vector<wxString> RowLabels()
  {
    std::vector<wxString> labels;
    for (std::size_t n = 0;; ++n) {
      wxPGProperty* row = Grid()->GetPropertyByName(wxString::Format("row%zu", n));
      if (row == nullptr) {
        return labels;
      }
      labels.push_back(row->GetLabel());
    }
  }

  wxString Help()
  {
    wxString text = Panel().GetHelp()->GetLabel();
    text.Replace("\n", " ");
    return text;
  }

  wxString Note() { return Panel().GetNote()->GetLabel(); }
};

TEST_F(ParameterRows, SelectBlendAndDisplaceShowTheirSourcesByTheirPartsAndTheFileKeepsItsKeys)
{
  // Module 1: another source to choose.
  Append("Const");
  struct Case
  {
    const char* type;
    std::vector<wxString> rows;
  };
  const Case cases[] = {
    {"Select", {"Source 1", "Source 2", "Control", "EdgeFalloff", "LowerBound", "UpperBound"}},
    {"Blend", {"Source 1", "Source 2", "Control"}},
    {"Displace", {"Source", "X Displacement", "Y Displacement", "Z Displacement"}},
    // Types whose sources have no parts of their own keep the key.
    {"Add", {"SourceModule", "SourceModule"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const texmill::TreeItem module = Append(c.type);
    Select(module);
    EXPECT_EQ(RowLabels(), c.rows);

    // The last source changed in the panel: the file's key stays.
    const std::size_t last = static_cast<std::size_t>(texmill::FindModuleType(c.type)->sourceCount) - 1;
    ASSERT_TRUE(Grid()->ChangePropertyValue(wxString::Format("row%zu", last), 1L)) << Note();
    EXPECT_EQ(Project().GetLabel(Project().GetChild(module, last)), "SourceModule=1 Const");

    // The help line calls it by its part too.
    Select(Project().GetChild(module, last));
    EXPECT_TRUE(Help().StartsWith(c.rows[last] + ": ")) << Help();
    Project().Delete(module);
  }
}

// Up and Down in the tree, pressed for real: the help line shows the item
// selected, a module's help for the module.
TEST_F(ParameterRows, TheHelpLineFollowsTheItemSelectedInTheTree)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  wxTreeCtrl* tree = Tree();
  tree->Expand(texmill::TreeCtrlProject::ToId(perlin));
  Select(perlin);
  ASSERT_TRUE(FocusForKeys(tree));
  EXPECT_TRUE(Help().StartsWith("Perlin: ")) << Help();

  const char* const keys[] = {"Frequency: ", "Lacunarity: ", "OctaveCount: "};
  for (const char* key : keys) {
    ASSERT_TRUE(XKeys("Down"));
    ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending() && Help().StartsWith(key); })) << key << " / " << Help();
    // The row of the item is the grid's selection.
    wxPGProperty* selected = Grid()->GetSelection();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetLabel() + ": ", key);
  }
  // Back up to the module: its help again, no row selected.
  ASSERT_TRUE(XKeys("Up Up Up"));
  ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending() && Help().StartsWith("Perlin: "); })) << Help();
  EXPECT_EQ(Grid()->GetSelection(), nullptr);
}

TEST_F(ParameterRows, TheProjectsNameAndSizeAreRowsOfTheRoot)
{
  Select(Project().GetRoot());
  EXPECT_EQ(RowLabels(), (std::vector<wxString>{"Name", "Width", "Height"}));
  EXPECT_EQ(Grid()->GetPropertyByName("row0")->GetValueAsString(), "Default");
  EXPECT_EQ(Grid()->GetPropertyByName("row1")->GetValueAsString(), "512");
  EXPECT_EQ(Grid()->GetPropertyByName("row2")->GetValueAsString(), "512");
  EXPECT_TRUE(Help().StartsWith("Project: ")) << Help();

  // Each change writes the root's label, one step each.
  const std::size_t steps = frame->GetDocument().GetHistory().GetCommands().GetCount();
  ASSERT_TRUE(Grid()->ChangePropertyValue("row1", 640L)) << Note();
  EXPECT_EQ(Project().GetLabel(Project().GetRoot()), "Project Default 640x512");
  WaitForPanel();
  ASSERT_TRUE(Grid()->ChangePropertyValue("row0", wxString("Red Planet"))) << Note();
  EXPECT_EQ(Project().GetLabel(Project().GetRoot()), "Project Red Planet 640x512");
  WaitForPanel();
  ASSERT_TRUE(Grid()->ChangePropertyValue("row2", 100L)) << Note();
  EXPECT_EQ(Project().GetLabel(Project().GetRoot()), "Project Red Planet 640x100");
  EXPECT_EQ(frame->GetDocument().GetHistory().GetCommands().GetCount(), steps + 3);
  WaitForPanel();
  EXPECT_EQ(Grid()->GetPropertyByName("row0")->GetValueAsString(), "Red Planet");

  // The label's limits: a size the label cannot hold is refused.
  for (long refused : {-1L, static_cast<long>(INT_MAX)}) {
    SCOPED_TRACE(refused);
    WaitForPanel();
    EXPECT_FALSE(Grid()->ChangePropertyValue("row1", refused));
    EXPECT_EQ(Project().GetLabel(Project().GetRoot()), "Project Red Planet 640x100");
  }

  // The render reads the label: the title shows the new name.
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_TRUE(frame->GetTitle().StartsWith("Texmill - Red Planet")) << frame->GetTitle();

  frame->GetDocument().Undo();
  frame->GetDocument().Undo();
  frame->GetDocument().Undo();
  EXPECT_EQ(Project().GetLabel(Project().GetRoot()), "Project Default 512x512");
}

// The control points keep the rules the model and the render keep: a list
// the module refuses is no value of its row (the render's line says why),
// and the table refuses a point past the most a module takes.
TEST_F(ParameterRows, ControlPointsKeepTheModulesRules)
{
  const texmill::NumberFormat format = texmill::NumberFormat::FromComma(DecimalComma());
  const texmill::TreeItem curve = Append("Curve");
  Project().SetLabel(Project().GetChild(curve, 1), "ControlPoints=" + format.Points({-1, -1, 0, 0, 1, 1}));
  Select(curve);
  ASSERT_EQ(Panel().GetShown().rows.size(), 2u);
  const texmill::ParameterRow& row = Panel().GetShown().rows[1];
  EXPECT_FALSE(row.readable);
  EXPECT_EQ(row.problem,
            "Error: Bad module parameter. The curve requires at least 4 control points (8 values). Render stopped.");
  EXPECT_FALSE(Panel().GetPoints()->IsShown());

  const texmill::TreeItem terrace = Append("Terrace");
  const texmill::TreeItem points = Project().GetChild(terrace, 1);
  std::vector<double> most;
  for (int n = 0; n < texmill::kMostControlPoints; ++n) {
    most.push_back(n);
  }
  const wxString full = "ControlPoints=" + format.Points(most);
  Project().SetLabel(points, full);
  Select(terrace);
  texmill::PointsEditor* editor = Panel().GetPoints();
  ASSERT_TRUE(WaitFor([&] { return editor->IsShown(); }));
  const std::size_t steps = frame->GetDocument().GetHistory().GetCommands().GetCount();
  EXPECT_FALSE(editor->AddPoint());
  EXPECT_NE(Note().Find("at most 1024"), wxNOT_FOUND) << Note();
  EXPECT_EQ(Project().GetLabel(points), full);
  EXPECT_EQ(frame->GetDocument().GetHistory().GetCommands().GetCount(), steps);
}

} // namespace
