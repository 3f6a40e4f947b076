// The preview pinned to one module: renders show it whatever is selected.

#include "app/parameter_values.h"
#include "project/module_types.h"
#include "tests/app/gui_test_util.h"

#include <wx/menu.h>

namespace
{

using texmill_test::SendMenuCommand;
using texmill_test::WaitFor;

// Builds a chain in which each module takes the one before it as its source, so the number of
// modules a render builds tells which module was rendered: 1 for Perlin, 2 for ScaleBias, 3 for
// Invert. The tests pin through menu commands, move the selection elsewhere and compare that
// count, together with the controller's pinned item and the tree's background colours.
class PinPreviewTest : public texmill_test::TexmillFrameTest
{
protected:
  void SetUp() override
  {
    // The base class goes first: the lines below already use its frame.
    TexmillFrameTest::SetUp();
    // With the warning on, a size expected to be slow puts a warning in the status line instead of
    // "Done.", which Render() expects.
    frame->GetRenderController().SetSizeWarning(false);
    // Small pictures: only which module renders matters here.
    Project().SetLabel(Project().GetRoot(), "Project Default 64x64");
    // Perlin (0) -> ScaleBias (1) -> Invert (2).
    perlin = Project().GetChild(Modules(), 0);
    scaleBias = Append("ScaleBias");
    invert = Append("Invert");
  }

  texmill::ProjectTree& Project() { return frame->GetProject(); }
  texmill::TreeItem Modules() { return Project().GetFirstChild(Project().GetRoot()); }

  // Adds a module at the end and wires all its sources to the module before it. Invert, appended
  // when two modules exist, gets index 2 and a source line naming module 1. At least one module
  // must exist already, since index - 1 is unsigned and would wrap at 0; typeName must be a known
  // type, as the lookup's result is dereferenced at once.
  texmill::TreeItem Append(const char* typeName)
  {
    const texmill::ModuleType& type = *texmill::FindModuleType(typeName);
    // Counted before the append, so it is the new module's own index.
    const std::size_t index = Project().GetChildCount(Modules());
    texmill::TreeItem module = Project().AppendItem(Modules(), type.name);
    Project().SetBold(module);
    for (int i = 0; i < type.sourceCount; ++i) {
      Project().AppendItem(module, wxString::Format("SourceModule=%zu %s", index - 1,
                                                    Project().GetLabel(Project().GetChild(Modules(), index - 1))));
    }
    for (const wxString& line : texmill::DefaultModuleLines(type, false)) {
      Project().AppendItem(module, line);
    }
    return module;
  }

  /// Renders as F5 does and returns how many modules the render built: the
  /// last of them is the one rendered.
  std::size_t Render()
  {
    frame->RenderSelectedNode(texmill::RenderMode::Texture);
    // EXPECT, not ASSERT: googletest's ASSERT macros return without a value, which a function
    // returning a count can't do.
    EXPECT_EQ(frame->GetStatus().GetStatusText(), "Done.");
    return frame->GetRenderController().GetModuleNames().GetCount();
  }

  wxColour Background(texmill::TreeItem item)
  {
    return Tree()->GetItemBackgroundColour(texmill::TreeCtrlProject::ToId(item));
  }

  texmill::TreeItem perlin, scaleBias, invert;
};

TEST_F(PinPreviewTest, RendersThePinnedModuleWhateverIsSelectedUntilUnpinned)
{
  // A parameter item pins its module.
  Project().SelectItem(Project().GetFirstChild(scaleBias));
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUPINPREVIEW));
  EXPECT_EQ(frame->GetRenderController().GetPinnedModule(), scaleBias);
  EXPECT_EQ(Background(scaleBias), TexmillFrame::PinnedItemColour());
  EXPECT_NE(Background(invert), TexmillFrame::PinnedItemColour());

  // Without the pin these selections would build 1, 1, 3 and 3 modules, so a count of 2 can only
  // come from ScaleBias.
  for (texmill::TreeItem selected : {perlin, Project().GetChild(perlin, 1), invert, Project().GetRoot()}) {
    SCOPED_TRACE(Project().GetLabel(selected).utf8_string());
    Project().SelectItem(selected);
    EXPECT_EQ(Render(), 2u);
  }

  // The context menu pins another module in its place.
  Project().SelectItem(invert);
  ASSERT_TRUE(SendMenuCommand(frame, ID_CONTEXTPINPREVIEW));
  EXPECT_EQ(frame->GetRenderController().GetPinnedModule(), invert);
  // Only one module is pinned at a time: the earlier one loses its colour.
  EXPECT_NE(Background(scaleBias), TexmillFrame::PinnedItemColour());
  Project().SelectItem(perlin);
  EXPECT_EQ(Render(), 3u);

  ASSERT_TRUE(SendMenuCommand(frame, ID_CONTEXTUNPINPREVIEW));
  EXPECT_FALSE(frame->GetRenderController().GetPinnedModule().IsOk());
  EXPECT_NE(Background(invert), TexmillFrame::PinnedItemColour());
  // Perlin is still selected, so the render follows the selection again.
  EXPECT_EQ(Render(), 1u);
  Project().SelectItem(scaleBias);
  EXPECT_EQ(Render(), 2u);
}

