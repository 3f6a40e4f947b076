// The gradient bar over the render colour list: add, move, recolour and
// remove with the mouse and real key presses, each one step of the history
// that leaves the list as the bar shows it; the bar follows the list's own
// commands; its pixels are the render's gradient over a checker.

#include "tests/app/render/colour_dialog_expect.h"
#include "tests/app/render/render_test_util.h"

#include "app/panels/gradient_bar.h"
#include "project/memory_tree.h"
#include "render/colour_list.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using texmill_test::Click;
using texmill_test::ColourDialogSeen;
using texmill_test::ExpectColourDialog;
using texmill_test::InLocale;
using texmill_test::LocaleUsesComma;
using texmill_test::Localised;
using texmill_test::WaitFor;

namespace
{

const char* const kWhite = "-1.0=rgba(255,255,255,255)";
const char* const kBlack = "1.0=rgba(0,0,0,255)";

/// Presses keys through the display server, as a user does.
bool XKeys(const std::string& keys)
{
  return std::system(("xdotool key --delay 40 " + keys).c_str()) == 0;
}

} // namespace

class GradientBarTest : public texmill_test::LocaleFrameTest
{
protected:
  texmill::GradientBar* Bar() const { return frame->GetColourPanel().GetGradientBar(); }
  wxListBox* List() const { return frame->GetColourPanel().GetListBox(); }
  texmill::ColourListView& Colours() { return frame->GetColourList(); }

  std::vector<wxString> Entries() const
  {
    std::vector<wxString> out;
    for (unsigned i = 0; i < List()->GetCount(); ++i) {
      out.push_back(List()->GetString(i));
    }
    return out;
  }
  /// Puts the entries in as a loaded file does, with a fresh history.
  void Fresh(const std::vector<wxString>& entries)
  {
    Colours().Clear();
    for (const wxString& entry : entries) {
      Colours().Append(entry);
    }
    frame->GetDocument().GetHistory().ClearCommands();
    frame->GetRenderController().SetChanged(false);
  }
  std::size_t Steps() const { return frame->GetDocument().GetHistory().GetCommands().GetCount(); }
  wxString UndoName() const { return frame->GetDocument().GetHistory().GetUndoMenuLabel().BeforeFirst('\t'); }

  /// A mouse event of the toolkit's kind at x, on the strip's middle row.
  void Mouse(wxEventType type, int x, bool leftDown)
  {
    wxMouseEvent event(type);
    event.SetEventObject(Bar());
    event.SetId(Bar()->GetId());
    event.m_x = x;
    event.m_y = Bar()->GetStripRect().GetTop() + Bar()->GetStripRect().GetHeight() / 2;
    event.m_leftDown = leftDown;
    Bar()->ProcessWindowEvent(event);
  }
  void ClickAt(int x)
  {
    Mouse(wxEVT_LEFT_DOWN, x, true);
    Mouse(wxEVT_LEFT_UP, x, false);
  }
  void DoubleClickAt(int x)
  {
    ClickAt(x);
    Mouse(wxEVT_LEFT_DOWN, x, true);
    Mouse(wxEVT_LEFT_DCLICK, x, true);
    Mouse(wxEVT_LEFT_UP, x, false);
  }
  int ColumnOf(double position) const { return Bar()->GetScale().ColumnOf(position); }
  void KeyDown(int keyCode)
  {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(Bar());
    event.m_keyCode = keyCode;
    Bar()->ProcessWindowEvent(event);
  }

  /// Checks one step named undoName was made, that it set the changed
  /// flag, and that one undo gives before back and one redo gives after.
  void ExpectOneStep(const char* undoName, std::size_t stepsBefore, const std::vector<wxString>& before)
  {
    const std::vector<wxString> after = Entries();
    EXPECT_EQ(Steps(), stepsBefore + 1);
    EXPECT_EQ(UndoName(), wxString("&Undo ") + undoName);
    EXPECT_TRUE(frame->GetRenderController().HasChanges());
    EXPECT_TRUE(frame->GetDocument().IsModified());
    frame->GetDocument().Undo();
    EXPECT_EQ(Entries(), before);
    frame->GetDocument().Redo();
    EXPECT_EQ(Entries(), after);
  }
};

