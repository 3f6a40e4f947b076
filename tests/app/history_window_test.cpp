// Undo and redo in the window: every kind of step made through the
// window's own controls, undone and redone, the tree, the colour list, the
// surface and Seamless compared item by item; the Edit menu's names; the
// title's star through undo and redo; the history's length.

#include "gui_test_util.h"

#include "project/catalogue.h"
#include "project/memory_tree.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

using texmill_test::PumpEvents;
using texmill_test::TexmillFrameTest;
using texmill_test::WaitFor;

namespace
{

/// Chooses the module type of that index in the add-module dialog.
class ChooseType : public wxExpectModalBase<wxSingleChoiceDialog, ChooseType>
{
public:
  explicit ChooseType(int index) : m_index(index) {}

protected:
  int OnInvoked(wxSingleChoiceDialog* dialog) const override
  {
    dialog->SetSelection(m_index);
    return wxID_OK;
  }

private:
  int m_index;
};

int TypeIndex(const char* name)
{
  for (std::size_t i = 0; i < texmill::ModuleTypeCount(); ++i) {
    if (texmill::GetModuleType(i).name == wxString(name)) {
      return static_cast<int>(i);
    }
  }
  ADD_FAILURE() << "no type " << name;
  return 0;
}

class HistoryWindow : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    // No render starts behind the test's back.
    frame->GetMenuBar()->Check(ID_MENUAUTORENDER, false);
  }

  /// Everything a step may change, as the window shows it.
  std::string Snapshot() const
  {
    std::string out;
    std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& item, int depth) {
      out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + Tree()->GetItemText(item).ToStdString();
      out += Tree()->IsBold(item) ? " bold" : "";
      out += Tree()->IsExpanded(item) ? " open" : "";
      out += Tree()->GetSelection() == item ? " <selected" : "";
      out += "\n";
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = Tree()->GetFirstChild(item, cookie); child.IsOk();
           child = Tree()->GetNextChild(item, cookie)) {
        walk(child, depth + 1);
      }
    };
    walk(Tree()->GetRootItem(), 0);
    wxListBox* list = frame->GetColourPanel().GetListBox();
    for (unsigned i = 0; i < list->GetCount(); ++i) {
      out += "colour " + list->GetString(i).ToStdString();
      out += list->GetSelection() == static_cast<int>(i) ? " <selected\n" : "\n";
    }
    out += "surface " + std::to_string(frame->GetColourPanel().GetSurfaceRadioBox()->GetSelection());
    out += frame->GetColourPanel().GetSeamlessCheckBox()->GetValue() ? " seamless" : "";
    out += frame->GetColourPanel().GetSeamlessCheckBox()->IsShown() ? " shown\n" : "\n";
    return out;
  }

  wxString MenuText(int id) const { return frame->GetMenuBar()->FindItem(id)->GetItemLabelText(); }
  bool MenuEnabled(int id) const { return frame->GetMenuBar()->FindItem(id)->IsEnabled(); }

  /// Edits the label in the tree's editor, as typing and Enter do.
  void EditLabel(const wxTreeItemId& item, const wxString& label)
  {
    wxTextCtrl* editor = Tree()->EditLabel(item);
    ASSERT_NE(editor, nullptr);
    editor->SetValue(label);
    Tree()->EndEditLabel(item, false);
    ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl() == nullptr; }));
  }

  void Click(wxWindow* control, wxEventType type)
  {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (type == wxEVT_RADIOBOX) {
      event.SetInt(static_cast<wxRadioBox*>(control)->GetSelection());
    }
    control->ProcessWindowEvent(event);
  }

  /// A second module below Perlin, open, whose source line names Perlin.
  void AddAbsBelowPerlin()
  {
    texmill::ProjectTree& project = frame->GetProject();
    const texmill::TreeItem modules = project.GetFirstChild(project.GetRoot());
    const texmill::TreeItem abs = project.AppendItem(modules, "Abs");
    project.SetBold(abs);
    project.AppendItem(abs, "SourceModule=0 Perlin");
    project.Expand(abs);
  }
};

struct WindowStep
{
  const char* name;
  /// What the user selects first: part of the state the step starts from.
  std::function<void()> select;
  std::function<void()> make;
};

} // namespace

