// The parameter panel: every parameter kind of the module-type table, and
// every item of the Renderer section, changed in the grid writes the label
// a typed edit would, in both number formats, as one step; refused values
// write nothing; the panel follows the tree's selection and shows a label
// it cannot read; the live preview follows a change.

#include "gui_test_util.h"
#include "tests/app/render/colour_dialog_expect.h"

#include "app/panels/points_editor.h"
#include "project/default_project.h"
#include "project/module_types.h"

#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using texmill_test::TexmillFrameTest;
using texmill_test::WaitFor;

namespace
{

/// Presses keys through the display server with xdotool, as a user does
/// (to the window under the pointer, see FocusForKeys).
bool XKeys(const std::string& keys)
{
  return std::system(("xdotool key --delay 40 " + keys).c_str()) == 0;
}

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
  size_t Steps() { return frame->GetDocument().GetHistory().GetCommands().GetCount(); }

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

  /// Selects the item and waits until the panel shows its module, or the
  /// Renderer section.
  void Select(texmill::TreeItem item)
  {
    Project().SelectItem(item);
    const texmill::TreeItem module = texmill::ModuleOf(Project(), item);
    const texmill::TreeItem renderer = texmill::RendererSectionOf(Project(), item);
    ASSERT_TRUE(WaitFor([&] {
      const bool rows = Grid()->GetPropertyByName("row0") != nullptr;
      return !Panel().IsShowPending() && Panel().GetShown().module == module &&
             Panel().GetShown().renderer == renderer && (rows || (!module.IsOk() && !renderer.IsOk()));
    }));
  }

  texmill::TreeItem Renderer() { return Project().GetChild(Project().GetRoot(), 1); }

  /// The items of the Renderer section that have a row, in the default
  /// project's layout: the six light items, then the bounds of the plane
  /// (after its Seamless item), the sphere and the cylinder.
  std::vector<texmill::TreeItem> RendererItems()
  {
    std::vector<texmill::TreeItem> items;
    for (std::size_t n = 0; n < 6; ++n) {
      items.push_back(Project().GetChild(Renderer(), n));
    }
    for (std::size_t section = 6; section < 9; ++section) {
      const std::size_t first = section == 6 ? 1 : 0;
      for (std::size_t n = first; n < first + 4; ++n) {
        items.push_back(Project().GetChild(Project().GetChild(Renderer(), section), n));
      }
    }
    return items;
  }

  /// Waits until the grid shows the project's labels again after a change.
  void WaitForRows()
  {
    ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending() && Grid()->GetPropertyByName("row0") != nullptr; }));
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
        frame->GetDocument().Undo();
        EXPECT_EQ(Project().GetLabel(item), before);
        frame->GetDocument().Redo();
        EXPECT_EQ(Project().GetLabel(item), wxString(param.key) + "=" + expected);
      }
    }
    Project().Delete(module);
  }
}

TEST_P(ParameterPanelTest, EveryRendererRowWritesTheLabelATypedEditWouldAsOneStep)
{
  Select(Renderer());
  const std::vector<texmill::TreeItem> items = RendererItems();
  struct Case
  {
    wxVariant value;
    const char* expected; ///< the label written, with decimal points
  };
  // In the rows' order; each pair of bounds stays in order after each
  // change.
  const Case cases[] = {
    {90.5, "LightAzimuth=90.5"},
    {0.25, "LightBrightness=0.25"},
    {wxString("rgba(10,20,30,40)"), "LightColor=rgba(10,20,30,40)"},
    {2.5, "LightContrast=2.5"},
    {30.0, "LightElev=30.0"},
    // Zero is an intensity the renderer takes.
    {0.0, "LightIntensity=0.0"},
    {-2.0, "LowerXBound=-2.0"},
    {2.0, "UpperXBound=2.0"},
    {0.5, "LowerZBound=0.5"},
    {0.75, "UpperZBound=0.75"},
    {-45.0, "SouthLatBound=-45.0"},
    {45.0, "NorthLatBound=45.0"},
    {-90.0, "WestLonBound=-90.0"},
    {90.0, "EastLonBound=90.0"},
    {0.0, "LowerAngleBound=0.0"},
    {270.0, "UpperAngleBound=270.0"},
    {-1.0, "LowerHeightBound=-1.0"},
    {1.0, "UpperHeightBound=1.0"},
  };
  ASSERT_EQ(Panel().GetShown().rows.size(), std::size(cases));
  ASSERT_EQ(items.size(), std::size(cases));
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.expected);
    const wxString expected = Num(c.expected);
    const texmill::TreeItem item = items[n];
    const wxString before = Project().GetLabel(item);
    const size_t steps = Steps();
    ASSERT_TRUE(Grid()->ChangePropertyValue(wxString::Format("row%zu", n), c.value)) << Note();
    EXPECT_EQ(Project().GetLabel(item), expected);
    EXPECT_EQ(Steps(), steps + 1);
    frame->GetDocument().Undo();
    EXPECT_EQ(Project().GetLabel(item), before);
    frame->GetDocument().Redo();
    EXPECT_EQ(Project().GetLabel(item), expected);
    // The grid shows the Renderer section again, the value as written.
    WaitForRows();
    ASSERT_TRUE(Panel().GetShown().renderer.IsOk());
    EXPECT_EQ(Grid()->GetPropertyByName(wxString::Format("row%zu", n))->GetValueAsString(), expected.AfterFirst('='));
    EXPECT_EQ(Note(), "");
  }
}