// A click on the bar, away from the markers, adds an entry there with the
// gradient's colour at that place, alpha included, selected, as one step.
TEST_F(GradientBarTest, ClickAddsAPointWithTheGradientsColourThere)
{
  struct Case
  {
    std::vector<wxString> entries;
    double position;
    std::vector<wxString> after;
    int selected;
  };
  const std::vector<Case> cases = {
    {Localised({kWhite, kBlack}), 0.5, Localised({kWhite, "0.5=rgba(63,63,63,255)", kBlack}), 1},
    {Localised({"-1.0=rgba(255,0,0,0)", "0.0=rgba(255,0,0,255)", kBlack}), -0.5,
     Localised({"-1.0=rgba(255,0,0,0)", "-0.5=rgba(255,0,0,127)", "0.0=rgba(255,0,0,255)", kBlack}), 1},
    {Localised({kWhite, "0.0=rgba(0,0,255,255)", kBlack}), 0.25,
     Localised({kWhite, "0.0=rgba(0,0,255,255)", "0.25=rgba(0,0,191,255)", kBlack}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after[static_cast<std::size_t>(c.selected)].ToStdString());
    Fresh(c.entries);
    ClickAt(ColumnOf(c.position));
    EXPECT_EQ(Entries(), c.after);
    EXPECT_EQ(List()->GetSelection(), c.selected);
    ExpectOneStep("Add Colour Point", 0, c.entries);
  }

  // A click on a marker selects it and adds nothing.
  Fresh(Localised({kWhite, kBlack}));
  ClickAt(ColumnOf(1.0) - 2);
  EXPECT_EQ(Entries(), Localised({kWhite, kBlack}));
  EXPECT_EQ(List()->GetSelection(), 1);
  EXPECT_EQ(Steps(), 0u);
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

// A dragged marker moves its entry with the pointer, past its neighbours
// too, so the list stays sorted; the history gets one step when the button
// comes up, and one undo puts the entry back where it was.
TEST_F(GradientBarTest, DragMovesTheEntryAsOneStep)
{
  const std::vector<wxString> four =
    Localised({kWhite, "-0.5=rgba(1,2,3,255)", "0.5=rgba(4,5,6,128)", kBlack});
  Fresh(four);
  const int from = Bar()->GetMarkerPoint(1).x;
  Mouse(wxEVT_LEFT_DOWN, from, true);
  for (double position : {-0.4, 0.0, 0.3}) {
    Mouse(wxEVT_MOTION, ColumnOf(position), true);
  }
  // The list follows while the button is down, and nothing is a step yet.
  EXPECT_EQ(Entries(), Localised({kWhite, "0.3=rgba(1,2,3,255)", "0.5=rgba(4,5,6,128)", kBlack}));
  Mouse(wxEVT_MOTION, ColumnOf(0.75), true);
  EXPECT_EQ(Entries(), Localised({kWhite, "0.5=rgba(4,5,6,128)", "0.75=rgba(1,2,3,255)", kBlack}));
  EXPECT_EQ(List()->GetSelection(), 2);
  EXPECT_EQ(Steps(), 0u);
  EXPECT_FALSE(frame->GetRenderController().HasChanges()) << "no render for every motion";
  Mouse(wxEVT_LEFT_UP, ColumnOf(0.75), false);
  EXPECT_EQ(Entries(), Localised({kWhite, "0.5=rgba(4,5,6,128)", "0.75=rgba(1,2,3,255)", kBlack}));
  ExpectOneStep("Move Colour Point", 0, four);
  frame->GetDocument().Undo();
  EXPECT_EQ(List()->GetSelection(), 1) << "the undo selects the entry it put back";

  // A press that hardly moves is no drag: a double click never nudges.
  Fresh(four);
  Mouse(wxEVT_LEFT_DOWN, from, true);
  Mouse(wxEVT_MOTION, from + 1, true);
  Mouse(wxEVT_LEFT_UP, from + 1, false);
  EXPECT_EQ(Entries(), four);
  EXPECT_EQ(Steps(), 0u);

  // Dragged to where another entry sits, the marker stops short of it.
  Mouse(wxEVT_LEFT_DOWN, from, true);
  Mouse(wxEVT_MOTION, ColumnOf(0.5), true);
  Mouse(wxEVT_LEFT_UP, ColumnOf(0.5), false);
  EXPECT_EQ(Entries(), four);
  EXPECT_EQ(Steps(), 0u);
}

// The same with the real pointer, through the display server.
TEST_F(GradientBarTest, RealPointerAddsAndDrags)
{
  Fresh(Localised({kWhite, kBlack}));
  const int y = Bar()->GetStripRect().GetTop() + 5;
  wxUIActionSimulator sim;
  const wxPoint start = Bar()->ClientToScreen(wxPoint(ColumnOf(-0.5), y));
  sim.MouseMove(start);
  ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == start; }));
  sim.MouseClick();
  ASSERT_TRUE(WaitFor([this] { return List()->GetCount() == 3; }, 3000)) << "no point added";
  EXPECT_EQ(Entries(), Localised({kWhite, "-0.5=rgba(191,191,191,255)", kBlack}));
  // Past the double-click time, so that the next press starts a drag.
  texmill_test::PumpEvents(800);

  sim.MouseDown();
  texmill_test::PumpEvents(50);
  for (double position : {-0.45, -0.3, 0.0, 0.25}) {
    sim.MouseMove(Bar()->ClientToScreen(wxPoint(ColumnOf(position), y)));
    texmill_test::PumpEvents(30);
  }
  sim.MouseUp();
  EXPECT_TRUE(WaitFor([this] { return Steps() == 2; }, 3000)) << "the drag made no step";
  EXPECT_EQ(Entries(), Localised({kWhite, "0.25=rgba(191,191,191,255)", kBlack}));
  EXPECT_EQ(UndoName(), "&Undo Move Colour Point");
  frame->GetDocument().Undo();
  EXPECT_EQ(Entries(), Localised({kWhite, "-0.5=rgba(191,191,191,255)", kBlack}));
}

