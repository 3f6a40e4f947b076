// Deleting a module that others read, in the real window: the question that
// names the readers (asked for the Delete key, Ctrl+R and the context
// menu), the unlinked sources in the tree, the parameter panel and the
// render, and the one undo step that puts it all back.

#include "tests/app/gui_test_util.h"

#include "app/panels/parameter_panel.h"

#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace texmill_test;

namespace
{

bool XKeys(const std::string& keys)
{
  return std::system(("xdotool key --delay 40 " + keys).c_str()) == 0;
}

class ModuleDeletes : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    // Perlin, a Turbulence and an Add that read it, a Billow the Add reads.
    AddModule("Turbulence", {"SourceModule=0 Perlin", "Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=0"});
    AddModule("Billow", {"Seed=1"});
    AddModule("Add", {"SourceModule=0 Perlin", "SourceModule=2 Billow"});
    TakeFirstSelection(frame);
  }

  void AddModule(const char* type, std::vector<const char*> lines)
  {
    texmill::ProjectTree& tree = frame->GetProject();
    const texmill::TreeItem module = tree.AppendItem(tree.GetFirstChild(tree.GetRoot()), type);
    tree.SetBold(module);
    for (const char* line : lines) {
      tree.AppendItem(module, line);
    }
  }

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

  /// The Modules section, one line a module with its lines.
  std::vector<wxString> ModulesDump() const
  {
    std::vector<wxString> dump;
    for (const wxString& label : Labels(Item("Modules"))) {
      dump.push_back(label);
    }
    for (std::size_t n = 0; Module(n).IsOk(); ++n) {
      for (const wxString& line : Labels(Module(n))) {
        dump.push_back("  " + line);
      }
    }
    return dump;
  }

  /// Runs what should ask, answering the question with answer.
  std::shared_ptr<MessageBoxSeen> Asked(const std::function<void()>& run, int answer)
  {
    auto seen = std::make_shared<MessageBoxSeen>();
    wxTEST_DIALOG(run(), ExpectMessageBox(seen, answer));
    return seen;
  }
};

const wxString kQuestion = "1 Turbulence and 3 Add read 0 Perlin. Delete it?";

TEST_F(ModuleDeletes, DeleteKeyAsksNamingTheReadersAndUnlinksThemAsOneStep)
{
  const std::vector<wxString> before = ModulesDump();
  Tree()->SelectItem(Module(0));
  ASSERT_TRUE(FocusForKeys(Tree()));

  // Cancel: nothing changes.
  std::shared_ptr<MessageBoxSeen> seen = Asked(
    [] {
      ASSERT_TRUE(XKeys("Delete"));
      PumpEvents(300);
    },
    wxID_NO);
  ASSERT_TRUE(seen->shown) << "no question";
  EXPECT_EQ(seen->message, kQuestion);
  EXPECT_EQ(seen->caption, "Delete Module");
  EXPECT_EQ(ModulesDump(), before);
  EXPECT_FALSE(frame->GetDocument().GetHistory().CanUndo());

  // Delete: the readers' links to it are unlinked, never handed to the
  // module that comes to stand at its index.
  seen = Asked(
    [this] {
      ASSERT_TRUE(XKeys("Delete"));
      WaitFor([this] { return Tree()->GetItemText(Module(0)) == "Turbulence"; });
    },
    wxID_YES);
  EXPECT_EQ(seen->message, kQuestion);
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Turbulence", "Billow", "Add"}));
  EXPECT_EQ(Labels(Module(0))[0], "SourceModule=(unlinked)");
  EXPECT_EQ(Labels(Module(2)), (std::vector<wxString>{"SourceModule=(unlinked)", "SourceModule=1 Billow"}));
  EXPECT_EQ(frame->GetDocument().GetHistory().GetUndoMenuLabel().BeforeFirst('\t'), "&Undo Delete Module");

  // The parameter panel shows the source unlinked, and why.
  Tree()->SelectItem(Module(2));
  texmill::ParameterPanel& panel = frame->GetParameterPanel();
  ASSERT_TRUE(WaitFor([&panel] { return !panel.IsShowPending(); }));
  ASSERT_GE(panel.GetShown().rows.size(), 1u);
  const texmill::ParameterRow& row = panel.GetShown().rows[0];
  EXPECT_EQ(row.integer, -1);
  wxPGProperty* property = panel.GetGrid()->GetPropertyByName("row0");
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->GetValueAsString(), "(unlinked)");
  wxString note = panel.GetNote()->GetLabel();
  note.Replace("\n", " ");
  EXPECT_TRUE(note.Contains("the module it read was deleted")) << note;

  // Choosing a module in the panel links it again, as one step.
  ASSERT_TRUE(panel.GetGrid()->ChangePropertyValue("row0", 0L)) << panel.GetNote()->GetLabel();
  EXPECT_EQ(Labels(Module(2)), (std::vector<wxString>{"SourceModule=0 Turbulence", "SourceModule=1 Billow"}));

  // The render names the module and the source that lost its link.
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(frame->GetStatus().GetStatusText(),
            "Error: Bad source module setting. 0 Turbulence: Source lost its link when the module it read was "
            "deleted. Choose a module for it. Render stopped.");

  // One undo for the link chosen, one that puts the module and every link
  // back.
  frame->GetDocument().Undo();
  EXPECT_EQ(Labels(Module(2))[0], "SourceModule=(unlinked)");
  frame->GetDocument().Undo();
  EXPECT_EQ(ModulesDump(), before);
  EXPECT_FALSE(frame->GetDocument().IsModified());
}

