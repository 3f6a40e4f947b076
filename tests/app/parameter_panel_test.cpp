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
#include <wx/button.h>
#include <wx/textctrl.h>

#include <cstdlib>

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

  /// Gives the item a value, as if typed in the tree, and waits until the
  /// panel shows it in row n.
  void ShowValue(texmill::TreeItem item, std::size_t n, const wxString& value)
  {
    Project().SetLabel(item, Project().GetLabel(item).BeforeFirst('=') + "=" + value);
    Panel().ShowSelection();
    ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending(); }));
    ASSERT_TRUE(Panel().GetShown().rows.size() > n && Panel().GetShown().rows[n].value == value);
  }

  /// Selects the row and opens its editor; returns the editor's step
  /// button.
  wxWindow* OpenStepButton(const wxString& row)
  {
    wxPGProperty* property = Grid()->GetPropertyByName(row);
    if (property == nullptr || !Grid()->SelectProperty(property, true)) {
      return nullptr;
    }
    wxWindow* secondary = Grid()->GetEditorControlSecondary();
    if (secondary == nullptr) {
      return nullptr;
    }
    return secondary->GetName() == "StepButton" ? secondary : secondary->FindWindow("StepButton");
  }

  /// A mouse event as the display server would send it to window.
  static void SendMouse(wxWindow* window, wxEventType type, wxPoint at, bool shift = false)
  {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(at);
    event.SetShiftDown(shift);
    event.SetLeftDown(type != wxEVT_LEFT_UP);
    window->ProcessWindowEvent(event);
  }

  static void SendWheel(wxWindow* window, int notches, bool shift = false)
  {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetEventObject(window);
    event.m_wheelRotation = 120 * notches;
    event.m_wheelDelta = 120;
    event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    event.SetShiftDown(shift);
    window->ProcessWindowEvent(event);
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

TEST_P(ParameterPanelTest, ASourceTypedAsAnIndexOrALabelAloneIsCompleted)
{
  // Perlin 0, Const 1, Voronoi 2, Voronoi 3, then Add with two sources.
  AppendModule(*texmill::FindModuleType("Const"));
  AppendModule(*texmill::FindModuleType("Voronoi"));
  AppendModule(*texmill::FindModuleType("Voronoi"));
  const texmill::TreeItem add = AppendModule(*texmill::FindModuleType("Add"));
  const texmill::TreeItem source = Project().GetChild(add, 1);
  Select(source);
  struct Case
  {
    const char* typed;
    const char* written;
    const char* why; ///< when it stays as typed: what the line under the grid says
  };
  const Case cases[] = {
    {"SourceModule=3", "SourceModule=3 Voronoi", nullptr},
    {"SourceModule=1", "SourceModule=1 Const", nullptr},
    // The nearest module above with the label.
    {"SourceModule=Voronoi", "SourceModule=3 Voronoi", nullptr},
    {"SourceModule=Perlin", "SourceModule=0 Perlin", nullptr},
    {"SourceModule= Voronoi ", "SourceModule=3 Voronoi", nullptr},
    {"SourceModule=2 Voronoi", "SourceModule=2 Voronoi", nullptr},
    // Nothing matches: left as typed, and the panel says why.
    {"SourceModule=4", "SourceModule=4", "No module above this one has the index 4: the sources are modules 0 to 3."},
    {"SourceModule=Billow", "SourceModule=Billow", "No module above this one has the label \"Billow\"."},
    {"SourceModule=1 Voronoi", "SourceModule=1 Voronoi", "Module 1 is \"Const\", not \"Voronoi\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const wxString before = Project().GetLabel(source);
    const size_t steps = Steps();
    const wxTreeItemId id(source.GetID());
    wxTextCtrl* editor = Tree()->EditLabel(id);
    ASSERT_NE(editor, nullptr);
    editor->SetValue(c.typed);
    Tree()->EndEditLabel(id, false);
    ASSERT_TRUE(WaitFor([&] { return Project().GetLabel(source) == c.written; })) << Project().GetLabel(source);
    EXPECT_EQ(Steps(), steps + (before == c.written ? 0 : 1));
    ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending() && Panel().GetShown().rows.size() > 1 && Panel().GetShown().rows[1].value == wxString(c.written).AfterFirst('='); }));
    if (c.why == nullptr) {
      EXPECT_TRUE(Panel().GetShown().rows[1].readable);
      EXPECT_EQ(Note(), "");
    } else {
      EXPECT_FALSE(Panel().GetShown().rows[1].readable);
      EXPECT_NE(Note().Find(c.why), wxNOT_FOUND) << Note();
    }
  }
  // The completion and the edit are one step.
  const size_t steps = Steps();
  const wxTreeItemId id(source.GetID());
  Tree()->EditLabel(id)->SetValue("SourceModule=Const");
  Tree()->EndEditLabel(id, false);
  ASSERT_TRUE(WaitFor([&] { return Project().GetLabel(source) == "SourceModule=1 Const"; }));
  EXPECT_EQ(Steps(), steps + 1);
  frame->Undo();
  EXPECT_EQ(Project().GetLabel(source), "SourceModule=1 Voronoi");
  // Fixed from the panel, typed the same way.
  ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending() && Panel().GetShown().rows.size() > 1 && !Panel().GetShown().rows[1].readable; }));
  ASSERT_TRUE(Grid()->ChangePropertyValue("row1", wxString("Voronoi")));
  EXPECT_EQ(Project().GetLabel(source), "SourceModule=3 Voronoi");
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
  // Under the grid, wrapped to its width and tall enough for every line.
  wxStaticText* line = Panel().GetHelp();
  ASSERT_TRUE(WaitFor([&] { return line->GetLabel().Freq('\n') >= 2; })) << line->GetLabel();
  const wxRect grid = Grid()->GetScreenRect();
  const wxRect shown = line->GetScreenRect();
  EXPECT_GE(shown.GetTop(), grid.GetBottom());
  EXPECT_LE(shown.GetWidth(), grid.GetWidth() + 10);
  const int lines = static_cast<int>(line->GetLabel().Freq('\n')) + 1;
  EXPECT_GE(shown.GetHeight(), lines * line->GetCharHeight()) << line->GetLabel();
  EXPECT_LE(shown.GetBottom(), frame->GetClientRect().GetHeight() + frame->GetScreenPosition().y + 100);
  EXPECT_TRUE(line->IsShownOnScreen());
}