// A double click on a marker, or Enter pressed for real on the focused bar,
// opens the colour dialog with alpha, starting from the entry's colour; the
// choice, alpha included, replaces the colour and keeps the position.
TEST_F(GradientBarTest, DoubleClickAndEnterRecolourWithAlpha)
{
  const std::vector<wxString> three = Localised({kWhite, "0.25=rgba(10,20,30,40)", kBlack});
  Fresh(three);
  auto seen = std::make_shared<ColourDialogSeen>();
  wxTEST_DIALOG(DoubleClickAt(ColumnOf(0.25)), ExpectColourDialog(seen, wxColour(200, 100, 50, 77)));
  EXPECT_TRUE(seen->chooseAlpha);
  EXPECT_EQ(seen->initial, wxColour(10, 20, 30, 40));
  EXPECT_EQ(seen->initial.Alpha(), 40);
  EXPECT_EQ(Entries(), Localised({kWhite, "0.25=rgba(200,100,50,77)", kBlack}));
  EXPECT_EQ(List()->GetSelection(), 1);
  ExpectOneStep("Edit Colour Point", 0, three);

  // Cancelled: nothing changes.
  Fresh(three);
  seen = std::make_shared<ColourDialogSeen>();
  wxTEST_DIALOG(DoubleClickAt(ColumnOf(0.25)), ExpectColourDialog(seen, wxColour(1, 1, 1), wxID_CANCEL));
  EXPECT_TRUE(seen->shown);
  EXPECT_EQ(Entries(), three);
  EXPECT_EQ(Steps(), 0u);

  // Enter, pressed for real on the bar with the first marker selected.
  Fresh(three);
  Colours().SetSelection(0);
  ASSERT_TRUE(texmill_test::FocusForKeys(Bar()));
  seen = std::make_shared<ColourDialogSeen>();
  auto pressEnter = [&seen] {
    ASSERT_TRUE(XKeys("Return"));
    ASSERT_TRUE(WaitFor([&seen] { return seen->shown; }, 3000)) << "Enter opened no dialog";
  };
  wxTEST_DIALOG(pressEnter(), ExpectColourDialog(seen, wxColour(0, 128, 0, 0)));
  EXPECT_EQ(seen->initial, wxColour(255, 255, 255, 255));
  EXPECT_TRUE(WaitFor([this] { return Entries() == Localised({"-1.0=rgba(0,128,0,0)", "0.25=rgba(10,20,30,40)",
                                                                kBlack}); },
                      3000));
  ExpectOneStep("Edit Colour Point", 0, three);
}

