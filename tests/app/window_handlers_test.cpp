// The main window's own handlers: label editing, selection, keys, context
// menu, surface choice, Auto Render, Quit, About and the auto-render timer.

#include "gui_test_util.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

using texmill_test::ExpectMessageBox;
using texmill_test::MessageBoxSeen;
using texmill_test::PumpEvents;
using texmill_test::SendMenuCommand;
using texmill_test::TexmillFrameTest;
using texmill_test::WaitFor;

namespace
{

// Fixture for the tests of the project tree. The shared pattern is to select an item quietly, do
// one thing, then look at the tree and at the render controller's changed flag. Editors open and
// close through the event loop, so tests poll with WaitFor instead of checking straight after the
// call.
class TreeHandlers : public TexmillFrameTest
{
protected:
  /// Selects an item as the user would, then forgets the change that the
  /// first selection makes, so that each test sees only its own.
  void SelectQuietly(const wxTreeItemId& item)
  {
    texmill_test::TakeFirstSelection(frame);
    Tree()->EnsureVisible(item);
    Tree()->SelectItem(item);
    // Cleared last, because the selection above may itself set the flag. A test that finds the
    // flag set afterwards knows that its own action did it.
    frame->GetRenderController().SetChanged(false);
  }

  // The tree has an edit control just while a label is being edited, so a non-null pointer means
  // an open editor.
  bool Editing() const { return Tree()->GetEditControl() != nullptr; }

  /// Ends a running edit as Escape (discard) or Enter would.
  void EndEdit(const wxTreeItemId& item, bool discard)
  {
    Tree()->EndEditLabel(item, discard);
    // A failed ASSERT leaves this helper, not the test that called it; the test goes on from
    // there.
    ASSERT_TRUE(WaitFor([this] { return !Editing(); }));
  }
};

} // namespace

// ---------------------------------------------------------------------------
// Label editing

TEST_F(TreeHandlers, EditOfSectionOrModuleIsRefusedAndSelectsIt)
{
  for (const char* label : {"Modules", "Perlin", "Renderer", "PlanarVedodir", "SphericalVedodir",
                            "CylindricalVedodir"}) {
    const wxTreeItemId item = Item(label);
    ASSERT_TRUE(item.IsOk()) << label;
    // Starts from the root, so that the selection check below passes only if the refused edit
    // moved the selection to the item.
    SelectQuietly(Tree()->GetRootItem());
    Tree()->EditLabel(item);
    // That an editor stays away cannot be waited for, so the loop runs for a fixed time before the
    // check.
    PumpEvents(20);
    EXPECT_FALSE(Editing()) << label;
    EXPECT_EQ(Tree()->GetSelection(), item) << label;
  }
}

TEST_F(TreeHandlers, RootAndParameterItemsCanBeEdited)
{
  for (const char* label : {"Project Default 512x512", "LightElev=45.0", "Seed=0", "UpperHeightBound=10.0"}) {
    const wxTreeItemId item = Item(label);
    ASSERT_TRUE(item.IsOk()) << label;
    Tree()->EnsureVisible(item);
    Tree()->EditLabel(item);
    EXPECT_TRUE(WaitFor([this] { return Editing(); })) << label;
    // Discarding must give back the exact label, which the next line compares.
    EndEdit(item, true);
    EXPECT_EQ(Tree()->GetItemText(item), label);
  }
}

TEST_F(TreeHandlers, EveryFinishedEditSetsTheChangedFlag)
{
  struct Case
  {
    bool discard;
    const char* labelAfter;
  };
  // Both cases type the same text. Cancelling keeps 45.0 and accepting gives 30.0, yet the changed
  // flag is expected in both.
  for (const Case& c : {Case{true, "LightElev=45.0"}, Case{false, "LightElev=30.0"}}) {
    const wxTreeItemId item = Item(c.discard ? "LightElev=45.0" : "LightElev=45.0");
    ASSERT_TRUE(item.IsOk());
    SelectQuietly(item);
    Tree()->EditLabel(item);
    ASSERT_TRUE(WaitFor([this] { return Editing(); }));
    Tree()->GetEditControl()->SetValue("LightElev=30.0");
    EndEdit(item, c.discard);
    EXPECT_TRUE(frame->GetRenderController().HasChanges()) << (c.discard ? "cancelled" : "accepted");
    EXPECT_EQ(Tree()->GetItemText(item), c.labelAfter);
    // Puts the starting label back after an accepted edit, because each pass looks its item up by
    // that label.
    Tree()->SetItemText(item, "LightElev=45.0");
  }
}