TEST_P(ParameterPanelTest, AHeldOrDraggedStepButtonIsOneStepWhenReleased)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  const texmill::TreeItem frequency = Project().GetChild(perlin, 0);
  const texmill::TreeItem octaves = Project().GetChild(perlin, 2);
  Select(perlin);
  struct Case
  {
    texmill::TreeItem item;
    std::size_t row;
    const char* start;
    bool upper;     ///< pressed on the upper (up) half
    int dragPixels; ///< then moved up by this much while held
    bool shift;
    const char* expected; ///< the value once released
  };
  const int five = 5 * texmill::StepButton::kDragPixels; // five steps' worth of drag
  const Case cases[] = {
    // A click steps once by a tenth of the value's order of magnitude.
    {frequency, 0, "1.0", true, 0, false, "1.1"},
    {frequency, 0, "1.0", false, 0, false, "0.9"},
    {frequency, 0, "250.0", true, 0, false, "260.0"},
    // Shift: a tenth of that.
    {frequency, 0, "1.0", true, 0, true, "1.01"},
    // Pressed on the lower half and dragged up by five: the press's step
    // down, then five up.
    {frequency, 0, "2.0", false, five, false, "2.4"},
    {frequency, 0, "2.0", true, -five, false, "1.6"},
    {octaves, 2, "6", true, five, false, "12"},
    // Held to the integer's bounds.
    {octaves, 2, "6", true, 10 * five, false, "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const wxString key = Project().GetLabel(c.item).BeforeFirst('=');
    ShowValue(c.item, c.row, Num(c.start));
    wxWindow* button = OpenStepButton(wxString::Format("row%zu", c.row));
    ASSERT_NE(button, nullptr);
    const wxString before = Project().GetLabel(c.item);
    const size_t steps = Steps();
    const wxSize size = button->GetClientSize();
    const wxPoint press(size.x / 2, c.upper ? size.y / 4 : size.y * 3 / 4);
    SendMouse(button, wxEVT_LEFT_DOWN, press, c.shift);
    for (int moved = 1; moved <= std::abs(c.dragPixels); ++moved) {
      SendMouse(button, wxEVT_MOTION, press - wxPoint(0, c.dragPixels > 0 ? moved : -moved), c.shift);
    }
    // Written at once for the live preview, but no step yet.
    EXPECT_NE(Project().GetLabel(c.item), before);
    EXPECT_EQ(Steps(), steps);
    SendMouse(button, wxEVT_LEFT_UP, press);
    EXPECT_EQ(Project().GetLabel(c.item), key + "=" + Num(c.expected));
    EXPECT_EQ(Steps(), steps + 1);
    frame->Undo();
    EXPECT_EQ(Project().GetLabel(c.item), before);
    frame->Redo();
    EXPECT_EQ(Project().GetLabel(c.item), key + "=" + Num(c.expected));
  }

  // Held still, it repeats: many steps of the label, one of the history.
  ShowValue(frequency, 0, Num("1.0"));
  wxWindow* button = OpenStepButton("row0");
  ASSERT_NE(button, nullptr);
  const size_t steps = Steps();
  SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(2, 2));
  EXPECT_TRUE(WaitFor([&] { return Project().GetLabel(frequency) == "Frequency=" + Num("1.5"); }, 3000))
    << Project().GetLabel(frequency);
  EXPECT_EQ(Steps(), steps);
  SendMouse(button, wxEVT_LEFT_UP, wxPoint(2, 2));
  EXPECT_EQ(Steps(), steps + 1);
}

