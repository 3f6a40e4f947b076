// Keys pressed for real (through the display server) while the project tree
// has the focus: every accelerator the menus show sends its command, a
// mnemonic opens its menu, the tree's keys move through it, F2 and Enter
// edit, and a printable character starts an edit with that character in
// place of the value.

#include "gui_test_util.h"

#include "app/panels/gradient_bar.h"
#include "app/panels/points_editor.h"

#include <wx/accel.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/scrolwin.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <memory>
#include <set>
#include <vector>

using texmill_test::PumpEvents;
using texmill_test::TexmillFrameTest;
using texmill_test::WaitFor;

namespace
{

/// Sits on top of the frame's handlers and keeps every menu command that
/// reaches the frame, so that no dialog opens and nothing closes.
class CommandRecorder : public wxEvtHandler
{
public:
  CommandRecorder()
  {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
  }
  std::vector<int> commands;
};

struct KeyCase
{
  const char* name;
  int keyCode;
  int modifiers;
  long command;
};

// What the menus promise.
const std::vector<KeyCase>& MenuKeys()
{
  static const std::vector<KeyCase> keys = {
    {"Ctrl+N", 'n', wxMOD_CONTROL, wxID_NEW},
    {"Ctrl+O", 'o', wxMOD_CONTROL, wxID_OPEN},
    {"Ctrl+S", 's', wxMOD_CONTROL, wxID_SAVE},
    {"Ctrl+A", 'a', wxMOD_CONTROL, wxID_SAVEAS},
    {"Alt+S", 's', wxMOD_ALT, ID_MENUSAVEIMAGE},
    {"Alt+A", 'a', wxMOD_ALT, ID_MENUSAVEIMAGEAS},
    {"F5", WXK_F5, wxMOD_NONE, ID_MENURENDER},
    {"Alt+F4", WXK_F4, wxMOD_ALT, wxID_EXIT},
    {"Ctrl+M", 'm', wxMOD_CONTROL, ID_MENUADDMODULE},
    {"Ctrl+R", 'r', wxMOD_CONTROL, ID_MENUDELETEMODULE},
    {"Alt+Up", WXK_UP, wxMOD_ALT, ID_MENUMOVEMODULEUP},
    {"Alt+Down", WXK_DOWN, wxMOD_ALT, ID_MENUMOVEMODULEDOWN},
    {"F6", WXK_F6, wxMOD_NONE, ID_MENUAUTORENDER},
    {"Alt+4", '4', wxMOD_ALT, ID_MENUZOOMQUARTER},
    {"Alt+3", '3', wxMOD_ALT, ID_MENUZOOMHALF},
    {"Alt+2", '2', wxMOD_ALT, ID_MENUZOOMONE},
    {"Alt+1", '1', wxMOD_ALT, ID_MENUZOOMDOUBLE},
    {"Alt+0", '0', wxMOD_ALT, ID_MENUZOOMFIT},
    {"F7", WXK_F7, wxMOD_NONE, ID_MENUTERRAINVIEW},
    {"F1", WXK_F1, wxMOD_NONE, ID_MENUMODULEREFERENCE},
    {"Ctrl+Z", 'z', wxMOD_CONTROL, wxID_UNDO},
    {"Ctrl+Y", 'y', wxMOD_CONTROL, wxID_REDO},
    {"Ctrl+Shift+Z", 'z', wxMOD_CONTROL | wxMOD_SHIFT, wxID_REDO},
    {"Ctrl+Shift+S", 's', wxMOD_CONTROL | wxMOD_SHIFT, wxID_SAVEAS},
  };
  return keys;
}

void CollectAccelerators(wxMenu* menu, std::set<int>& ids)
{
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSubMenu()) {
      CollectAccelerators(item->GetSubMenu(), ids);
    } else if (std::unique_ptr<wxAcceleratorEntry>(item->GetAccel())) {
      ids.insert(item->GetId());
    }
  }
}