TEST_F(TreeHandlers, FinishedEditWithoutSelectionChangesNothing)
{
  const wxTreeItemId root = Tree()->GetRootItem();
  SelectQuietly(root);
  Tree()->Unselect();
  ASSERT_FALSE(Tree()->GetSelection().IsOk());
  // EditLabel names its item, so an edit can run with nothing selected. The missing selection is
  // what sets this test apart from the cancelled case above, where the flag is set.
  Tree()->EditLabel(root);
  ASSERT_TRUE(WaitFor([this] { return Editing(); }));
  EndEdit(root, true);
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

TEST_F(TreeHandlers, EditItemCommandEditsTheSelectionIfAllowed)
{
  struct Case
  {
    const char* select; // nullptr: nothing selected
    bool editorOpens;
  };
  for (const Case& c : {Case{"LightElev=45.0", true}, Case{"Renderer", false}, Case{nullptr, false}}) {
    // Each case starts from the root, so that nothing selected by the case before carries over.
    SelectQuietly(Tree()->GetRootItem());
    if (c.select != nullptr) {
      SelectQuietly(Item(c.select));
    } else {
      Tree()->Unselect();
    }
    // The command is expected to report true in all three cases, also where no editor opens.
    EXPECT_TRUE(SendMenuCommand(frame, ID_CONTEXTEDITITEM));
    if (c.editorOpens) {
      EXPECT_TRUE(WaitFor([this] { return Editing(); })) << c.select;
      EndEdit(Tree()->GetSelection(), true);
    } else {
      PumpEvents(20);
      EXPECT_FALSE(Editing()) << (c.select ? c.select : "no selection");
    }
    // Whether or not the editor opened, the command must leave the selection where it was.
    if (c.select != nullptr) {
      EXPECT_EQ(Tree()->GetSelection(), Item(c.select));
    }
  }
}

TEST_F(TreeHandlers, EditorSelectsTheValueOfAParameterAndTheWholeLabelOtherwise)
{
  struct Case
  {
    const char* label;
    long from;
    long to;
  };
  const wxString root = "Project Default 512x512";
  // The range runs from just after the equals sign to the end of the label. In "LightElev=45.0"
  // the sign is at index 9, so the value spans 10 to 14; in "Seed=0" it spans 5 to 6. The root
  // label has no equals sign, so all of it is selected, 0 to 23.
  for (const Case& c : {Case{"Seed=0", 5, 6}, Case{"LightElev=45.0", 10, 14},
                        Case{"Project Default 512x512", 0, static_cast<long>(root.length())}}) {
    const wxTreeItemId item = Item(c.label);
    ASSERT_TRUE(item.IsOk()) << c.label;
    SelectQuietly(item);
    ASSERT_TRUE(texmill_test::FocusForKeys(Tree()));
    wxUIActionSimulator sim;
    ASSERT_TRUE(sim.Char(WXK_RETURN));
    ASSERT_TRUE(WaitFor([this] { return Editing() && wxWindow::FindFocus() == Tree()->GetEditControl(); }))
      << c.label;
    long from = -1;
    long to = -1;
    const auto selected = [&] {
      // WaitFor calls this repeatedly, and the editor may be gone by then; without the check a
      // null control would be used.
      if (!Editing()) {
        return false;
      }
      Tree()->GetEditControl()->GetSelection(&from, &to);
      return from == c.from && to == c.to;
    };
    EXPECT_TRUE(WaitFor(selected, 2000)) << c.label << ": " << from << ".." << to;
    // Still so once the editor has taken the focus.
    PumpEvents(100);
    EXPECT_TRUE(selected()) << c.label << ": " << from << ".." << to;
    ASSERT_TRUE(Editing()) << c.label;
    EndEdit(item, true);
  }
}

TEST_F(TreeHandlers, TypingInTheEditorOfAParameterReplacesItsValue)
{
  const wxTreeItemId item = Item("Seed=0");
  SelectQuietly(item);
  ASSERT_TRUE(texmill_test::FocusForKeys(Tree()));
  wxUIActionSimulator sim;
  ASSERT_TRUE(sim.Char(WXK_RETURN));
  ASSERT_TRUE(WaitFor([this] { return Editing() && wxWindow::FindFocus() == Tree()->GetEditControl(); }));
  // Gives the editor's selection time to settle before typing. The typed text must replace just
  // the "0": with the whole label selected the result would be "42", and with nothing selected the
  // old digit would remain.
  PumpEvents(100);
  ASSERT_TRUE(sim.Text("42"));
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl()->GetValue() == "Seed=42"; }, 2000))
    << Tree()->GetEditControl()->GetValue();
  ASSERT_TRUE(sim.Char(WXK_RETURN));
  EXPECT_TRUE(WaitFor([this, item] { return !Editing() && Tree()->GetItemText(item) == "Seed=42"; }))
    << Tree()->GetItemText(item);
}

