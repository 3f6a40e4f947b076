// The parameter panel: every parameter kind of the module-type table
// changed in the grid writes the label a typed edit would, in both number
// formats, as one step; refused values write nothing; the panel follows the
// tree's selection and shows a label it cannot read; the live preview
// follows a change.

#include "gui_test_util.h"

#include "project/default_project.h"
#include "project/module_types.h"

#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using texmill_test::TexmillFrameTest;
using texmill_test::WaitFor;

namespace
{

class ParameterPanelTest : public TexmillFrameTest, public ::testing::WithParamInterface<bool>
{
protected:
  bool DecimalComma() const override { return GetParam(); }

  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    frame->GetMenuBar()->Check(ID_MENUAUTORENDER, false);
    texmill_test::TakeFirstSelection(frame);
  }

  texmill::ParameterPanel& Panel() { return frame->GetParameterPanel(); }
  wxPropertyGrid* Grid() { return Panel().GetGrid(); }
  texmill::ProjectTree& Project() { return frame->GetProject(); }
  texmill::TreeItem Modules() { return Project().GetChild(Project().GetRoot(), 0); }
  size_t Steps() { return frame->GetHistory().GetCommands().GetCount(); }

  /// A number as this build writes it.
  wxString Num(const char* text) { return texmill::DefaultText(text, GetParam()); }
  /// A list of points as this build writes it.
  wxString Points(const char* text)
  {
    wxString s(text);
    if (GetParam()) {
      s.Replace(",", ";");
      s.Replace(".", ",");
    }
    return s;
  }

  /// Selects the item and waits until the panel shows its module.
  void Select(texmill::TreeItem item)
  {
    Project().SelectItem(item);
    const texmill::TreeItem module = texmill::ModuleOf(Project(), item);
    ASSERT_TRUE(WaitFor([&] {
      const bool rows = Grid()->GetPropertyByName("row0") != nullptr;
      return Panel().GetShown().module == module && (rows || !module.IsOk());
    }));
  }

  /// Appends a module of the type, its sources on module 0.
  texmill::TreeItem AppendModule(const texmill::ModuleType& type)
  {
    texmill::TreeItem module = Project().AppendItem(Modules(), type.name);
    Project().SetBold(module);
    for (int i = 0; i < type.sourceCount; ++i) {
      Project().AppendItem(module, "SourceModule=0 Perlin");
    }
    for (const wxString& line : texmill::DefaultModuleLines(type, GetParam())) {
      Project().AppendItem(module, line);
    }
    return module;
  }

  /// The line under the grid, as one line: it wraps to the panel's width.
  wxString Note()
  {
    wxString note = Panel().GetNote()->GetLabel();
    note.Replace("\n", " ");
    return note;
  }
};