TEST_P(ParameterPanelTest, RendererValuesOutOfRangeAreRefusedWithTheRange)
{
  Select(Renderer());
  const std::vector<texmill::TreeItem> items = RendererItems();
  struct Case
  {
    std::size_t row;
    wxVariant value;
    const char* why; ///< what the line under the grid says
  };
  const Case cases[] = {
    {3, 0.0, "The value must lie above 0.0."},           // LightContrast
    {3, -1.0, "The value must lie above 0.0."},          // LightContrast
    {5, -0.5, "The value must not lie below 0.0."},      // LightIntensity
    {6, 1.0, "The value must lie below 1.0."},           // LowerXBound, at its upper bound
    {9, -2.0, "The value must lie above -1.0."},         // UpperZBound
    {11, -90.0, "The value must lie above -90.0."},      // NorthLatBound
    {12, std::numeric_limits<double>::infinity(), "The value must be a finite number."}, // WestLonBound
    {16, 20.0, "The value must lie below 10.0."},        // LowerHeightBound
    {2, wxString("rgba(300,0,0,0)"), "Failed to parse color values from \"rgba(300,0,0,0)\""},
    {2, wxString("rgba(1,2,3)"), "Failed to parse color values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const texmill::TreeItem item = items[c.row];
    const wxString before = Project().GetLabel(item);
    const size_t steps = Steps();
    EXPECT_FALSE(Grid()->ChangePropertyValue(wxString::Format("row%zu", c.row), c.value));
    EXPECT_EQ(Project().GetLabel(item), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_NE(Note().Find(c.why), wxNOT_FOUND) << Note();
  }
}

TEST_P(ParameterPanelTest, TheLightColoursPickerKeepsAlphaAsOneStep)
{
  const texmill::TreeItem colour = RendererItems()[2];
  Select(colour);
  auto openButton = [this]() -> wxWindow* {
    wxPGProperty* row = Grid()->GetPropertyByName("row2");
    if (row == nullptr || !Grid()->SelectProperty(row, true)) {
      return nullptr;
    }
    return Grid()->GetEditorControlSecondary();
  };
  struct Case
  {
    wxColour choice;
    int answer;
    wxColour initial;  ///< the colour the dialog opens with
    const char* label; ///< the label after it
  };
  const Case cases[] = {
    {wxColour(10, 20, 30, 40), wxID_OK, wxColour(255, 255, 255, 0), "LightColor=rgba(10,20,30,40)"},
    {wxColour(1, 2, 3, 4), wxID_CANCEL, wxColour(10, 20, 30, 40), "LightColor=rgba(10,20,30,40)"},
    {wxColour(255, 0, 0, 255), wxID_OK, wxColour(10, 20, 30, 40), "LightColor=rgba(255,0,0,255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WaitForRows();
    wxWindow* button = openButton();
    ASSERT_NE(button, nullptr);
    const size_t steps = Steps();
    auto seen = std::make_shared<texmill_test::ColourDialogSeen>();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    wxTEST_DIALOG(button->ProcessWindowEvent(click), texmill_test::ExpectColourDialog(seen, c.choice, c.answer));
    ASSERT_TRUE(seen->shown);
    EXPECT_TRUE(seen->chooseAlpha);
    EXPECT_EQ(seen->initial, c.initial) << seen->initial.GetAsString(wxC2S_CSS_SYNTAX);
    EXPECT_EQ(seen->initial.Alpha(), c.initial.Alpha());
    EXPECT_EQ(Project().GetLabel(colour), c.label);
    EXPECT_EQ(Steps(), steps + (c.answer == wxID_OK ? 1 : 0));
  }
  frame->GetDocument().Undo();
  EXPECT_EQ(Project().GetLabel(colour), "LightColor=rgba(10,20,30,40)");
  frame->GetDocument().Undo();
  EXPECT_EQ(Project().GetLabel(colour), "LightColor=rgba(255,255,255,0)");
}

TEST_P(ParameterPanelTest, ARendererValueTheRenderWouldRefuseShowsInThePanel)
{
  const std::vector<texmill::TreeItem> items = RendererItems();
  struct Case
  {
    std::size_t row;
    const char* typed; ///< the label typed in the tree, with decimal points
    bool readable;     ///< the row can show it as a value
    const char* why;   ///< what the line under the grid says
    wxVariant fix;     ///< then entered in the panel
    const char* fixed; ///< the label it writes, with decimal points
  };
  const Case cases[] = {
    {4, "LightElev=4x", false, "LightElev: Error: Bad renderer parameter. Failed to parse double value from \"4x\"",
     Num("4.5"), "LightElev=4.5"},
    {2, "LightColor=rgba(1,2,3)", false, "LightColor: Error: Bad renderer parameter. Failed to parse color values",
     wxString("rgba(1,2,3,255)"), "LightColor=rgba(1,2,3,255)"},
    {3, "LightContrast=0.0", true, "LightContrast: The value must lie above 0.0.", 1.5, "LightContrast=1.5"},
    {7, "UpperXBound=-2.0", true, "UpperXBound: The value must lie above -1.0.", 1.0, "UpperXBound=1.0"},
    {14, "LowerAngleBound=nan", true, "LowerAngleBound: The value must be a finite number.", -90.0,
     "LowerAngleBound=-90.0"},
  };
  Select(Renderer());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const texmill::TreeItem item = items[c.row];
    Project().SetLabel(item, Num(c.typed));
    Panel().ShowSelection();
    WaitForRows();
    const texmill::ParameterRow& row = Panel().GetShown().rows[c.row];
    EXPECT_EQ(row.readable, c.readable);
    EXPECT_NE(Note().Find(c.why), wxNOT_FOUND) << Note();
    wxPGProperty* property = Grid()->GetPropertyByName(wxString::Format("row%zu", c.row));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetLabel() + "=" + property->GetValueAsString(), Num(c.typed));
    // Fixed from the panel: the note goes.
    const size_t steps = Steps();
    ASSERT_TRUE(Grid()->ChangePropertyValue(wxString::Format("row%zu", c.row), c.fix)) << Note();
    EXPECT_EQ(Project().GetLabel(item), Num(c.fixed));
    EXPECT_EQ(Steps(), steps + 1);
    WaitForRows();
    EXPECT_EQ(Note(), "");
  }
}

TEST_P(ParameterPanelTest, TheRenderersHelpLinesSayWhatEachItemDoes)
{
  const std::vector<texmill::TreeItem> items = RendererItems();
  struct Case
  {
    texmill::TreeItem selected;
    std::vector<const char*> parts; ///< the help line holds each
  };
  const Case cases[] = {
    {Renderer(), {"Renderer: "}},
    {items[3], {"LightContrast: ", "above 0", "Renderer: "}},
    {items[5], {"LightIntensity: ", "0 or more", "Renderer: "}},
    {items[2], {"LightColor: ", "rgba(red,green,blue,alpha)", "alpha"}},
    {items[6], {"LowerXBound: ", "below UpperXBound", "PlanarVedodir: "}},
    {items[11], {"NorthLatBound: ", "above SouthLatBound", "SphericalVedodir: "}},
    {items[16], {"LowerHeightBound: ", "below UpperHeightBound", "CylindricalVedodir: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts.front());
    Select(c.selected);
    ASSERT_TRUE(WaitFor([&] { return Panel().GetHelp()->GetLabel().Contains(c.parts.front()); }))
      << Panel().GetHelp()->GetLabel();
    wxString help = Panel().GetHelp()->GetLabel();
    help.Replace("\n", " ");
    for (const char* part : c.parts) {
      EXPECT_NE(help.Find(part), wxNOT_FOUND) << help;
    }
  }
}

TEST_P(ParameterPanelTest, RendererNumbersStepWithinTheirRangeAsOneStep)
{
  // A lower bound stepped up stops short of its upper bound.
  const texmill::TreeItem lower = RendererItems()[6];
  Select(lower);
  ShowValue(lower, 6, Num("0.96"));
  wxWindow* button = OpenStepButton("row6");
  ASSERT_NE(button, nullptr);
  const size_t steps = Steps();
  for (int n = 0; n < 6; ++n) {
    SendWheel(button, 1);
  }
  Panel().EndGesture();
  EXPECT_EQ(Project().GetLabel(lower), "LowerXBound=" + Num("0.99"));
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_NE(Note().Find("The value must lie below 1.0."), wxNOT_FOUND) << Note();
  frame->GetDocument().Undo();
  EXPECT_EQ(Project().GetLabel(lower), "LowerXBound=" + Num("0.96"));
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
  std::vector<texmill::TreeItem> perlinItems;
  for (std::size_t n = 0; n < 6; ++n) {
    perlinItems.push_back(Project().GetChild(perlin, n));
  }
  const std::vector<texmill::TreeItem> rendererItems = RendererItems();
  const texmill::TreeItem planar = Project().GetChild(Renderer(), 6);
  const texmill::TreeItem westBound = rendererItems[12];
  struct Case
  {
    texmill::TreeItem selected;
    const std::vector<texmill::TreeItem>* items;
  };
  const std::vector<texmill::TreeItem> none;
  const Case cases[] = {
    {perlin, &perlinItems},        {Renderer(), &rendererItems}, {seed, &perlinItems},
    {rendererItems[4], &rendererItems}, {planar, &rendererItems}, {westBound, &rendererItems},
    {Modules(), &none},            {perlin, &perlinItems},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Project().GetLabel(c.selected));
    Select(c.selected);
    ASSERT_EQ(Panel().GetShown().rows.size(), c.items->size());
    EXPECT_EQ(Grid()->GetPropertyByName(wxString::Format("row%zu", c.items->size())), nullptr);
    for (std::size_t n = 0; n < c.items->size(); ++n) {
      // One row per item, in the tree's order, named by the label's key.
      wxPGProperty* row = Grid()->GetPropertyByName(wxString::Format("row%zu", n));
      ASSERT_NE(row, nullptr);
      const texmill::TreeItem item = (*c.items)[n];
      EXPECT_EQ(row->GetLabel() + "=" + row->GetValueAsString(), Project().GetLabel(item));
      // A surface's bounds are grouped under its section's name.
      const texmill::TreeItem parent = Project().GetParent(item);
      if (parent != perlin && parent != Renderer()) {
        ASSERT_NE(row->GetParent(), nullptr);
        EXPECT_EQ(row->GetParent()->GetLabel(), Project().GetLabel(parent));
      }
      // The row of an item selected in the Renderer section is selected.
      if (item == c.selected && c.items == &rendererItems) {
        EXPECT_EQ(Grid()->GetSelection(), row);
      }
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
  const wxString status = frame->GetStatusBar()->GetStatusText();
  ASSERT_TRUE(WaitFor([&] { return !Panel().GetShown().rows.empty() && !Panel().GetShown().rows[0].readable; }));
  // The status line stays as the edit left it, and the help line says in
  // plain words what the parameter takes.
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), status);
  wxString help = Panel().GetHelp()->GetLabel();
  help.Replace("\n", " ");
  EXPECT_NE(help.Find("Frequency: "), wxNOT_FOUND) << help;
  EXPECT_NE(help.Find("A real number"), wxNOT_FOUND) << help;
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
  frame->GetDocument().Undo();
  EXPECT_EQ(Project().GetLabel(source), "SourceModule=1 Voronoi");
  // Fixed from the panel, typed the same way.
  ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending() && Panel().GetShown().rows.size() > 1 && !Panel().GetShown().rows[1].readable; }));
  ASSERT_TRUE(Grid()->ChangePropertyValue("row1", wxString("Voronoi")));
  EXPECT_EQ(Project().GetLabel(source), "SourceModule=3 Voronoi");
}