class TreeKeys : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    frame->PushEventHandler(&recorder);
  }

  void TearDown() override
  {
    if (frame) {
      frame->PopEventHandler();
    }
    TexmillFrameTest::TearDown();
  }

  bool Editing() const { return Tree()->GetEditControl() != nullptr; }

  /// Selects the item and gives the tree the focus, with no editor open.
  void FocusTree(const wxTreeItemId& item)
  {
    if (Editing()) {
      Tree()->EndEditLabel(Tree()->GetSelection(), true);
      ASSERT_TRUE(WaitFor([this] { return !Editing(); }));
    }
    Tree()->SelectItem(item);
    ASSERT_TRUE(texmill_test::FocusForKeys(Tree()));
  }

  CommandRecorder recorder;
};

} // namespace

TEST_F(TreeKeys, EveryMenuAcceleratorSendsItsCommandFromTheTree)
{
  std::set<int> promised;
  for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i) {
    CollectAccelerators(frame->GetMenuBar()->GetMenu(i), promised);
  }
  std::set<int> tested;
  for (const KeyCase& key : MenuKeys()) {
    tested.insert(static_cast<int>(key.command));
  }
  EXPECT_EQ(promised, tested) << "every accelerator of the menus is pressed below";

  const wxTreeItemId parameter = Item("Seed=0");
  ASSERT_TRUE(parameter.IsOk());
  // Undo and Redo are enabled only with something to undo and redo: two
  // steps, one of them undone. The recorder keeps the keys' commands from
  // changing that.
  frame->GetDocument().GetHistory().Make(texmill::MakeLabelEdit(frame->GetProject(), frame->GetProject().GetRoot(), "Project A 8x8"));
  frame->GetDocument().GetHistory().Make(texmill::MakeLabelEdit(frame->GetProject(), frame->GetProject().GetRoot(), "Project B 8x8"));
  frame->GetDocument().Undo();
  wxUIActionSimulator sim;
  for (const KeyCase& key : MenuKeys()) {
    // Both on the root (selected at start) and on a parameter item.
    for (const wxTreeItemId& item : {Tree()->GetRootItem(), parameter}) {
      FocusTree(item);
      recorder.commands.clear();
      ASSERT_TRUE(sim.Char(key.keyCode, key.modifiers)) << key.name;
      EXPECT_TRUE(WaitFor([this] { return !recorder.commands.empty(); }, 3000)) << key.name;
      PumpEvents(30);
      EXPECT_EQ(recorder.commands, std::vector<int>{static_cast<int>(key.command)}) << key.name << " once";
      EXPECT_FALSE(Editing()) << key.name << " opened the label editor";
      EXPECT_EQ(Tree()->GetSelection(), item) << key.name;
    }
  }
}

TEST_F(TreeKeys, AutoRenderKeyTogglesTheCheckMarkAsTheMenuDoes)
{
  ASSERT_TRUE(texmill_test::AutoRenderItem(frame)->IsChecked());
  wxUIActionSimulator sim;
  for (bool checkedAfter : {false, true}) {
    FocusTree(Tree()->GetRootItem());
    recorder.commands.clear();
    ASSERT_TRUE(sim.Char(WXK_F6));
    ASSERT_TRUE(WaitFor([this] { return !recorder.commands.empty(); }, 3000));
    EXPECT_EQ(texmill_test::AutoRenderItem(frame)->IsChecked(), checkedAfter);
  }
}

TEST_F(TreeKeys, DisabledMenuItemIgnoresItsKey)
{
  frame->GetMenuBar()->Enable(ID_MENURENDER, false);
  FocusTree(Tree()->GetRootItem());
  wxUIActionSimulator sim;
  ASSERT_TRUE(sim.Char(WXK_F5));
  PumpEvents(200);
  EXPECT_TRUE(recorder.commands.empty());
  EXPECT_FALSE(Editing());
  frame->GetMenuBar()->Enable(ID_MENURENDER, true);
}

namespace
{

/// Presses keys through the display server with xdotool, as a user does
/// (to the window under the pointer, see FocusForKeys).
bool XKeys(const std::string& keys)
{
  return std::system(("xdotool key --delay 40 " + keys).c_str()) == 0;
}

bool XType(const std::string& text)
{
  return std::system(("xdotool type --delay 40 '" + text + "'").c_str()) == 0;
}

} // namespace

