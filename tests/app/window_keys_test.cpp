// Keys pressed for real (through the display server) while the project tree
// has the focus: every accelerator the menus show sends its command, a
// mnemonic opens its menu, the tree's keys move through it, F2 and Enter
// edit, and a printable character starts an edit with that character in
// place of the value.

#include "gui_test_util.h"

#include <wx/accel.h>
#include <wx/listbox.h>
#include <wx/menu.h>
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
    {"F6", WXK_F6, wxMOD_NONE, ID_MENUAUTORENDER},
    {"Alt+4", '4', wxMOD_ALT, ID_MENUZOOMQUARTER},
    {"Alt+3", '3', wxMOD_ALT, ID_MENUZOOMHALF},
    {"Alt+2", '2', wxMOD_ALT, ID_MENUZOOMONE},
    {"Alt+1", '1', wxMOD_ALT, ID_MENUZOOMDOUBLE},
    {"F7", WXK_F7, wxMOD_NONE, ID_MENUTERRAINVIEW},
    {"F1", WXK_F1, wxMOD_NONE, wxID_ABOUT},
    {"Ctrl+Z", 'z', wxMOD_CONTROL, wxID_UNDO},
    {"Ctrl+Y", 'y', wxMOD_CONTROL, wxID_REDO},
    {"Ctrl+Shift+Z", 'z', wxMOD_CONTROL | wxMOD_SHIFT, wxID_REDO},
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
  frame->GetHistory().Make(texmill::MakeLabelEdit(frame->GetProject(), frame->GetProject().GetRoot(), "Project A 8x8"));
  frame->GetHistory().Make(texmill::MakeLabelEdit(frame->GetProject(), frame->GetProject().GetRoot(), "Project B 8x8"));
  frame->Undo();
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
    // "n" in the open menu is Render Normal Map's mnemonic, not a label.
    ASSERT_TRUE(XKeys("Escape"));
    PumpEvents(200);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Tree()->GetItemText(item), label);
    EXPECT_FALSE(frame->IsModified());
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
    EXPECT_FALSE(frame->IsModified());
  }

  FocusTree(frequency);
  ASSERT_TRUE(XType("24"));
  ASSERT_TRUE(WaitFor([this] { return Editing(); }, 3000));
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl()->GetValue() == "Frequency=24"; }, 3000))
    << Tree()->GetEditControl()->GetValue();
  ASSERT_TRUE(XKeys("Return"));
  ASSERT_TRUE(WaitFor([&] { return !Editing() && Tree()->GetItemText(frequency) == "Frequency=24"; }, 3000));
  EXPECT_TRUE(frame->IsModified());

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
  EXPECT_FALSE(frame->IsModified());
  ASSERT_TRUE(XKeys("ctrl+shift+z"));
  EXPECT_TRUE(WaitFor([&] { return Tree()->GetItemText(frequency) == "Frequency=24"; }, 3000));
  EXPECT_FALSE(Editing());
  frame->PushEventHandler(&recorder);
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
  EXPECT_TRUE(WaitFor([this] { return frame->GetPreviewPanel().GetImage().IsOk() && !frame->GetRenderState().rendering; }, 30000));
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