TEST_P(ParameterPanelTest, ControlPointsAreATableWithAPlotEachChangeOneStep)
{
  const texmill::TreeItem curve = AppendModule(*texmill::FindModuleType("Curve"));
  const texmill::TreeItem terrace = AppendModule(*texmill::FindModuleType("Terrace"));
  texmill::PointsEditor* points = Panel().GetPoints();
  Select(Project().GetChild(Modules(), 0));
  EXPECT_FALSE(points->IsShown());
  Select(curve);
  ASSERT_TRUE(WaitFor([&] { return points->IsShownOnScreen() && points->GetPlot()->IsShownOnScreen(); }));
  wxGrid* table = points->GetTable();
  EXPECT_EQ(table->GetNumberRows(), 4);
  EXPECT_EQ(table->GetNumberCols(), 2);
  EXPECT_EQ(table->GetCellValue(1, 0), Num("-0.5"));
  // Never fewer points than the curve takes.
  EXPECT_FALSE(points->GetRemoveButton()->IsEnabled());
  EXPECT_FALSE(points->RemovePoint());

  const texmill::TreeItem item = Project().GetChild(curve, 1);
  struct Case
  {
    std::function<bool()> change;
    bool written;
    const char* label; ///< the points after it (as before when refused)
    const char* why;   ///< refused: what the line under the grid says
  };
  const Case cases[] = {
    // Added after the selected point, halfway to the next.
    {[&] { table->SetGridCursor(1, 0); return points->AddPoint(); }, true, "-1.0,-1.0,-0.5,-0.5,0.0,0.0,0.5,0.5,1.0,1.0", nullptr},
    {[&] { return points->SetCell(0, 0, "2.0"); }, true, "2.0,-1.0,-0.5,-0.5,0.0,0.0,0.5,0.5,1.0,1.0", nullptr},
    {[&] { return points->SetCell(1, 1, Num("0.25")); }, true, "2.0,-1.0,-0.5,0.25,0.0,0.0,0.5,0.5,1.0,1.0", nullptr},
    {[&] { return points->SortPoints(); }, true, "-0.5,0.25,0.0,0.0,0.5,0.5,1.0,1.0,2.0,-1.0", nullptr},
    {[&] { table->SetGridCursor(4, 0); return points->RemovePoint(); }, true, "-0.5,0.25,0.0,0.0,0.5,0.5,1.0,1.0", nullptr},
    // Refused: a repeated input, a text that is no number.
    {[&] { return points->SetCell(0, 0, "0.5"); }, false, "-0.5,0.25,0.0,0.0,0.5,0.5,1.0,1.0", "same input"},
    {[&] { return points->SetCell(0, 1, "x"); }, false, "-0.5,0.25,0.0,0.0,0.5,0.5,1.0,1.0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const wxString before = Project().GetLabel(item);
    const size_t steps = Steps();
    EXPECT_EQ(c.change(), c.written) << Note();
    EXPECT_EQ(Project().GetLabel(item), "ControlPoints=" + Points(c.label));
    EXPECT_EQ(Steps(), steps + (c.written ? 1 : 0));
    if (c.why != nullptr) {
      EXPECT_NE(Note().Find(c.why), wxNOT_FOUND) << Note();
    }
    ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending(); }));
    // The table shows the label's points.
    ASSERT_EQ(static_cast<size_t>(table->GetNumberRows() * 2), points->GetValues().size());
    EXPECT_EQ(texmill::FormatPoints(points->GetValues(), GetParam()), Points(c.label));
    if (c.written) {
      frame->GetDocument().Undo();
      EXPECT_EQ(Project().GetLabel(item), before);
      frame->GetDocument().Redo();
      ASSERT_TRUE(WaitFor([&] { return !Panel().IsShowPending(); }));
    }
  }

  // A terrace: one value per point, at least two.
  Select(terrace);
  ASSERT_TRUE(WaitFor([&] { return points->IsShownOnScreen() && table->GetNumberCols() == 1; }));
  EXPECT_EQ(table->GetNumberRows(), 2);
  EXPECT_FALSE(points->RemovePoint());
  table->SetGridCursor(1, 0);
  ASSERT_TRUE(points->AddPoint());
  EXPECT_EQ(Project().GetLabel(Project().GetChild(terrace, 1)), "ControlPoints=" + Points("-1.0,1.0,3.0"));
  EXPECT_FALSE(points->SetCell(2, 0, "1.0"));
  EXPECT_NE(Note().Find("same value"), wxNOT_FOUND) << Note();
}

