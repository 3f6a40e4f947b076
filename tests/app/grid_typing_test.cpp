// Values typed into the parameter grid's fields with real key presses and
// the real wheel (xdotool): Ctrl+Z in a field takes back the field's own
// typing before anything else, text that is no value is refused with what
// the row takes, the wheel over the field steps it, values entered one
// after another as fast as a quick typist makes them each become a step.

#include "gui_test_util.h"

#include "app/parameter_values.h"
#include "app/typing_history.h"

#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using texmill_test::PumpEvents;
using texmill_test::WaitFor;

namespace
{

bool XKeys(const std::string& keys, int delayMs = 40)
{
  return std::system(("xdotool key --delay " + std::to_string(delayMs) + " " + keys).c_str()) == 0;
}

/// Keeps every menu command that reaches the window: a key that leaves the
/// field must not open a dialog in the middle of the typing.
class MenuCommands : public wxEvtHandler
{
public:
  MenuCommands()
  {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ids.push_back(event.GetId()); });
  }
  std::vector<int> ids;
};

class GridTyping : public texmill_test::TexmillFrameTest
{
protected:
  wxPropertyGrid* Grid() { return frame->GetParameterPanel().GetGrid(); }
  texmill::ProjectTree& Project() { return frame->GetProject(); }
  texmill::TreeItem Perlin() { return Project().GetChild(Project().GetChild(Project().GetRoot(), 0), 0); }
  texmill::TreeItem Frequency() { return Project().GetChild(Perlin(), 0); }
  size_t Steps() { return frame->GetDocument().GetHistory().GetCommands().GetCount(); }

  /// Shows Perlin's rows and puts the keyboard in Frequency's field.
  void OpenFrequencyField()
  {
    texmill_test::TakeFirstSelection(frame);
    Project().SelectItem(Perlin());
    ASSERT_TRUE(WaitFor([&] {
      return !frame->GetParameterPanel().IsShowPending() && frame->GetParameterPanel().GetShown().module == Perlin() &&
             Grid()->GetPropertyByName("row0") != nullptr;
    }));
    ASSERT_TRUE(Grid()->SelectProperty(Grid()->GetPropertyByName("row0"), true));
    ASSERT_NE(Grid()->GetEditorControl(), nullptr);
    ASSERT_TRUE(texmill_test::FocusForKeys(Grid()->GetEditorControl()));
  }

  /// The field with the keyboard focus, if it is the grid's.
  wxTextCtrl* Field()
  {
    wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(Grid()->GetEditorControl());
    return field != nullptr && wxWindow::FindFocus() == field ? field : nullptr;
  }
};

} // namespace

// Ctrl+Z in the field undoes the typing there, a key at a time, and then
// nothing: the project's steps stay. Ctrl+Y and Ctrl+Shift+Z redo it.
TEST_F(GridTyping, UndoInAFieldTakesBackItsTypingFirst)
{
  frame->GetDocument().GetHistory().Make(texmill::MakeLabelEdit(Project(), Project().GetRoot(), "Project A 8x8"));
  OpenFrequencyField();
  wxTextCtrl* field = Field();
  ASSERT_NE(field, nullptr);
  const wxString start = field->GetValue();
  ASSERT_TRUE(XKeys("ctrl+a 3 2"));
  ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "32"; }, 3000)) << field->GetValue();
  const size_t steps = Steps();
  struct Press
  {
    const char* keys;
    wxString shows;
  };
  const Press presses[] = {
    {"ctrl+z", "3"}, {"ctrl+z", start}, {"ctrl+z", start}, {"ctrl+y", "3"}, {"ctrl+shift+z", "32"}, {"ctrl+z", "3"},
  };
  for (const Press& press : presses) {
    ASSERT_TRUE(XKeys(press.keys));
    EXPECT_TRUE(WaitFor([&] { return Field() == field && field->GetValue() == press.shows; }, 3000))
      << press.keys << " gave " << field->GetValue();
    PumpEvents(100);
  }
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Project().GetLabel(Project().GetRoot()), "Project A 8x8");
  // The undone text is the one entered.
  ASSERT_TRUE(XKeys("Return"));
  const wxString entered = "Frequency=" + texmill::FormatReal(3, frame->IsDecimalComma());
  EXPECT_TRUE(WaitFor([&] { return Project().GetLabel(Frequency()) == entered; }, 3000)) << Project().GetLabel(Frequency());
  EXPECT_EQ(Steps(), steps + 1);
}

// Text that is no number is refused with the reason under the grid, never
// the grid's own words.
TEST_F(GridTyping, AValueThatIsNoNumberIsRefusedWithItsReason)
{
  OpenFrequencyField();
  const size_t steps = Steps();
  ASSERT_TRUE(XKeys("ctrl+a x y z Return"));
  wxStaticText* note = frame->GetParameterPanel().GetNote();
  EXPECT_TRUE(WaitFor([&] { return !note->GetLabel().empty(); }, 3000));
  PumpEvents(200);
  EXPECT_EQ(note->GetLabel().Find("invalid value"), wxNOT_FOUND) << note->GetLabel();
  EXPECT_NE(note->GetLabel().Find("Frequency"), wxNOT_FOUND) << note->GetLabel();
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Project().GetLabel(Frequency()), frame->IsDecimalComma() ? "Frequency=1,0" : "Frequency=1.0");
}