// ---------------------------------------------------------------------------
// Selection and keys

TEST_F(TreeHandlers, OnlyTheFirstSelectionChangeSetsTheChangedFlag)
{
  // The fixture must hand over a window whose first selection is still unused, so this test must
  // not call SelectQuietly or TakeFirstSelection before this point.
  ASSERT_TRUE(frame->GetTreePanel().IsFirstSelection());
  Tree()->SelectItem(Item("Renderer"));
  EXPECT_TRUE(frame->GetRenderController().HasChanges());
  EXPECT_FALSE(frame->GetTreePanel().IsFirstSelection());

  // Cleared so that the second selection alone could set it again.
  frame->GetRenderController().SetChanged(false);
  Tree()->SelectItem(Item("Modules"));
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
  EXPECT_FALSE(frame->GetTreePanel().IsFirstSelection());
}

TEST_F(TreeHandlers, ArrowKeyMovesTheSelectionInsteadOfEditing)
{
  const wxTreeItemId item = Item("LightElev=45.0");
  SelectQuietly(item);
  Tree()->SetFocus();
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == Tree(); }));

  wxUIActionSimulator sim;
  ASSERT_TRUE(sim.Char(WXK_DOWN));
  // LightIntensity is the item right below LightElev. Waiting for it proves that the key was
  // handled before the checks that no editor opened.
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetSelection() == Item("LightIntensity=1.0"); }));
  texmill_test::PumpEvents(100);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Tree()->GetItemText(item), "LightElev=45.0");
}

TEST_F(TreeHandlers, KeyWithoutSelectionGoesOnAndEditsNothing)
{
  // The tree selects its root again when it next goes idle, so the key
  // event is sent before that can happen.
  SelectQuietly(Tree()->GetRootItem());
  Tree()->Unselect();
  ASSERT_FALSE(Tree()->GetSelection().IsOk());
  // A printable character is used because that is the kind of key that starts an edit when an item
  // is selected. Handing the event straight to the handler avoids running the event loop.
  wxKeyEvent key(wxEVT_CHAR);
  key.m_keyCode = 'k';
  key.m_uniChar = 'k';
  key.SetEventObject(Tree());
  Tree()->GetEventHandler()->ProcessEvent(key);
  EXPECT_FALSE(Editing());
}

