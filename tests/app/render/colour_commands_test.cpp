// The render colour list's commands through the window: the "Add Point" and
// "Remove" buttons and the double click with its colour dialog.

#include "tests/app/render/colour_dialog_expect.h"
#include "tests/app/render/render_test_util.h"

#include <wx/colordlg.h>
#include <wx/listbox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <initializer_list>
#include <memory>
#include <vector>

using texmill_test::Click;
using texmill_test::ColourDialogSeen;
using texmill_test::ExpectColourDialog;
using texmill_test::InLocale;
using texmill_test::LocaleUsesComma;
using texmill_test::Localised;

namespace
{

// Drives the colour list through its own controls and checks what a user would see: the list rows,
// the changed flag, the status bar and the entry text box. Table cases start from Fresh, because
// rows, flag and status text outlast a command, then click a button or send a double click and
// compare. Entries are written with a decimal point and pass through InLocale or Localised before
// use, except the one text that has the other separator on purpose. The white and black entries
// sit at the two ends of the range, -1 and 1, so added points land between them or tie with one.
const char* const kWhite = "-1.0=rgba(255,255,255,255)";
const char* const kBlack = "1.0=rgba(0,0,0,255)";

wxString Quoted(const wxString& text)
{
  return "\"" + text + "\"";
}

wxString ColourRefused(const wxString& typed)
{
  return "Error: Failed to parse color from " + Quoted(typed) + ". Color ignored.";
}

wxString PositionRefused(const wxString& typed)
{
  return "Error: Failed to parse color position from " + Quoted(typed) + ". Color ignored.";
}

} // namespace

class ColourCommands : public texmill_test::LocaleFrameTest
{
protected:
  wxListBox* List() const { return frame->GetColourPanel().GetListBox(); }
  wxTextCtrl* EntryBox() const { return frame->GetColourPanel().GetEntryText(); }

  std::vector<wxString> Entries() const
  {
    std::vector<wxString> out;
    for (unsigned i = 0; i < List()->GetCount(); ++i) {
      out.push_back(List()->GetString(i));
    }
    return out;
  }
  // Writes straight to the list box, so a test can put in rows that Add Point would refuse.
  void SetEntries(const std::vector<wxString>& entries)
  {
    List()->Clear();
    for (const wxString& entry : entries) {
      List()->Append(entry);
    }
  }
  /// Resets the list, the flag and the status bar for the next case.
  void Fresh(const std::vector<wxString>& entries)
  {
    SetEntries(entries);
    // Cleared after the list is filled, so that a flag found set later comes from the command
    // under test.
    frame->GetRenderController().SetChanged(false);
    frame->GetStatus().SetStatusText("");
  }
  void AddPoint(const wxString& typed)
  {
    // ChangeValue sends no text event, unlike SetValue, so the button click is the only event the
    // window gets.
    EntryBox()->ChangeValue(typed);
    Click(frame->GetColourPanel().GetAddPointButton());
  }
  // Sends the double click by hand, with the row as its int. ProcessWindowEvent runs the handlers
  // before it returns, so a modal dialog opens and closes inside this call and wxTEST_DIALOG can
  // wrap it.
  void DoubleClick(int n)
  {
    List()->SetSelection(n);
    wxCommandEvent event(wxEVT_COMMAND_LISTBOX_DOUBLECLICKED, List()->GetId());
    event.SetEventObject(List());
    event.SetInt(n);
    List()->ProcessWindowEvent(event);
  }
};

