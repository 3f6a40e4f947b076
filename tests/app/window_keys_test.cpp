// Keys pressed for real (through the display server) while the project tree
// has the focus: every accelerator the menus show sends its command; any
// other key opens the label editor.

#include "gui_test_util.h"

#include <wx/accel.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <clocale>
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

TEST_F(TreeKeys, OtherKeysStillOpenTheLabelEditor)
{
  const KeyCase others[] = {
    {"letter", 'k', wxMOD_NONE, 0},
    {"arrow", WXK_DOWN, wxMOD_NONE, 0},
    {"Shift+F5", WXK_F5, wxMOD_SHIFT, 0},
  };
  const wxTreeItemId item = Item("Seed=0");
  ASSERT_TRUE(item.IsOk());
  wxUIActionSimulator sim;
  for (const KeyCase& key : others) {
    FocusTree(item);
    recorder.commands.clear();
    ASSERT_TRUE(sim.Char(key.keyCode, key.modifiers)) << key.name;
    EXPECT_TRUE(WaitFor([this] { return Editing(); }, 3000)) << key.name;
    EXPECT_EQ(Tree()->GetSelection(), item) << key.name;
    EXPECT_TRUE(recorder.commands.empty()) << key.name;
    if (Editing()) {
      // The key is consumed, not typed into the editor.
      EXPECT_EQ(Tree()->GetEditControl()->GetValue(), "Seed=0") << key.name;
    }
  }
  FocusTree(item);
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