TEST_F(TreeHandlers, RightClickSelectsTheItemAndShowsTheContextMenu)
{
  const wxTreeItemId item = Item("LightElev=45.0");
  // Selects another item first, so that the selection seen later must come from the right click.
  SelectQuietly(Tree()->GetRootItem());
  wxRect rect;
  // The last argument limits the rectangle to the label text, so the click lands on the label and
  // not on the empty part of the row.
  ASSERT_TRUE(Tree()->GetBoundingRect(item, rect, true));
  const wxPoint target = Tree()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));

  // The menu runs its own loop; answer it with Escape once it is open.
  wxMenu* opened = nullptr;
  wxTreeItemId selectedWhenOpen;
  frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    opened = event.GetMenu();
    selectedWhenOpen = Tree()->GetSelection();
    // Queued instead of pressed here, so that this handler has returned and the menu's own loop
    // can receive the key.
    frame->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
  });

  wxUIActionSimulator sim;
  ASSERT_TRUE(sim.MouseMove(target));
  PumpEvents(50);
  ASSERT_TRUE(sim.MouseClick(wxMOUSE_BTN_RIGHT));
  ASSERT_TRUE(WaitFor([&] { return opened != nullptr; }));
  EXPECT_EQ(opened, &frame->GetContextMenu());
  // The selection was noted while the menu was opening, which shows that the item was selected
  // before the menu appeared and not after it closed.
  EXPECT_EQ(selectedWhenOpen, item);
  PumpEvents(50);
  EXPECT_EQ(Tree()->GetSelection(), item);
}

// ---------------------------------------------------------------------------
// Surface and Seamless

TEST_F(TexmillFrameTest, SurfaceChoiceShowsSeamlessOnlyForThePlane)
{
  wxRadioBox* surface = frame->GetColourPanel().GetSurfaceRadioBox();
  wxCheckBox* seamless = frame->GetColourPanel().GetSeamlessCheckBox();
  struct Case
  {
    int selection;
    bool seamlessShown;
  };
  // Goes away from the plane (0) and back to it. The repeated 2 checks that choosing the same
  // surface again keeps Seamless hidden and still sets the flag.
  for (const Case& c : {Case{1, false}, Case{0, true}, Case{2, false}, Case{2, false}, Case{0, true}}) {
    frame->GetRenderController().SetChanged(false);
    surface->SetSelection(c.selection);
    // SetSelection sends no event, so the one a user's click would cause is built and sent by
    // hand.
    wxCommandEvent event(wxEVT_COMMAND_RADIOBOX_SELECTED, ID_RADIOBOXSURFACE);
    event.SetInt(c.selection);
    event.SetEventObject(surface);
    surface->ProcessWindowEvent(event);
    EXPECT_EQ(seamless->IsShown(), c.seamlessShown) << c.selection;
    EXPECT_TRUE(frame->GetRenderController().HasChanges()) << c.selection;
  }
}

TEST_F(TexmillFrameTest, SeamlessClickSetsTheChangedFlag)
{
  wxCheckBox* seamless = frame->GetColourPanel().GetSeamlessCheckBox();
  // SetValue sends no event either, so the click is sent separately below.
  seamless->SetValue(true);
  wxCommandEvent event(wxEVT_COMMAND_CHECKBOX_CLICKED, ID_CHECKBOXSEAM);
  event.SetInt(1);
  event.SetEventObject(seamless);
  seamless->ProcessWindowEvent(event);
  EXPECT_TRUE(frame->GetRenderController().HasChanges());
}

// ---------------------------------------------------------------------------
// Window commands

TEST_F(TexmillFrameTest, AutoRenderCommandClearsTheSizeWarningForGood)
{
  ASSERT_TRUE(frame->GetRenderController().IsSizeWarningOn());
  // Sent twice, because a command that toggled the warning would switch it on again the second
  // time.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(SendMenuCommand(frame, ID_MENUAUTORENDER));
    EXPECT_FALSE(frame->GetRenderController().IsSizeWarningOn());
  }
}

TEST_F(TexmillFrameTest, QuitClosesAtOnceEvenAfterEdits)
{
  frame->GetRenderController().SetChanged(true);
  EXPECT_TRUE(SendMenuCommand(frame, wxID_EXIT));
  // The frame pointer turns false once the window is destroyed, so nothing may use it after this.
  EXPECT_TRUE(WaitFor([this] { return !frame; }));
}