TEST_P(ParameterPanelTest, AChangeStartsTheLivePreview)
{
  int renders = 0;
  frame->GetRenderController().SetAutoRenderHook([&](texmill::RenderMode) { ++renders; });
  frame->GetMenuBar()->Check(ID_MENUAUTORENDER, true);
  struct Case
  {
    texmill::TreeItem selected;
    const char* row;
    wxVariant value;
  };
  // A module's parameter, a light's number, the light's colour, a bound.
  const Case cases[] = {
    {Project().GetChild(Modules(), 0), "row0", 3.0},
    {Renderer(), "row4", 30.0},
    {Renderer(), "row2", wxString("rgba(1,2,3,4)")},
    {Renderer(), "row16", -5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Select(c.selected);
    renders = 0;
    frame->GetRenderController().GetAutoRenderTimer().Start(2000);
    frame->GetRenderController().SetChanged(false);
    ASSERT_TRUE(Grid()->ChangePropertyValue(c.row, c.value)) << Note();
    EXPECT_TRUE(WaitFor([&] { return renders > 0; }, 3000));
  }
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
    frame->GetDocument().Undo();
    EXPECT_EQ(Project().GetLabel(c.item), before);
    frame->GetDocument().Redo();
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

TEST_P(ParameterPanelTest, UpAndDownPressedInAFieldStepItOneHistoryStepPerRun)
{
  const texmill::TreeItem perlin = Project().GetChild(Modules(), 0);
  const texmill::TreeItem lacunarity = Project().GetChild(perlin, 1);
  const texmill::TreeItem octaves = Project().GetChild(perlin, 2);
  const texmill::TreeItem elevation = RendererItems()[4];
  struct Case
  {
    texmill::TreeItem item;
    std::size_t row;
    const char* start;
    const char* keys; ///< pressed through the display server
    const char* expected;
  };
  const Case cases[] = {
    {lacunarity, 1, "2.0", "Up Up Up", "2.3"},
    {lacunarity, 1, "2.0", "shift+Down shift+Down shift+Down", "1.97"},
    {octaves, 2, "6", "Up Up Down Up", "8"},
    // Held to the integer's bounds: nothing to keep.
    {octaves, 2, "30", "Up", "30"},
    {elevation, 4, "45.0", "Down KP_Down", "43.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Select(c.item);
    const wxString key = Project().GetLabel(c.item).BeforeFirst('=');
    ShowValue(c.item, c.row, Num(c.start));
    ASSERT_NE(OpenStepButton(wxString::Format("row%zu", c.row)), nullptr);
    wxWindow* field = Grid()->GetEditorControl();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(texmill_test::FocusForKeys(field));
    const wxString before = Project().GetLabel(c.item);
    const size_t steps = Steps();
    ASSERT_TRUE(XKeys(c.keys));
    const wxString expected = key + "=" + Num(c.expected);
    EXPECT_TRUE(WaitFor([&] { return Project().GetLabel(c.item) == expected; }, 3000)) << Project().GetLabel(c.item);
    // The field kept the keys: the grid stayed on the row.
    EXPECT_EQ(Grid()->GetSelection(), Grid()->GetPropertyByName(wxString::Format("row%zu", c.row)));
    ASSERT_TRUE(WaitFor([&] { return !Panel().InGesture() && !Panel().IsShowPending(); }, 3000));
    EXPECT_EQ(Project().GetLabel(c.item), expected);
    EXPECT_EQ(Steps(), steps + (expected == before ? 0 : 1));
  }

  // A second run after the pause steps on from the same field, as its own
  // step of the history.
  Select(lacunarity);
  ShowValue(lacunarity, 1, Num("2.0"));
  ASSERT_NE(OpenStepButton("row1"), nullptr);
  ASSERT_TRUE(texmill_test::FocusForKeys(Grid()->GetEditorControl()));
  const size_t steps = Steps();
  for (const char* expected : {"2.1", "2.2"}) {
    ASSERT_TRUE(XKeys("Up"));
    EXPECT_TRUE(WaitFor([&] { return Project().GetLabel(lacunarity) == "Lacunarity=" + Num(expected); }, 3000))
      << Project().GetLabel(lacunarity);
    ASSERT_TRUE(WaitFor([&] { return !Panel().InGesture() && !Panel().IsShowPending(); }, 3000));
  }
  EXPECT_EQ(Steps(), steps + 2);
  frame->GetDocument().Undo();
  EXPECT_EQ(Project().GetLabel(lacunarity), "Lacunarity=" + Num("2.1"));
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