// Twenty-five values typed and entered at about five a second, Auto Render
// on: the keys arrive while the window handles the last value's step, and
// each value becomes a step of the history; no key reaches the menus.
TEST_F(GridTyping, ValuesEnteredQuicklyEachBecomeAStep)
{
  texmill_test::AutoRenderItem(frame)->Check(true);
  frame->GetRenderController().GetAutoRenderTimer().Start(2000, wxTIMER_CONTINUOUS);
  OpenFrequencyField();
  MenuCommands menus;
  frame->PushEventHandler(&menus);
  const size_t steps = Steps();
  const int kValues = 25;
  std::string keys;
  for (int i = 0; i < kValues; ++i) {
    const std::string value = std::to_string(11 + i);
    keys += std::string(" ctrl+a ") + value[0] + " " + value[1] + " Return";
  }
  // Typed while the window runs: xdotool in a thread of its own, so that
  // the window handles each key as it comes.
  std::atomic<bool> typed{false};
  std::atomic<bool> typedOk{false};
  std::thread typist([&] {
    typedOk = XKeys(keys, 50);
    typed = true;
  });
  const wxString last = "Frequency=" + texmill::FormatReal(10 + kValues, frame->IsDecimalComma());
  const bool done =
    WaitFor([&] { return typed && Steps() >= steps + kValues && Project().GetLabel(Frequency()) == last; }, 60000);
  typist.join();
  PumpEvents(300);
  frame->PopEventHandler();
  EXPECT_TRUE(typedOk);
  EXPECT_TRUE(done) << Steps() - steps << " steps; " << Project().GetLabel(Frequency());
  EXPECT_TRUE(menus.ids.empty()) << menus.ids.size() << " menu commands, the first " << menus.ids.front();
  EXPECT_TRUE(frame->GetParameterPanel().GetNote()->GetLabel().empty()) << frame->GetParameterPanel().GetNote()->GetLabel();
  // The field still has the keyboard, showing the last value.
  ASSERT_NE(Field(), nullptr);
  wxString shown = Field()->GetValue();
  shown.Replace(",", ".");
  double value = 0;
  EXPECT_TRUE(shown.ToCDouble(&value) && value == 10 + kValues) << Field()->GetValue();
  // Each value is a step of its own, in the order typed.
  ASSERT_EQ(Steps(), steps + kValues);
  for (int i = kValues - 1; i >= 0; --i) {
    EXPECT_EQ(Project().GetLabel(Frequency()), "Frequency=" + texmill::FormatReal(11 + i, frame->IsDecimalComma()));
    ASSERT_TRUE(frame->GetDocument().GetHistory().Undo());
  }
  EXPECT_EQ(Project().GetLabel(Frequency()), frame->IsDecimalComma() ? "Frequency=1,0" : "Frequency=1.0");
}

// The editor's own undo, without a window: a text per key, typing after an
// undo drops what was undone, another editor starts afresh.
TEST(TypingHistory, UndoRedoAndANewEditor)
{
  texmill::TypingHistory history;
  int a = 0, b = 0;
  EXPECT_FALSE(history.Undo(&b, L"x"));
  history.BeforeKey(&a, L"F=1");
  history.BeforeKey(&a, L"F=");
  history.BeforeKey(&a, L"F=2");
  EXPECT_EQ(history.Undo(&a, L"F=25"), std::wstring(L"F=2"));
  EXPECT_EQ(history.Undo(&a, L"F=2"), std::wstring(L"F="));
  EXPECT_EQ(history.Redo(&a, L"F="), std::wstring(L"F=2"));
  EXPECT_EQ(history.Redo(&a, L"F=2"), std::wstring(L"F=25"));
  EXPECT_FALSE(history.Redo(&a, L"F=25"));
  EXPECT_EQ(history.Undo(&a, L"F=25"), std::wstring(L"F=2"));
  // Typed after the undo: the undone text cannot come back.
  history.BeforeKey(&a, L"F=2");
  EXPECT_FALSE(history.Redo(&a, L"F=27"));
  EXPECT_EQ(history.Undo(&a, L"F=27"), std::wstring(L"F=2"));
  EXPECT_EQ(history.Undo(&a, L"F=2"), std::wstring(L"F="));
  EXPECT_EQ(history.Undo(&a, L"F="), std::wstring(L"F=1"));
  EXPECT_FALSE(history.Undo(&a, L"F=1"));
  // Another editor knows nothing of the first's texts.
  history.BeforeKey(&a, L"F=9");
  EXPECT_FALSE(history.Undo(&b, L"F=9"));
  history.Clear();
  EXPECT_FALSE(history.Undo(&b, L"G=5"));
}

// The real mouse wheel over a number field steps it, as over its button;
// the run of turns is one step of the history.
TEST_F(GridTyping, WheelOverTheFieldStepsTheValue)
{
  OpenFrequencyField();
  wxWindow* field = Grid()->GetEditorControl();
  const wxPoint centre = field->GetScreenRect().GetLeftTop() + wxPoint(field->GetSize().x / 3, field->GetSize().y / 2);
  ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y)).c_str()), 0);
  ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == centre; }, 3000));
  const size_t steps = Steps();
  ASSERT_EQ(std::system("xdotool click --delay 60 --repeat 3 4"), 0);
  const wxString expected = "Frequency=" + texmill::FormatReal(1.3, frame->IsDecimalComma());
  EXPECT_TRUE(WaitFor([&] { return Project().GetLabel(Frequency()) == expected; }, 3000)) << Project().GetLabel(Frequency());
  EXPECT_TRUE(WaitFor([&] { return !frame->GetParameterPanel().InGesture(); }, 3000));
  EXPECT_EQ(Steps(), steps + 1);
  // The grid did not scroll away or leave the row.
  EXPECT_EQ(Grid()->GetSelection(), Grid()->GetPropertyByName("row0"));
}