// Alt and a letter open that menu, whatever item is selected, and never the
// label editor; the label stays as it was.
TEST_F(TreeKeys, MnemonicOpensItsMenuAndEditsNothing)
{
  int opened = 0;
  frame->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
    ++opened;
    event.Skip();
  });
  for (const wxTreeItemId& item : {Tree()->GetRootItem(), Item("Frequency=1.0")}) {
    const wxString label = Tree()->GetItemText(item);
    FocusTree(item);
    opened = 0;
    ASSERT_TRUE(XKeys("alt+f"));
    EXPECT_TRUE(WaitFor([&opened] { return opened > 0; }, 3000)) << "the File menu did not open";
    EXPECT_FALSE(Editing());
    // "n" in the open menu is New Project's mnemonic, not a label.
    ASSERT_TRUE(XKeys("Escape"));
    PumpEvents(200);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Tree()->GetItemText(item), label);
    EXPECT_FALSE(frame->GetDocument().IsModified());
  }
}

// Arrows, Home, End, Page Up and Page Down move the selection; Left and
// Right close and open; keys that type nothing never open the editor.
TEST_F(TreeKeys, NavigationKeysMoveTheSelection)
{
  const wxTreeItemId root = Tree()->GetRootItem();
  const wxTreeItemId modules = Item("Modules");
  const wxTreeItemId perlin = Item("Perlin");
  struct Move
  {
    const char* keys;
    wxTreeItemId from;
    wxTreeItemId to;
  };
  const Move moves[] = {
    {"Down", root, modules},
    {"Down Down", root, perlin},
    {"Up", modules, root},
    {"End", root, Item("CylindricalVedodir")},
    {"Home", perlin, root},
    {"Next", root, Item("CylindricalVedodir")}, // Page Down: the tree is shorter than a page
    {"Prior", perlin, root},                    // Page Up
    {"Left", perlin, modules},                  // a closed item: to its parent
    {"Tab", perlin, perlin},
    {"Escape", perlin, perlin},
  };
  for (const Move& move : moves) {
    FocusTree(move.from);
    ASSERT_TRUE(XKeys(move.keys)) << move.keys;
    EXPECT_TRUE(WaitFor([&] { return Tree()->GetSelection() == move.to; }, 3000))
      << move.keys << " gave " << Tree()->GetItemText(Tree()->GetSelection());
    PumpEvents(50);
    EXPECT_FALSE(Editing()) << move.keys;
  }
  FocusTree(perlin);
  ASSERT_FALSE(Tree()->IsExpanded(perlin));
  ASSERT_TRUE(XKeys("Right"));
  EXPECT_TRUE(WaitFor([&] { return Tree()->IsExpanded(perlin); }, 3000));
  ASSERT_TRUE(XKeys("Right"));
  EXPECT_TRUE(WaitFor([&] { return Tree()->GetSelection() == Item("Frequency=1.0"); }, 3000));
  FocusTree(perlin);
  ASSERT_TRUE(XKeys("Left"));
  EXPECT_TRUE(WaitFor([&] { return !Tree()->IsExpanded(perlin); }, 3000));
  EXPECT_EQ(Tree()->GetSelection(), perlin);
  ASSERT_TRUE(XKeys("plus"));
  EXPECT_TRUE(WaitFor([&] { return Tree()->IsExpanded(perlin); }, 3000));
  ASSERT_TRUE(XKeys("minus"));
  EXPECT_TRUE(WaitFor([&] { return !Tree()->IsExpanded(perlin); }, 3000));
  EXPECT_FALSE(Editing());
}