TEST_F(ColourCommands, AddPointInsertsInPositionOrderAndKeepsTheTypedText)
{
  struct Case
  {
    const char* typed;
    std::vector<wxString> expected;
  };
  // The first case has a space after a comma, which the list row loses; the position before the
  // "=" stays as written, so "-0.50" is not shortened.
  const Case cases[] = {
    {"0.5=rgba(255, 0,0,255)", Localised({kWhite, "0.5=rgba(255,0,0,255)", kBlack})},
    // After an equal position, so the render keeps taking the first.
    {"1.0=rgba(1,2,3,4)", Localised({kWhite, kBlack, "1.0=rgba(1,2,3,4)"})},
    {"-1.0=rgba(9,9,9,9)", Localised({kWhite, "-1.0=rgba(9,9,9,9)", kBlack})},
    // The position as typed.
    {"-0.50=rgba(1,2,3,3)", Localised({kWhite, "-0.50=rgba(1,2,3,3)", kBlack})},
  };
  for (const Case& c : cases) {
    Fresh(Localised({kWhite, kBlack}));
    AddPoint(InLocale(c.typed));
    EXPECT_EQ(Entries(), c.expected) << c.typed;
    EXPECT_TRUE(frame->GetRenderController().HasChanges()) << c.typed;
    // An accepted text stays in the box exactly as typed, the space included; a refused one is
    // replaced by a default.
    EXPECT_EQ(EntryBox()->GetValue(), InLocale(c.typed)) << c.typed;
    EXPECT_EQ(Status(), "") << c.typed;
  }

  // Entries added one after another stay sorted.
  Fresh(Localised({kWhite, kBlack}));
  // Added out of order on purpose: 0.5 goes in first, -0.5 must land above it, and 0.0 must then
  // find its place between the two.
  for (const char* typed : {"0.5=rgba(5,5,5,255)", "-0.5=rgba(6,6,6,255)", "0.0=rgba(7,7,7,255)"}) {
    AddPoint(InLocale(typed));
  }
  EXPECT_EQ(Entries(), Localised({kWhite, "-0.5=rgba(6,6,6,255)", "0.0=rgba(7,7,7,255)", "0.5=rgba(5,5,5,255)",
                                 kBlack}));
}

TEST_F(ColourCommands, AddPointRefusesABadEntryWithItsMessageAndResetsTheTextBox)
{
  struct Case
  {
    const char* typed;
    // True only where the text before "=" is not a number. A position that reads as a number but
    // is out of range, such as 1.5, gets the colour message, and so does a text with no "=".
    bool positionMessage;
  };
  const Case cases[] = {
    {"1.5=rgba(0,0,0,255)", false}, // outside -1 to 1
    {"abc", false},                 // no "="
    {"0.2=rgba(0,0,0,300)", false}, // channel beyond 255
    {"0.2=rgba(0,-1,0,255)", false},
    {"0.5=red", false}, // not rgba( four integers )
    {"-0.50=rgba(1,2,3)", false},
    {"0.5=rgba(1,2,3,4)x", false},
    {"half=rgba(0,0,0,255)", true},
    {"=rgba(0,0,0,255)", true},
    {"0.2x=rgba(0,0,0,255)", true},
  };
  for (const Case& c : cases) {
    Fresh(Localised({kWhite, kBlack}));
    const wxString typed = InLocale(c.typed);
    AddPoint(typed);
    EXPECT_EQ(Status(), c.positionMessage ? PositionRefused(typed) : ColourRefused(typed));
    EXPECT_EQ(Entries(), Localised({kWhite, kBlack})) << c.typed;
    EXPECT_FALSE(frame->GetRenderController().HasChanges()) << c.typed;
    EXPECT_EQ(EntryBox()->GetValue(), InLocale("0.0=rgba(128,128,128,255)")) << c.typed;
  }
}

TEST_F(ColourCommands, AddPointReadsThePositionWithEitherSeparator)
{
  // The other program's separator is read too, and kept as typed.
  const wxString foreign = LocaleUsesComma() ? "0.5=rgba(0,0,0,255)" : "0,5=rgba(0,0,0,255)";
  // No Fresh here: the test relies on the frame opening with the white and black entries and an
  // empty status bar.
  AddPoint(foreign);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Entries(), (std::vector<wxString>{Localised({kWhite})[0], foreign, Localised({kBlack})[0]}));

  // Also shows that the stored entry's position is read with its foreign separator: 0.25 goes
  // above it only if it counts as 0.5. Read as 0, it would come first.
  AddPoint(InLocale("0.25=rgba(0,0,0,255)"));
  EXPECT_EQ(Entries(), (std::vector<wxString>{Localised({kWhite})[0], InLocale("0.25=rgba(0,0,0,255)"), foreign,
                                              Localised({kBlack})[0]}));
}

TEST_F(ColourCommands, RemoveDeletesTheSelectionAndMarksAChange)
{
  const std::vector<wxString> four = Localised({kWhite, "-0.5=rgba(1,1,1,255)", "0.5=rgba(2,2,2,255)", kBlack});
  struct Case
  {
    const char* what;
    std::vector<wxString> entries;
    int selection;
    std::vector<wxString> expected;
    // True in every case, even with nothing selected, where the rows stay as they were.
    bool changed;
  };
  const Case cases[] = {
    {"four, second selected", four, 1, {four[0], four[2], four[3]}, true},
    // Every removal is a step of the history, which renders again.
    {"three, last selected", {four[0], four[1], four[3]}, 2, {four[0], four[1]}, true},
    {"three, none selected", {four[0], four[1], four[3]}, wxNOT_FOUND, {four[0], four[1], four[3]}, true},
    {"two, first selected", {four[0], four[3]}, 0, {four[3]}, true},
  };
  for (const Case& c : cases) {
    Fresh(c.entries);
    if (c.selection != wxNOT_FOUND) {
      List()->SetSelection(c.selection);
    }
    Click(frame->GetColourPanel().GetRemoveButton());
    EXPECT_EQ(Entries(), c.expected) << c.what;
    EXPECT_EQ(frame->GetRenderController().HasChanges(), c.changed) << c.what;
  }
}