TEST_F(HistoryWindow, EveryKindOfStepIsUndoneAndRedoneExactly)
{
  AddAbsBelowPerlin();
  auto selectItem = [this](const char* label) {
    return [this, label] { Tree()->SelectItem(label[0] ? Item(label) : Tree()->GetRootItem()); };
  };
  auto editSelected = [this](const char* label) { return [this, label] { EditLabel(Tree()->GetSelection(), label); }; };
  const std::vector<WindowStep> steps = {
    {"Edit Label", selectItem("Seed=0"), editSelected("Seed=42")},
    {"Edit Label", selectItem(""), editSelected("Project Hidden 160x120")},
    {"Edit Label", selectItem("LightElev=45.0"), editSelected("LightElev=12.0")},
    {"Add Module", selectItem("Perlin"), [this] { wxTEST_DIALOG(frame->AddModule(), ChooseType(TypeIndex("Billow"))); }},
    // The Abs reads it: the question is answered.
    {"Delete Module", selectItem("Perlin"),
     [this] { wxTEST_DIALOG(frame->DeleteModule(), wxExpectModal<wxMessageDialog>(wxID_YES)); }},
    {"Add Colour Point", [] {},
     [this] {
       frame->GetColourPanel().GetEntryText()->SetValue("0.5=rgba(1,2,3,255)");
       Click(frame->GetColourPanel().GetAddPointButton(), wxEVT_BUTTON);
     }},
    {"Remove Colour Point", [this] { frame->GetColourPanel().GetListBox()->SetSelection(0); },
     [this] { Click(frame->GetColourPanel().GetRemoveButton(), wxEVT_BUTTON); }},
    {"Surface", [] {},
     [this] {
       frame->GetColourPanel().GetSurfaceRadioBox()->SetSelection(2);
       Click(frame->GetColourPanel().GetSurfaceRadioBox(), wxEVT_RADIOBOX);
     }},
    {"Seamless", [] {},
     [this] {
       frame->GetColourPanel().GetSeamlessCheckBox()->SetValue(true);
       Click(frame->GetColourPanel().GetSeamlessCheckBox(), wxEVT_CHECKBOX);
     }},
  };

  EXPECT_EQ(MenuText(wxID_UNDO), "Undo");
  EXPECT_FALSE(MenuEnabled(wxID_UNDO));
  EXPECT_FALSE(MenuEnabled(wxID_REDO));
  for (const WindowStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.select();
    const std::string before = Snapshot();
    step.make();
    const std::string after = Snapshot();
    ASSERT_NE(before, after);
    EXPECT_EQ(MenuText(wxID_UNDO), wxString("Undo ") + step.name);
    EXPECT_TRUE(MenuEnabled(wxID_UNDO));
    EXPECT_FALSE(MenuEnabled(wxID_REDO));
    EXPECT_TRUE(frame->GetTitle().EndsWith(" *"));

    ASSERT_TRUE(texmill_test::SendMenuCommand(frame, wxID_UNDO));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(MenuText(wxID_REDO), wxString("Redo ") + step.name);
    EXPECT_TRUE(MenuEnabled(wxID_REDO));
    ASSERT_TRUE(texmill_test::SendMenuCommand(frame, wxID_REDO));
    EXPECT_EQ(Snapshot(), after);
    frame->GetDocument().Undo();
    EXPECT_EQ(Snapshot(), before);
    // Each undone step counts as an edit: the next render shows it.
    EXPECT_TRUE(frame->GetRenderController().HasChanges());
    frame->GetRenderController().SetChanged(false);
  }
}