TEST_F(TexmillFrameTest, AboutShowsTheNoticeInAnInformationBox)
{
  // Shared, so that the expectation can fill in the record and the test can still read it after
  // the dialog has closed.
  auto seen = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_ABOUT), ExpectMessageBox(seen));
  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->caption, "Texmill");
  // BeforeFirst returns the whole text if there is no line break, so the next check is needed to
  // prove that there are more lines.
  EXPECT_EQ(seen->message.BeforeFirst('\n'), "Texmill v1.0 Vedodir Vizazoz");
  EXPECT_TRUE(seen->message.Contains("\n")) << "more than one line";
  EXPECT_TRUE(seen->message.Contains("Version 1.0.0")) << seen->message;
  EXPECT_TRUE(seen->message.Contains("Licence: MIT")) << seen->message;
  EXPECT_TRUE(seen->style & wxICON_INFORMATION);
  EXPECT_TRUE(seen->style & wxOK);
  EXPECT_FALSE(seen->style & (wxYES_NO | wxCANCEL));
}

TEST_F(TexmillFrameTest, AboutCanBeAnsweredWithTheStockExpectation)
{
  // This expectation matches a wxMessageDialog and answers OK, so About has to remain a dialog of
  // that class.
  wxTEST_DIALOG(frame->ShowAbout(), wxExpectModal<wxMessageDialog>(wxID_OK));
}

// ---------------------------------------------------------------------------
// Auto-render timer

TEST_F(TexmillFrameTest, TimerRendersOnlyWhenAutoRenderIsCheckedAndSomethingChanged)
{
  std::vector<texmill::RenderMode> renders;
  frame->GetRenderController().SetAutoRenderHook([&](texmill::RenderMode mode) { renders.push_back(mode); });
  struct Case
  {
    bool checked;
    bool changed;
  };
  // All four combinations of the two conditions. With {false, true} nothing renders and the flag
  // stays set; with {true, true} one render runs and clears it.
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    renders.clear();
    texmill_test::AutoRenderItem(frame)->Check(c.checked);
    frame->GetRenderController().SetChanged(c.changed);
    // A tick made by hand from the controller's own timer runs the handler at once, without
    // waiting for the interval.
    wxTimerEvent tick(frame->GetRenderController().GetAutoRenderTimer());
    frame->ProcessWindowEvent(tick);
    const bool renders_expected = c.checked && c.changed;
    // ASSERT and not EXPECT, because renders[0] is read below and must exist.
    ASSERT_EQ(renders.size(), renders_expected ? 1u : 0u) << c.checked << c.changed;
    if (renders_expected) {
      EXPECT_EQ(renders[0], texmill::RenderMode::Texture);
    }
    // Only a render clears the flag.
    EXPECT_EQ(frame->GetRenderController().HasChanges(), c.changed && !renders_expected) << c.checked << c.changed;
  }
}

TEST_F(TexmillFrameTest, CancelledEditLeadsToARenderOnTheNextTick)
{
  int renders = 0;
  frame->GetRenderController().SetAutoRenderHook([&](texmill::RenderMode) { ++renders; });
  // Uses up the first selection, so that selecting the item below does not count as a change and
  // the cancelled edit is what causes the render.
  texmill_test::TakeFirstSelection(frame);
  const wxTreeItemId item = Item("LightElev=45.0");
  // The edit needs a selected item, as one that finishes without a selection leaves the flag
  // alone.
  Tree()->SelectItem(item);
  Tree()->EditLabel(item);
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl() != nullptr; }));
  Tree()->EndEditLabel(item, true);
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl() == nullptr; }));

  // The real timer, shortened.
  frame->GetRenderController().GetAutoRenderTimer().Start(50);
  EXPECT_TRUE(WaitFor([&] { return renders == 1; }));
  // At 50 ms a tick, this leaves room for about four more ticks, none of which may render again.
  PumpEvents(200);
  EXPECT_EQ(renders, 1) << "one change, one render";
}