TEST_P(ParameterPanelTest, EveryKindWritesTheLabelATypedEditWouldAsOneStep)
{
  // Perlin is module 0, Const module 1: a source link can change to it.
  AppendModule(*texmill::FindModuleType("Const"));
  for (std::size_t t = 0; t < texmill::ModuleTypeCount(); ++t) {
    const texmill::ModuleType& type = texmill::GetModuleType(t);
    SCOPED_TRACE(type.name);
    const texmill::TreeItem module = AppendModule(type);
    Select(module);
    ASSERT_EQ(Panel().GetShown().type, &type);
    ASSERT_EQ(Panel().GetShown().rows.size(), type.paramCount);
    for (std::size_t n = 0; n < type.paramCount; ++n) {
      const texmill::ParamSpec& param = type.params[n];
      SCOPED_TRACE(param.key);
      wxVariant value;
      wxString expected;
      switch (param.kind) {
      case texmill::ParamKind::Real:
        value = 2.5;
        expected = Num("2.5");
        break;
      case texmill::ParamKind::UpperBound:
        // Above the lower bound just set to 2.5.
        value = 3.5;
        expected = Num("3.5");
        break;
      case texmill::ParamKind::Int:
        // No default is this: the change writes a new label.
        value = static_cast<long>(param.lower + 3);
        expected = wxString::Format("%d", param.lower + 3);
        break;
      case texmill::ParamKind::Quality:
        value = 1L;
        expected = "QUALITY_STD";
        break;
      case texmill::ParamKind::Bool:
        value = false;
        expected = "false";
        break;
      case texmill::ParamKind::Source:
        value = 1L;
        expected = "1 Const";
        break;
      case texmill::ParamKind::CurvePoints:
        expected = Points("-1.0,-1.0,0.0,0.2,0.5,0.5,1.0,1.0");
        value = expected;
        break;
      case texmill::ParamKind::TerracePoints:
        expected = Points("-1.0,0.0,1.0");
        value = expected;
        break;
      }
      const texmill::TreeItem item = Project().GetChild(module, n);
      const wxString before = Project().GetLabel(item);
      const size_t steps = Steps();
      ASSERT_TRUE(Grid()->ChangePropertyValue(wxString::Format("row%zu", n), value)) << Note();
      EXPECT_EQ(Project().GetLabel(item), wxString(param.key) + "=" + expected);
      EXPECT_EQ(Steps(), steps + 1);
      ASSERT_TRUE(WaitFor([&] { return Grid()->GetPropertyByName(wxString::Format("row%zu", n)) != nullptr && Panel().GetShown().rows.size() == type.paramCount && Panel().GetShown().rows[n].value == expected; }));
      EXPECT_TRUE(Panel().GetShown().rows[n].readable) << Panel().GetShown().rows[n].problem;
      // The step undoes and redoes as a label edit does.
      if (n == type.paramCount - 1) {
        frame->Undo();
        EXPECT_EQ(Project().GetLabel(item), before);
        frame->Redo();
        EXPECT_EQ(Project().GetLabel(item), wxString(param.key) + "=" + expected);
      }
    }
    Project().Delete(module);
  }
}

TEST_P(ParameterPanelTest, RefusedValuesWriteNothingAndShowWhy)
{
  const texmill::TreeItem clamp = AppendModule(*texmill::FindModuleType("Clamp"));
  const texmill::TreeItem curve = AppendModule(*texmill::FindModuleType("Curve"));
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  struct Case
  {
    texmill::TreeItem module;
    std::size_t row;
    wxVariant value;
    const char* why; ///< a text the line under the grid must hold
  };
  const Case cases[] = {
    {perlin, 2, wxVariant(0L), "30"},           // OctaveCount below 1
    {perlin, 2, wxVariant(31L), "30"},          // and above 30
    {clamp, 2, wxVariant(-2.0), "above"},        // an upper bound below the lower
    {curve, 1, wxVariant(Points("-1.0,-1.0,0.0,x,1.0,1.0,0.5,0.5")), "Error"}, // a point that is no number
    {curve, 1, wxVariant(Points("-1.0,-1.0,1.0")), "Error"},                    // too few values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.MakeString());
    Select(c.module);
    const texmill::TreeItem item = Project().GetChild(c.module, c.row);
    const wxString before = Project().GetLabel(item);
    const size_t steps = Steps();
    EXPECT_FALSE(Grid()->ChangePropertyValue(wxString::Format("row%zu", c.row), c.value));
    EXPECT_EQ(Project().GetLabel(item), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_NE(Note().Find(c.why), wxNOT_FOUND) << Note();
  }
}

TEST_P(ParameterPanelTest, FollowsTheSelection)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  const texmill::TreeItem seed = Project().GetChild(perlin, 5);
  const texmill::TreeItem renderer = Project().GetChild(Project().GetRoot(), 1);
  struct Case
  {
    texmill::TreeItem selected;
    std::size_t rows;
  };
  for (const Case& c : {Case{perlin, 6}, Case{renderer, 0}, Case{seed, 6}, Case{Project().GetChild(renderer, 0), 0}}) {
    Select(c.selected);
    ASSERT_EQ(Panel().GetShown().rows.size(), c.rows);
    for (std::size_t n = 0; n < c.rows; ++n) {
      // One row per item, in the module's order, named by the label's key.
      wxPGProperty* row = Grid()->GetPropertyByName(wxString::Format("row%zu", n));
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->GetLabel() + "=" + row->GetValueAsString(), Project().GetLabel(Project().GetChild(perlin, n)));
    }
  }
}