// Delete, pressed for real on the focused bar, removes the selected
// marker's entry as the Remove button does; with nothing selected it does
// nothing.
TEST_F(GradientBarTest, DeleteRemovesTheSelectedEntry)
{
  const std::vector<wxString> three = Localised({kWhite, "0.25=rgba(10,20,30,40)", kBlack});
  Fresh(three);
  ClickAt(ColumnOf(0.25));
  ASSERT_EQ(List()->GetSelection(), 1);
  ASSERT_TRUE(texmill_test::FocusForKeys(Bar()));
  ASSERT_TRUE(XKeys("Delete"));
  ASSERT_TRUE(WaitFor([this] { return List()->GetCount() == 2; }, 3000)) << "Delete removed nothing";
  EXPECT_EQ(Entries(), Localised({kWhite, kBlack}));
  EXPECT_EQ(List()->GetSelection(), wxNOT_FOUND);
  ExpectOneStep("Remove Colour Point", 0, three);

  // Nothing selected: nothing removed, no step.
  Fresh(three);
  Colours().SetSelection(-1);
  KeyDown(WXK_DELETE);
  EXPECT_EQ(Entries(), three);
  EXPECT_EQ(Steps(), 0u);

  // As with Remove, the last entries can go too; the render puts the
  // defaults back.
  Fresh(Localised({kWhite, kBlack}));
  for (int i = 0; i < 2; ++i) {
    Colours().SetSelection(0);
    KeyDown(WXK_DELETE);
  }
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Steps(), 2u);
  frame->GetDocument().Undo();
  frame->GetDocument().Undo();
  EXPECT_EQ(Entries(), Localised({kWhite, kBlack}));
}