// F2 and Enter open the editor; Escape there leaves the label; typing on a
// selected item replaces its value with every character typed; Ctrl+Z
// undoes the edit.
TEST_F(TreeKeys, EditingFromTheKeyboard)
{
  const wxTreeItemId frequency = Item("Frequency=1.0");
  ASSERT_TRUE(frequency.IsOk());
  for (const char* key : {"F2", "Return"}) {
    FocusTree(frequency);
    ASSERT_TRUE(XKeys(key));
    ASSERT_TRUE(WaitFor([this] { return Editing(); }, 3000)) << key;
    EXPECT_EQ(Tree()->GetEditControl()->GetValue(), "Frequency=1.0");
    ASSERT_TRUE(XKeys("Escape"));
    EXPECT_TRUE(WaitFor([this] { return !Editing(); }, 3000)) << key;
    EXPECT_EQ(Tree()->GetItemText(frequency), "Frequency=1.0");
    EXPECT_FALSE(frame->GetDocument().IsModified());
  }

  FocusTree(frequency);
  ASSERT_TRUE(XType("24"));
  ASSERT_TRUE(WaitFor([this] { return Editing(); }, 3000));
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl()->GetValue() == "Frequency=24"; }, 3000))
    << Tree()->GetEditControl()->GetValue();
  ASSERT_TRUE(XKeys("Return"));
  ASSERT_TRUE(WaitFor([&] { return !Editing() && Tree()->GetItemText(frequency) == "Frequency=24"; }, 3000));
  EXPECT_TRUE(frame->GetDocument().IsModified());

  // The root has no key: the character replaces the whole label.
  FocusTree(Tree()->GetRootItem());
  ASSERT_TRUE(XType("Project Hidden 160x120"));
  ASSERT_TRUE(XKeys("Return"));
  EXPECT_TRUE(WaitFor([this] { return !Editing() && Tree()->GetItemText(Tree()->GetRootItem()) == "Project Hidden 160x120"; },
                      3000))
    << Tree()->GetItemText(Tree()->GetRootItem());

  frame->PopEventHandler(); // Undo must reach the window
  FocusTree(frequency);
  ASSERT_TRUE(XKeys("ctrl+z"));
  EXPECT_TRUE(WaitFor([this] { return Tree()->GetItemText(Tree()->GetRootItem()) == "Project Default 512x512"; }, 3000));
  ASSERT_TRUE(XKeys("ctrl+z"));
  EXPECT_TRUE(WaitFor([&] { return Tree()->GetItemText(frequency) == "Frequency=1.0"; }, 3000));
  EXPECT_FALSE(frame->GetDocument().IsModified());
  ASSERT_TRUE(XKeys("ctrl+shift+z"));
  EXPECT_TRUE(WaitFor([&] { return Tree()->GetItemText(frequency) == "Frequency=24"; }, 3000));
  EXPECT_FALSE(Editing());
  frame->PushEventHandler(&recorder);
}