// The title's star and the save prompt's reason follow the saved state
// through undo and redo; opening a file starts a new history.
TEST_F(HistoryWindow, SavedStateFollowsUndoAndRedo)
{
  char folder[] = "/tmp/texmill_history_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const wxString file = wxString(folder) + "/project.xml";

  EditLabel(Item("Seed=0"), "Seed=1");
  EXPECT_TRUE(frame->GetDocument().IsModified());
  frame->GetDocument().Undo();
  // Back where the window started.
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_FALSE(frame->GetTitle().EndsWith("*"));
  frame->GetDocument().Redo();
  EXPECT_TRUE(frame->GetTitle().EndsWith(" *"));

  frame->SaveSettingsFile(file);
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EditLabel(Item("Seed=1"), "Seed=2");
  EXPECT_TRUE(frame->GetDocument().IsModified());
  frame->GetDocument().Undo();
  EXPECT_FALSE(frame->GetDocument().IsModified());
  frame->GetDocument().Undo(); // before the save
  EXPECT_TRUE(frame->GetDocument().IsModified());
  EXPECT_TRUE(frame->GetTitle().EndsWith(" *"));
  frame->GetDocument().Redo();
  EXPECT_FALSE(frame->GetDocument().IsModified());
  // A new step from a state before the save cuts the saved one away.
  frame->GetDocument().Undo();
  EditLabel(Item("Seed=0"), "Seed=3");
  frame->GetDocument().Undo();
  EXPECT_TRUE(frame->GetDocument().IsModified());

  ASSERT_TRUE(frame->LoadSettingsFile(file));
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_FALSE(MenuEnabled(wxID_UNDO));
  EXPECT_FALSE(MenuEnabled(wxID_REDO));
  EXPECT_EQ(MenuText(wxID_UNDO), "Undo");
  std::system((std::string("rm -rf '") + folder + "'").c_str());
}

// Steps are kept by the memory they hold, not by their number: a day's
// small edits all stay; beyond the limit the oldest ones go, and with them a
// saved state that lay before them.
TEST(ProjectHistory, KeepsStepsByMemory)
{
  texmill::MemoryTree tree;
  texmill::MemoryColourList colours;
  texmill::MemorySurfaceSettings surface;
  texmill::ProjectParts parts{tree, colours, surface};
  const texmill::TreeItem root = tree.AddRoot("Project P 1x1");
  int changes = 0;
  texmill::ProjectHistory history(parts, [&changes] { ++changes; });
  EXPECT_GE(texmill::ProjectHistory::kMemoryLimit, std::size_t(64) * 1024 * 1024);
  const auto edit = [&](int i) {
    // Of one length, so that every step holds the same.
    history.Make(texmill::MakeLabelEdit(tree, root, wxString::Format("Project P %04dx1", i)));
  };
  const auto undoAll = [&] {
    int undone = 0;
    while (history.Undo()) {
      ++undone;
    }
    return undone;
  };

  // Far more than the thousand steps once kept: all of them.
  const int many = 5000;
  for (int i = 1; i <= many; ++i) {
    edit(i);
  }
  EXPECT_EQ(changes, many);
  EXPECT_GT(history.GetMemoryUsed(), std::size_t(many) * 50) << "steps counted as holding nothing";
  EXPECT_EQ(undoAll(), many);
  EXPECT_EQ(tree.GetLabel(root), "Project P 1x1");
  EXPECT_FALSE(history.IsDirty()) << "back at the start, as loaded";

  // Under a small limit the oldest go, whatever their number.
  history.Restart(true);
  const std::size_t perStep = [&] {
    edit(1);
    const std::size_t one = history.GetMemoryUsed();
    edit(2);
    const std::size_t bytes = history.GetMemoryUsed() - one;
    history.Restart(true);
    return bytes;
  }();
  history.SetMemoryLimit(perStep * 100);
  for (int i = 1; i <= 105; ++i) {
    edit(i);
  }
  EXPECT_LE(history.GetMemoryUsed(), perStep * 100);
  EXPECT_EQ(undoAll(), 100);
  EXPECT_EQ(tree.GetLabel(root), "Project P 0005x1");
  // Saved at the start, which can no longer be reached.
  EXPECT_TRUE(history.IsDirty());
  while (history.Redo()) {
  }
  EXPECT_EQ(tree.GetLabel(root), "Project P 0105x1");
  history.MarkSaved();
  EXPECT_FALSE(history.IsDirty());

  // A step larger than the limit is still kept, alone.
  history.SetMemoryLimit(1);
  edit(200);
  EXPECT_TRUE(history.CanUndo());
  EXPECT_EQ(undoAll(), 1);
}