TEST_F(PinPreviewTest, AutoRenderRendersThePinnedModuleAfterAnEditOfAnotherModule)
{
  // The interval is in milliseconds: this start alone brings no tick for a minute.
  frame->GetRenderController().GetAutoRenderTimer().Start(60000);
  Project().SelectItem(scaleBias);
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUPINPREVIEW));

  // An edit of Perlin's frequency, as the label editor makes it, with
  // Perlin's line selected.
  const texmill::TreeItem line = Project().GetChild(perlin, 1);
  Project().SelectItem(line);
  // Keeps the parameter's name and replaces what follows the first equals sign.
  wxString edited = Project().GetLabel(line).BeforeFirst('=') + "=3";
  frame->GetDocument().RecordStep(texmill::MakeLabelEdit(Project(), line, edited), true);
  ASSERT_EQ(Project().GetLabel(line), edited);
  EXPECT_EQ(frame->GetRenderController().GetPinnedModule(), scaleBias);
  // Emptied so that a count other than 0 below can only come from a new render.
  frame->GetRenderController().SetModuleNames(wxArrayString());
  // Names alone don't prove the render has ended, so the wait also needs IsRendering() to be false
  // before the status is checked.
  ASSERT_TRUE(WaitFor([&] { return frame->GetRenderController().GetModuleNames().GetCount() != 0 && !frame->GetRenderController().IsRendering(); }));
  EXPECT_EQ(frame->GetRenderController().GetModuleNames().GetCount(), 2u);
  EXPECT_EQ(frame->GetStatus().GetStatusText(), "Done.");

  // Undone, the pin stays too.
  frame->GetDocument().Undo();
  EXPECT_EQ(frame->GetRenderController().GetPinnedModule(), scaleBias);
  EXPECT_EQ(Render(), 2u);
}

TEST_F(PinPreviewTest, DeletingThePinnedModuleUnpins)
{
  Project().SelectItem(scaleBias);
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUPINPREVIEW));
  // Deleting another module keeps the pin.
  Project().SelectItem(invert);
  // DeleteModule() works on the selection, hence the SelectItem() before each call.
  frame->DeleteModule();
  EXPECT_EQ(frame->GetRenderController().GetPinnedModule(), scaleBias);

  Project().SelectItem(scaleBias);
  frame->DeleteModule();
  EXPECT_FALSE(frame->GetRenderController().GetPinnedModule().IsOk());
  // The deletion selected Perlin, which renders now.
  Project().SelectItem(perlin);
  EXPECT_EQ(Render(), 1u);
  // The module restored by Undo is a new item, not pinned.
  frame->GetDocument().Undo();
  EXPECT_FALSE(frame->GetRenderController().GetPinnedModule().IsOk());
}

TEST_F(PinPreviewTest, PinningWithoutAModuleSelectedSaysSo)
{
  Project().SelectItem(Project().GetRoot());
  // The command is still handled with the root selected; the refusal shows in the status line and
  // in the pin staying invalid.
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUPINPREVIEW));
  EXPECT_FALSE(frame->GetRenderController().GetPinnedModule().IsOk());
  EXPECT_EQ(frame->GetStatus().GetStatusText(), "Select a module to pin the preview to.");

  // Both menus offer the commands.
  EXPECT_EQ(frame->GetMenuBar()->GetLabel(ID_MENUPINPREVIEW), "&Pin Preview to This Module");
  // The ampersand marks the access key, so a changed key fails here just as changed wording does.
  EXPECT_EQ(frame->GetMenuBar()->GetLabel(ID_MENUUNPINPREVIEW), "&Unpin Preview");
  EXPECT_EQ(frame->GetContextMenu().GetLabel(ID_CONTEXTPINPREVIEW), "&Pin Preview to This Module");
  EXPECT_EQ(frame->GetContextMenu().GetLabel(ID_CONTEXTUNPINPREVIEW), "&Unpin Preview");
}

} // namespace