TEST_F(ModuleDeletes, CtrlRAndTheContextMenuAskToo)
{
  const std::vector<wxString> before = ModulesDump();
  Tree()->SelectItem(Module(0));
  ASSERT_TRUE(FocusForKeys(Tree()));
  std::shared_ptr<MessageBoxSeen> seen = Asked(
    [] {
      ASSERT_TRUE(XKeys("ctrl+r"));
      PumpEvents(300);
    },
    wxID_NO);
  EXPECT_EQ(seen->message, kQuestion);
  seen = Asked([this] { SendMenuCommand(frame, ID_CONTEXTDELETEMODULE); }, wxID_NO);
  EXPECT_EQ(seen->message, kQuestion);
  EXPECT_EQ(ModulesDump(), before);

  // The Billow has one reader.
  Tree()->SelectItem(Module(2));
  seen = Asked([this] { SendMenuCommand(frame, ID_MENUDELETEMODULE); }, wxID_YES);
  EXPECT_EQ(seen->message, "3 Add reads 2 Billow. Delete it?");
  EXPECT_EQ(Labels(Module(2)), (std::vector<wxString>{"SourceModule=0 Perlin", "SourceModule=(unlinked)"}));

  // Nobody reads the Add: it goes without a question.
  Tree()->SelectItem(Module(2));
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUDELETEMODULE));
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Perlin", "Turbulence"}));
}

// Delete in an open label editor deletes a character, never the module.
TEST_F(ModuleDeletes, DeleteInTheLabelEditorEditsTheLabel)
{
  const wxTreeItemId seed = Item("Seed=1");
  Tree()->SelectItem(seed);
  ASSERT_TRUE(FocusForKeys(Tree()));
  ASSERT_TRUE(XKeys("F2"));
  ASSERT_TRUE(WaitFor([this] { return Tree()->GetEditControl() != nullptr; }));
  ASSERT_TRUE(XKeys("Home Delete Return"));
  ASSERT_TRUE(WaitFor([this, seed] { return Tree()->GetItemText(seed) == "eed=1"; })) << Tree()->GetItemText(seed);
  EXPECT_EQ(Labels(Item("Modules")), (std::vector<wxString>{"Perlin", "Turbulence", "Billow", "Add"}));
}

} // namespace
