// Edit > Move Module Up and Move Module Down in the real window.

#include "tests/app/gui_test_util.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace texmill_test;

namespace
{

// Checks that moving a module one place swaps it with its neighbour and rewrites the source links
// that name either by index. The fixture builds three modules, and each test selects one by
// position, triggers a move by key or menu command, then compares the tree's labels with the
// expected order. A move that would put a module above one it reads is refused with a status text.
// Positions are looked up again after each move, since Module(n) means whatever now stands at n.
class ModuleMoves : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    // Perlin, Billow, and an Add of the two, as a loaded file holds them.
    texmill::ProjectTree& tree = frame->GetProject();
    const texmill::TreeItem modules = tree.GetFirstChild(tree.GetRoot());
    // These items go straight into the tree rather than through a document command, and the
    // refusal test relies on the history still being empty afterwards.
    const texmill::TreeItem billow = tree.AppendItem(modules, "Billow");
    tree.SetBold(billow);
    tree.AppendItem(billow, "Seed=1");
    const texmill::TreeItem add = tree.AppendItem(modules, "Add");
    tree.SetBold(add);
    // The number is the source's zero-based position under Modules, so a move must rewrite it:
    // Perlin at 0, Billow at 1.
    tree.AppendItem(add, "SourceModule=0 Perlin");
    tree.AppendItem(add, "SourceModule=1 Billow");
    tree.Expand(add);
    TakeFirstSelection(frame);
  }

  // Steps n siblings on from the first module; past the end it returns an invalid id.
  wxTreeItemId Module(std::size_t n) const
  {
    wxTreeItemIdValue cookie;
    wxTreeItemId item = Tree()->GetFirstChild(Item("Modules"), cookie);
    for (; n > 0 && item.IsOk(); --n) {
      item = Tree()->GetNextSibling(item);
    }
    return item;
  }

  std::vector<wxString> Labels(const wxTreeItemId& parent) const
  {
    std::vector<wxString> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = Tree()->GetFirstChild(parent, cookie); c.IsOk(); c = Tree()->GetNextChild(parent, cookie)) {
      labels.push_back(Tree()->GetItemText(c));
    }
    return labels;
  }
};

TEST_F(ModuleMoves, AltUpPressedForRealMovesTheModuleRenumbersAndUndoes)
{
  Tree()->SelectItem(Module(1));
  // A pinned module keeps its pin as it moves.
  frame->GetRenderController().PinPreview();
  // Cleared here so that HasChanges() below can only come from the move.
  frame->GetRenderController().SetChanged(false);
  ASSERT_TRUE(FocusForKeys(Tree()));
  ASSERT_EQ(std::system("xdotool key --delay 40 alt+Up"), 0);
  // xdotool returning does not mean the window has handled the key, so poll for the result.
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetItemText(Module(0)) == "Billow"; }, 5000)) << "not moved";
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Billow", "Perlin", "Add"}));
  // The links keep their order within Add; only the indices swap, Perlin from 0 to 1 and Billow
  // from 1 to 0.
  EXPECT_EQ(Labels(Module(2)), (std::vector<wxString>{"SourceModule=1 Perlin", "SourceModule=0 Billow"}));
  EXPECT_EQ(Tree()->GetSelection(), Module(0)) << "the moved module stays selected";
  EXPECT_EQ(frame->GetRenderController().GetPinnedModule(), texmill::TreeCtrlProject::FromId(Module(0))) << "the pin went along";
  EXPECT_FALSE(Tree()->GetEditControl()) << "no label editor";
  EXPECT_TRUE(frame->GetDocument().IsModified());
  EXPECT_TRUE(frame->GetRenderController().HasChanges()) << "Auto Render shows the move";

  // One step: one undo puts everything back.
  EXPECT_EQ(frame->GetDocument().GetHistory().GetUndoMenuLabel().BeforeFirst('\t'), "&Undo Move Module");
  frame->GetDocument().Undo();
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Perlin", "Billow", "Add"}));
  EXPECT_EQ(Labels(Module(2)), (std::vector<wxString>{"SourceModule=0 Perlin", "SourceModule=1 Billow"}));
  EXPECT_FALSE(frame->GetDocument().IsModified());
  frame->GetDocument().Redo();
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Billow", "Perlin", "Add"}));
}

TEST_F(ModuleMoves, RefusedMoveSaysWhyAndChangesNothing)
{
  Tree()->SelectItem(Module(2));
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUMOVEMODULEUP));
  EXPECT_EQ(frame->GetStatus().GetStatusText(), "Add cannot move above Billow: it reads Billow.");
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Perlin", "Billow", "Add"}));
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_FALSE(frame->GetDocument().GetHistory().CanUndo());

  // Down from the Perlin: the Billow does not read it, so it goes.
  Tree()->SelectItem(Module(0));
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUMOVEMODULEDOWN));
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Billow", "Perlin", "Add"}));
  EXPECT_EQ(Labels(Module(2)), (std::vector<wxString>{"SourceModule=1 Perlin", "SourceModule=0 Billow"}));
  // Once more: the Add reads it now from below.
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUMOVEMODULEDOWN));
  EXPECT_EQ(frame->GetStatus().GetStatusText(), "Perlin cannot move below Add: Add reads it.");
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Billow", "Perlin", "Add"}));
}

} // namespace