TEST_P(ParameterPanelTest, ATypoTypedInTheTreeShowsInThePanelAndIsFixedThere)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  const texmill::TreeItem frequency = Project().GetChild(perlin, 0);
  Select(frequency);
  const wxTreeItemId id(frequency.GetID());
  wxTextCtrl* editor = Tree()->EditLabel(id);
  ASSERT_NE(editor, nullptr);
  editor->SetValue("Frequency=" + Num("1.5") + "x");
  Tree()->EndEditLabel(id, false);
  ASSERT_TRUE(WaitFor([&] { return !Panel().GetShown().rows.empty() && !Panel().GetShown().rows[0].readable; }));
  wxPGProperty* row = Grid()->GetPropertyByName("row0");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetValueAsString(), Num("1.5") + "x");
  EXPECT_NE(Note().Find("Frequency: Error"), wxNOT_FOUND) << Note();
  // Still not a number: refused. Then a number, with either separator.
  EXPECT_FALSE(Grid()->ChangePropertyValue("row0", wxString("1.5y")));
  EXPECT_EQ(Project().GetLabel(frequency), "Frequency=" + Num("1.5") + "x");
  ASSERT_TRUE(Grid()->ChangePropertyValue("row0", Num("3.5")));
  EXPECT_EQ(Project().GetLabel(frequency), "Frequency=" + Num("3.5"));
  ASSERT_TRUE(WaitFor([&] { return !Panel().GetShown().rows.empty() && Panel().GetShown().rows[0].readable; }));
  EXPECT_EQ(Note(), "");
}

TEST_P(ParameterPanelTest, AChangeStartsTheLivePreview)
{
  int renders = 0;
  frame->SetAutoRenderHook([&](texmill::RenderMode) { ++renders; });
  frame->GetMenuBar()->Check(ID_MENUAUTORENDER, true);
  frame->GetAutoRenderTimer().Start(2000);
  frame->GetRenderState().changed = false;
  Select(Project().GetChild(Modules(), 0));
  ASSERT_TRUE(Grid()->ChangePropertyValue("row0", 3.0));
  EXPECT_TRUE(WaitFor([&] { return renders > 0; }, 3000));
}

TEST_P(ParameterPanelTest, TheHelpLineSaysWhatTheParameterAndTheTypeDo)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  Select(perlin);
  auto help = [this] {
    wxString text = Panel().GetHelp()->GetLabel();
    text.Replace("\n", " ");
    return text;
  };
  EXPECT_TRUE(help().StartsWith("Perlin: ")) << help();
  wxPGProperty* octaves = Grid()->GetPropertyByName("row2");
  ASSERT_NE(octaves, nullptr);
  Grid()->SelectProperty(octaves);
  // Selecting from code sends no event: send the one a click would.
  wxPropertyGridEvent selected(wxEVT_PG_SELECTED, Grid()->GetId());
  selected.SetPropertyGrid(Grid());
  selected.SetProperty(octaves);
  Grid()->ProcessWindowEvent(selected);
  EXPECT_NE(help().Find("OctaveCount: "), wxNOT_FOUND) << help();
  EXPECT_NE(help().Find("from 1 to 30"), wxNOT_FOUND) << help();
  EXPECT_NE(help().Find("Perlin: "), wxNOT_FOUND) << help();
}

INSTANTIATE_TEST_SUITE_P(NumberFormats, ParameterPanelTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Comma" : "Point"; });

} // namespace