// Whatever changes the list, the bar paints again and shows one marker per
// entry in the entry's colour: the list's own buttons, its double click,
// undo and redo.
TEST_F(GradientBarTest, BarFollowsEveryChangeOfTheList)
{
  int paints = 0;
  Bar()->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
    ++paints;
    event.Skip();
  });
  auto expectShown = [this, &paints](const char* what) {
    EXPECT_TRUE(WaitFor([&paints] { return paints > 0; }, 3000)) << what << ": not painted again";
    paints = 0;
    const wxImage drawn = Bar()->DrawBitmap().ConvertToImage();
    for (unsigned i = 0; i < List()->GetCount(); ++i) {
      const wxPoint at = Bar()->GetMarkerPoint(i);
      ASSERT_NE(at, wxDefaultPosition) << what << ": no marker for " << List()->GetString(i);
      texmill::MemoryStatus status;
      texmill::ValueReaders readers(status);
      const texmill::RgbaValues colour = texmill::ReadRgbaColour(texmill::EntryColourText(List()->GetString(i)), readers);
      EXPECT_EQ(drawn.GetRed(at.x, at.y), colour.red) << what << " " << List()->GetString(i);
      EXPECT_EQ(drawn.GetGreen(at.x, at.y), colour.green) << what << " " << List()->GetString(i);
      EXPECT_EQ(drawn.GetBlue(at.x, at.y), colour.blue) << what << " " << List()->GetString(i);
    }
  };
  Fresh(Localised({kWhite, kBlack}));
  texmill_test::PumpEvents(100);
  paints = 0;

  frame->GetColourPanel().GetEntryText()->ChangeValue(InLocale("0.5=rgba(255,0,0,255)"));
  Click(frame->GetColourPanel().GetAddPointButton());
  expectShown("Add Point");
  EXPECT_EQ(Bar()->GetMarkerPoint(1).x, ColumnOf(0.5));

  frame->GetDocument().Undo();
  expectShown("undo");
  EXPECT_EQ(Bar()->GetMarkerPoint(2), wxDefaultPosition);
  frame->GetDocument().Redo();
  expectShown("redo");

  auto seen = std::make_shared<ColourDialogSeen>();
  List()->SetSelection(1);
  wxCommandEvent doubleClick(wxEVT_COMMAND_LISTBOX_DOUBLECLICKED, List()->GetId());
  doubleClick.SetEventObject(List());
  doubleClick.SetInt(1);
  wxTEST_DIALOG(List()->ProcessWindowEvent(doubleClick), ExpectColourDialog(seen, wxColour(0, 0, 255)));
  expectShown("double click in the list");
  EXPECT_EQ(List()->GetString(1), InLocale("0.5=rgba(0,0,255,255)"));

  List()->SetSelection(0);
  Click(frame->GetColourPanel().GetRemoveButton());
  expectShown("Remove");
  EXPECT_EQ(Bar()->GetMarkerPoint(0).x, ColumnOf(0.5));
}

// Each column of the strip is the render's gradient at that place, laid
// over the checker (6-pixel squares of 255 and 204 grey, light at the top
// left) by its alpha.
TEST_F(GradientBarTest, PixelsAreTheRendersGradientOverAChecker)
{
  const std::vector<wxString> entries =
    Localised({"-1.0=rgba(255,0,0,0)", "-0.5=rgba(255,255,0,255)", "0.2=rgba(0,0,255,100)", kBlack});
  Fresh(entries);
  // The render's own gradient of these entries.
  texmill::MemoryColourList copy;
  for (const wxString& entry : entries) {
    copy.Append(entry);
  }
  texmill::MemoryStatus status;
  texmill::ValueReaders readers(status);
  noise::utils::TextureRenderer renderer;
  wxString notes;
  ASSERT_EQ(texmill::FillGradient(copy, renderer, readers, LocaleUsesComma(), notes).points, 4);

  const wxImage drawn = Bar()->DrawBitmap().ConvertToImage();
  const wxRect strip = Bar()->GetStripRect();
  const texmill::GradientScale scale = Bar()->GetScale();
  ASSERT_GT(strip.width, 100);
  int compared = 0;
  for (int x = strip.GetLeft(); x <= strip.GetRight(); x += 3) {
    const noise::utils::Color colour = renderer.GetGradient().GetColor(scale.PositionAt(x));
    for (int row : {0, 6, 13, strip.height - 1}) {
      const int column = x - strip.GetLeft();
      const bool light = (column / 6 + row / 6) % 2 == 0;
      const double back = light ? 255.0 : 204.0;
      const double a = colour.alpha / 255.0;
      const int y = strip.GetTop() + row;
      EXPECT_NEAR(drawn.GetRed(x, y), colour.red * a + back * (1 - a), 1.0) << x << "," << y;
      EXPECT_NEAR(drawn.GetGreen(x, y), colour.green * a + back * (1 - a), 1.0) << x << "," << y;
      EXPECT_NEAR(drawn.GetBlue(x, y), colour.blue * a + back * (1 - a), 1.0) << x << "," << y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
}