TEST_F(ColourCommands, RenderAfterRemovingEveryEntryPutsTheDefaultsBack)
{
  SetRootLabel("Project Default 8x8");
  while (List()->GetCount() > 0) {
    // Needed before each click: Remove with no selection deletes nothing, and the loop would never
    // end.
    List()->SetSelection(0);
    Click(frame->GetColourPanel().GetRemoveButton());
  }
  Click(texmill_test::RenderButton(frame));
  EXPECT_EQ(Entries(), Localised({kWhite, kBlack}));
  EXPECT_EQ(Status(), "Done. Please set at least 2 render colors. Render colors reset to default.");
}

TEST_F(ColourCommands, DoubleClickRecoloursTheEntryKeepingPositionAndAlpha)
{
  Fresh(Localised({"-1.0=rgba(255,255,255,128)", kBlack}));
  auto seen = std::make_shared<ColourDialogSeen>();
  wxTEST_DIALOG(DoubleClick(0), ExpectColourDialog(seen, wxColour(255, 0, 0)));

  // The entry's alpha is 128, yet the dialog is given an opaque colour. The 128 in the row checked
  // below therefore comes from the old entry, not from the dialog's answer.
  EXPECT_EQ(seen->initial, wxColour(255, 255, 255, wxALPHA_OPAQUE));
  EXPECT_TRUE(seen->chooseFull);
  EXPECT_EQ(Entries(), Localised({"-1.0=rgba(255,0,0,128)", kBlack}));
  EXPECT_TRUE(frame->GetRenderController().HasChanges());

  // The dialog starts from the entry's own colour.
  Fresh(Localised({kWhite, "0.25=rgba(10,20,30,40)", kBlack}));
  // A new record, so that values kept from the first dialog cannot pass for the second's.
  seen = std::make_shared<ColourDialogSeen>();
  wxTEST_DIALOG(DoubleClick(1), ExpectColourDialog(seen, wxColour(1, 2, 3)));
  EXPECT_EQ(seen->initial, wxColour(10, 20, 30));
  EXPECT_EQ(Entries(), Localised({kWhite, "0.25=rgba(1,2,3,40)", kBlack}));
}

TEST_F(ColourCommands, CancelledColourDialogChangesNothing)
{
  Fresh(Localised({kWhite, kBlack}));
  auto seen = std::make_shared<ColourDialogSeen>();
  wxTEST_DIALOG(DoubleClick(1), ExpectColourDialog(seen, wxColour(255, 0, 0), wxID_CANCEL));
  // Proves the dialog did open; without this, a double click that did nothing would pass the
  // checks below.
  EXPECT_TRUE(seen->shown);
  EXPECT_EQ(Entries(), Localised({kWhite, kBlack}));
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
  EXPECT_EQ(Status(), "");
}

TEST_F(ColourCommands, DoubleClickOnAnUnreadableEntryOpensNoDialog)
{
  struct Case
  {
    const char* entry;
    bool positionMessage;
  };
  for (const Case& c : {Case{"x=rgba(1,2,3,4)", true}, Case{"0.5=rgba(1,2,3,999)", false},
                        Case{"1.5=rgba(1,2,3,4)", false}}) {
    const wxString entry = InLocale(c.entry);
    Fresh({InLocale(kWhite), entry, InLocale(kBlack)});
    auto seen = std::make_shared<ColourDialogSeen>();
    // Optional, since wxTEST_DIALOG otherwise reports a failure when the expected dialog does not
    // appear. If one did open, it would be answered and shown would be set, which the next check
    // catches.
    wxTEST_DIALOG(DoubleClick(1), ExpectColourDialog(seen, wxColour(255, 0, 0)).Optional());
    EXPECT_FALSE(seen->shown) << c.entry;
    EXPECT_EQ(Status(), c.positionMessage ? PositionRefused(entry) : ColourRefused(entry));
    EXPECT_EQ(List()->GetString(1), entry);
    EXPECT_FALSE(frame->GetRenderController().HasChanges()) << c.entry;
  }
}