TEST_P(ParameterPanelTest, WheelStepsEndAsOneStepAfterAPause)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  const texmill::TreeItem lacunarity = Project().GetChild(perlin, 1);
  Select(perlin);
  struct Case
  {
    const char* start;
    int notches;
    bool shift;
    const char* expected;
  };
  const Case cases[] = {
    {"2.0", 3, false, "2.3"},
    {"2.0", -3, true, "1.97"},
    // Below 1.0 the step is a tenth as large.
    {"1.0", -2, false, "0.89"},
    {"250.0", 1, false, "260.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ShowValue(lacunarity, 1, Num(c.start));
    wxWindow* button = OpenStepButton("row1");
    ASSERT_NE(button, nullptr);
    const size_t steps = Steps();
    for (int n = 0; n < std::abs(c.notches); ++n) {
      // Alternately on the field and on the button.
      SendWheel(n % 2 == 0 ? Grid()->GetEditorControl() : button, c.notches > 0 ? 1 : -1, c.shift);
    }
    EXPECT_EQ(Project().GetLabel(lacunarity), "Lacunarity=" + Num(c.expected));
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(Panel().InGesture());
    ASSERT_TRUE(WaitFor([&] { return !Panel().InGesture(); }, 3000));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Project().GetLabel(lacunarity), "Lacunarity=" + Num(c.expected));
  }
  // An upper bound never steps down to its lower bound (-1.0).
  const texmill::TreeItem clamp = AppendModule(*texmill::FindModuleType("Clamp"));
  Select(clamp);
  ShowValue(Project().GetChild(clamp, 2), 2, Num("-0.8"));
  wxWindow* button = OpenStepButton("row2");
  ASSERT_NE(button, nullptr);
  const size_t steps = Steps();
  for (int n = 0; n < 30; ++n) {
    SendWheel(button, -1);
  }
  Panel().EndGesture();
  EXPECT_EQ(Project().GetLabel(Project().GetChild(clamp, 2)), "UpperBound=" + Num("-0.99"));
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_NE(Note().Find("above"), wxNOT_FOUND) << Note();
}

TEST_P(ParameterPanelTest, SeedsButtonPicksANewSeedAsOneStep)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  const texmill::TreeItem seed = Project().GetChild(perlin, 5);
  Select(perlin);
  wxWindow* step = OpenStepButton("row5");
  ASSERT_NE(step, nullptr);
  wxButton* button = wxDynamicCast(step->GetParent()->FindWindow("ExtraButton"), wxButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetLabel(), "New");
  // Only Seed has it.
  ASSERT_NE(OpenStepButton("row2"), nullptr);
  EXPECT_EQ(Grid()->GetEditorControlSecondary()->GetName(), "StepButton");
  wxString last = Project().GetLabel(seed);
  for (int n = 0; n < 3; ++n) {
    step = OpenStepButton("row5");
    ASSERT_NE(step, nullptr);
    button = wxDynamicCast(step->GetParent()->FindWindow("ExtraButton"), wxButton);
    ASSERT_NE(button, nullptr);
    const size_t steps = Steps();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    const wxString label = Project().GetLabel(seed);
    long value = -1;
    EXPECT_TRUE(label.StartsWith("Seed=") && label.AfterFirst('=').ToLong(&value) && value >= 0) << label;
    EXPECT_NE(label, last);
    EXPECT_EQ(Steps(), steps + 1);
    last = label;
    ASSERT_TRUE(WaitFor([&] { return Panel().GetShown().rows.size() > 5 && Panel().GetShown().rows[5].value == label.AfterFirst('='); }));
  }
}

INSTANTIATE_TEST_SUITE_P(NumberFormats, ParameterPanelTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Comma" : "Point"; });

} // namespace