// In the open label editor Ctrl+Z takes back the editor's own typing, one
// key at a time, and then does nothing: never a step of the project's
// history. Ctrl+Y and Ctrl+Shift+Z bring the typing back. Ctrl+A selects
// all there, and Ctrl+Shift+S is still Save Settings As.
TEST_F(TreeKeys, UndoInTheLabelEditorTakesBackItsTypingOnly)
{
  // A step the project's Undo would take back.
  frame->GetDocument().GetHistory().Make(texmill::MakeLabelEdit(frame->GetProject(), frame->GetProject().GetRoot(), "Project A 8x8"));
  const wxTreeItemId frequency = Item("Frequency=1.0");
  ASSERT_TRUE(frequency.IsOk());
  FocusTree(frequency);
  ASSERT_TRUE(XKeys("F2"));
  ASSERT_TRUE(WaitFor([this] { return Editing(); }, 3000));
  wxTextCtrl* editor = Tree()->GetEditControl();
  ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == editor; }, 3000));
  ASSERT_TRUE(XType("75"));
  ASSERT_TRUE(WaitFor([&] { return editor->GetValue() == "Frequency=75"; }, 3000)) << editor->GetValue();
  recorder.commands.clear();
  struct Press
  {
    const char* keys;
    const char* shows;
  };
  const Press presses[] = {
    {"ctrl+z", "Frequency=7"},  {"ctrl+z", "Frequency=1.0"}, {"ctrl+z", "Frequency=1.0"},
    {"ctrl+y", "Frequency=7"},  {"ctrl+shift+z", "Frequency=75"}, {"ctrl+y", "Frequency=75"},
    {"ctrl+z", "Frequency=7"},
  };
  for (const Press& press : presses) {
    ASSERT_TRUE(XKeys(press.keys));
    EXPECT_TRUE(WaitFor([&] { return editor->GetValue() == press.shows; }, 3000))
      << press.keys << " gave " << editor->GetValue();
    PumpEvents(100);
    EXPECT_EQ(editor->GetValue(), press.shows) << press.keys;
    ASSERT_TRUE(Editing()) << press.keys;
  }
  EXPECT_TRUE(recorder.commands.empty()) << "a key reached the Edit menu";
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), "Project A 8x8");

  // Ctrl+A selects all in the field; Ctrl+Shift+S is Save Settings As.
  ASSERT_TRUE(XKeys("ctrl+a"));
  EXPECT_TRUE(WaitFor([&] {
    long from = 0, to = 0;
    editor->GetSelection(&from, &to);
    return from == 0 && to == static_cast<long>(editor->GetValue().length());
  }, 3000));
  PumpEvents(100);
  EXPECT_TRUE(recorder.commands.empty());
  ASSERT_TRUE(XKeys("ctrl+shift+s"));
  EXPECT_TRUE(WaitFor([this] { return !recorder.commands.empty(); }, 3000));
  EXPECT_EQ(recorder.commands, std::vector<int>{wxID_SAVEAS});

  // What the editor shows is what is entered.
  if (!Editing()) {
    return;
  }
  ASSERT_TRUE(texmill_test::FocusForKeys(editor));
  ASSERT_TRUE(XKeys("End Return"));
  EXPECT_TRUE(WaitFor([&] { return !Editing() && Tree()->GetItemText(frequency) == "Frequency=7"; }, 3000))
    << Tree()->GetItemText(frequency);
}

/// The window with its built-in numbers written as the running locale
/// reads them, so that the default project renders.
class LocaleWindow : public TexmillFrameTest
{
protected:
  bool DecimalComma() const override { return *std::localeconv()->decimal_point == ','; }
};

TEST_F(LocaleWindow, RenderKeyInTheTreeRendersAtStart)
{
  // As a new user finds the window: the tree has the focus, the root is
  // selected, F5 is pressed.
  ASSERT_TRUE(texmill_test::FocusForKeys(frame->GetTreePanel().GetTreeCtrl()));
  wxUIActionSimulator sim;
  ASSERT_TRUE(sim.Char(WXK_F5));
  EXPECT_TRUE(WaitFor([this] { return frame->GetPreviewPanel().GetImage().IsOk() && !frame->GetRenderController().IsRendering(); }, 30000));
  EXPECT_EQ(frame->GetTitle(), "Texmill - Default");
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(512, 512));
  EXPECT_TRUE(frame->GetPreviewPanel().GetPreview()->GetBitmap().IsOk());
  EXPECT_EQ(frame->GetTreePanel().GetTreeCtrl()->GetEditControl(), nullptr);
}

TEST_F(TexmillFrameTest, ZoomKeysWorkFromTheColourList)
{
  // Not only the tree: a list box has the focus.
  ASSERT_TRUE(texmill_test::FocusForKeys(frame->GetColourPanel().GetListBox()));
  wxUIActionSimulator sim;
  ASSERT_TRUE(sim.Char('3', wxMOD_ALT));
  EXPECT_TRUE(WaitFor([this] { return frame->GetPreviewPanel().GetZoom() == 0.5f; }, 3000));
  ASSERT_TRUE(sim.Char('1', wxMOD_ALT));
  EXPECT_TRUE(WaitFor([this] { return frame->GetPreviewPanel().GetZoom() == 2.0f; }, 3000));
}

namespace
{

/// The focus stop that holds the focus, by its place in the window's
/// order; -1 for none.
int FocusedStop(const std::vector<wxWindow*>& stops)
{
  wxWindow* focus = wxWindow::FindFocus();
  for (std::size_t n = 0; n < stops.size(); ++n) {
    if (focus != nullptr && (stops[n] == focus || stops[n]->IsDescendant(focus))) {
      return static_cast<int>(n);
    }
  }
  return -1;
}

} // namespace

// Tab goes through every panel in order and comes round; Shift+Tab goes
// back; from an open editor too; the focus is never nowhere.
TEST_F(TexmillFrameTest, TabAndShiftTabGoThroughEveryPanel)
{
  texmill_test::TakeFirstSelection(frame);
  // A Curve shows the points table too.
  texmill::ProjectTree& project = frame->GetProject();
  const texmill::TreeItem modules = project.GetChild(project.GetRoot(), 0);
  const texmill::TreeItem curve = project.AppendItem(modules, "Curve");
  project.AppendItem(curve, "SourceModule=0 Perlin");
  project.AppendItem(curve, "ControlPoints=-1.0,-1.0,-0.5,0.0,0.5,0.5,1.0,1.0");
  project.SelectItem(curve);
  ASSERT_TRUE(WaitFor([&] { return frame->GetParameterPanel().GetPoints()->IsShownOnScreen(); }, 5000));
  PumpEvents(100);

  const std::vector<wxWindow*> stops = frame->FocusStops();
  const std::vector<wxWindow*> expected = {
    Tree(), frame->GetParameterPanel().GetGrid(), frame->GetParameterPanel().GetPoints()->GetTable(),
    frame->GetColourPanel().GetGradientBar(), frame->GetColourPanel().GetListBox(),
    frame->GetColourPanel().GetEntryText(), frame->GetColourPanel().GetAddPointButton(),
    frame->GetColourPanel().GetRemoveButton(), frame->GetColourPanel().GetSurfaceRadioBox(),
    frame->GetColourPanel().GetSeamlessCheckBox(), texmill_test::RenderButton(frame),
    frame->GetPreviewPanel().GetPreviewArea()};
  ASSERT_EQ(stops, expected);

  ASSERT_TRUE(texmill_test::FocusForKeys(Tree()));
  for (const char* key : {"Tab", "shift+Tab"}) {
    const bool forward = std::string(key) == "Tab";
    int at = FocusedStop(stops);
    ASSERT_GE(at, 0) << key;
    for (std::size_t n = 0; n <= stops.size(); ++n) {
      ASSERT_TRUE(XKeys(key));
      const int next = forward ? (at + 1) % static_cast<int>(stops.size())
                               : (at + static_cast<int>(stops.size()) - 1) % static_cast<int>(stops.size());
      EXPECT_TRUE(WaitFor([&] { return FocusedStop(stops) == next; }, 3000))
        << key << " from stop " << at << " gave " << FocusedStop(stops);
      at = FocusedStop(stops);
      ASSERT_GE(at, 0) << key << ": the focus went nowhere";
    }
  }

  // From inside the grid's open field and the tree's label editor.
  wxPropertyGrid* grid = frame->GetParameterPanel().GetGrid();
  project.SelectItem(project.GetChild(modules, 0));
  ASSERT_TRUE(WaitFor([&] {
    return !frame->GetParameterPanel().IsShowPending() && frame->GetParameterPanel().GetGrid()->GetPropertyByName("row0");
  }));
  ASSERT_TRUE(grid->SelectProperty(grid->GetPropertyByName("row0"), true));
  ASSERT_NE(grid->GetEditorControl(), nullptr);
  ASSERT_TRUE(texmill_test::FocusForKeys(grid->GetEditorControl()));
  const std::vector<wxWindow*> plain = frame->FocusStops();
  ASSERT_TRUE(XKeys("shift+Tab"));
  EXPECT_TRUE(WaitFor([&] { return FocusedStop(plain) == 0; }, 3000)) << FocusedStop(plain);
  // A parameter's label editor.
  Tree()->SelectItem(Item("Frequency=1.0"));
  ASSERT_TRUE(XKeys("F2"));
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl() != nullptr; }, 3000));
  ASSERT_TRUE(XKeys("Tab"));
  EXPECT_TRUE(WaitFor([&] { return FocusedStop(plain) == 1; }, 3000)) << FocusedStop(plain);
}
