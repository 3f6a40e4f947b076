// File > New Project and File > New from Example in the real window.

#include "tests/app/files/files_test_util.h"

#include "app/start_window.h"
#include "project/default_project.h"
#include "project/edits.h"
#include "project/examples.h"
#include "project/settings_file.h"

#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/menu.h>

using namespace texmill_test;

namespace
{

// Differs from the default project in tree, surface, seamless flag, colours and size, so anything
// the New command failed to reset would show up in the checks that follow it.
std::string OtherProject()
{
  // The root label carries both name and size: "Project Other 64x32" gives the title "Other" and a
  // picture 64 wide and 32 high.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<TexmillSettings Data=\"Project Other 64x32\" Surface=\"Cylinder\">\n"
         " <Item Data=\"Modules\">\n  <Item Data=\"Billow\">\n   <Item Data=\"Seed=9\"/>\n  </Item>\n </Item>\n"
         " <Item Data=\"Renderer\">\n  <Item Data=\"PlanarVedodir\">\n   <Item Data=\"EnableSeamless=true\"/>\n"
         "  </Item>\n </Item>\n"
         " <ColorItem Color=\"-1.0=rgba(1,2,3,255)\"/>\n"
         " <ColorItem Color=\"0.5=rgba(7,8,9,255)\"/>\n"
         " <ColorItem Color=\"1.0=rgba(4,5,6,255)\"/>\n"
         "</TexmillSettings>\n";
}

class NewProjectTest : public FilesTest
{
protected:
  wxListBox* Colours() const { return frame->GetColourPanel().GetListBox(); }
};

} // namespace

TEST_F(NewProjectTest, AsksAboutUnsavedChangesThenStartsTheDefaultProject)
{
  // Taken from the fixture's fresh window before any file is opened; these two snapshots are the
  // reference for what New must bring back.
  const std::vector<TreeRowSeen> defaultTree = SnapshotTree(Tree());
  const std::vector<wxString> defaultColours = ColourEntries(Colours());

  const std::string path = PathOf("other.xml");
  WriteText(path, OtherProject());
  ASSERT_TRUE(frame->OpenSettingsFile(path));
  // The recorded step is what marks the freshly opened document as modified. Without it New would
  // ask nothing, and the message box expected below would never come.
  frame->GetDocument().RecordStep(texmill::MakeSurfaceEdit(texmill::RenderSurface::Cylinder, texmill::RenderSurface::Sphere), true);
  ASSERT_TRUE(frame->GetDocument().IsModified());
  // Taken after the step, so the comparison following Cancel is with the state New was asked to
  // replace.
  const std::vector<TreeRowSeen> otherTree = SnapshotTree(Tree());

  // Cancel keeps the project as it is.
  auto cancelled = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_NEW), ExpectMessageBox(cancelled, wxID_CANCEL));
  // "Other" is the name inside the project label, not the file name; the title shows both, with a
  // star for unsaved changes.
  EXPECT_EQ(cancelled->message, "Save changes to Other?");
  EXPECT_EQ(SnapshotTree(Tree()), otherTree);
  EXPECT_EQ(frame->GetTitle(), "Texmill - Other (other.xml) *");

  // Discard starts the default project, as a new window shows it.
  auto discarded = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_NEW), ExpectMessageBox(discarded, wxID_NO));
  EXPECT_TRUE(discarded->shown);
  EXPECT_EQ(SnapshotTree(Tree()), defaultTree);
  EXPECT_EQ(ColourEntries(Colours()), defaultColours);
  // From here on the expected values are the opposite of what OtherProject() sets: Cylinder,
  // seamless, 64x32.
  EXPECT_EQ(frame->GetColourPanel().GetSurface(), texmill::RenderSurface::Plane);
  EXPECT_FALSE(frame->GetColourPanel().IsSeamless());
  EXPECT_EQ(frame->GetTitle(), "Texmill");
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().settings.empty()) << "a new project has no file";
  EXPECT_FALSE(frame->GetDocument().GetHistory().CanUndo()) << "a new history";
  EXPECT_EQ(frame->GetRenderController().GetWidth(), 512u);
  EXPECT_EQ(frame->GetRenderController().GetHeight(), 512u);
  EXPECT_TRUE(frame->GetRenderController().HasChanges()) << "rendered on the next tick";

  // Not saved anywhere: Save asks for a name.
  const std::string saved = PathOf("new.xml");
  auto dialog = std::make_shared<FileDialogSeen>();
  // The expectation is not optional: if New had kept other.xml as the document's file, Save would
  // write there without a dialog and the test would fail.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE), ExpectFileDialog(dialog, saved));
  EXPECT_EQ(dialog->count, 1);
  EXPECT_TRUE(std::filesystem::exists(saved));

  // Without changes nothing is asked.
  auto none = std::make_shared<MessageBoxSeen>();
  // Optional() lets the command finish with no box at all; the shown flag then tells whether one
  // appeared.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_NEW), ExpectMessageBox(none).Optional());
  EXPECT_FALSE(none->shown);
  EXPECT_EQ(SnapshotTree(Tree()), defaultTree);
}

TEST_F(NewProjectTest, ExampleMenuListsEveryExampleFromItsFolder)
{
  wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_MENUEXAMPLES);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabel(), "New from &Example");
  wxMenu* examples = item->GetSubMenu();
  ASSERT_NE(examples, nullptr);
  // A lower bound, because with an empty list the counts would still match and the loop would
  // check nothing.
  ASSERT_GE(texmill::ExampleCount(), 8u);
  ASSERT_EQ(examples->GetMenuItemCount(), texmill::ExampleCount());
  for (std::size_t n = 0; n < texmill::ExampleCount(); ++n) {
    EXPECT_EQ(examples->FindItemByPosition(n)->GetItemLabel(), texmill::GetExample(n).title);
    EXPECT_TRUE(wxFileName::FileExists(texmill::ExampleFile(TexmillFrame::ExamplesFolder(), n)))
      << texmill::GetExample(n).fileName;
  }
}

TEST_F(NewProjectTest, EveryExampleOpensUnsavedAndUnnamedWithoutAMessage)
{
  // One window is used for all rounds, so each example replaces the one before. IsModified() is
  // true after each of them, yet the next must open without a question: that flag alone does not
  // decide whether to ask.
  for (std::size_t n = 0; n < texmill::ExampleCount(); ++n) {
    const wxString file = texmill::ExampleFile(TexmillFrame::ExamplesFolder(), n);
    texmill::SettingsDescription expected;
    // Read separately from the window, to have an expected label that does not depend on the menu
    // command.
    ASSERT_TRUE(texmill::ReadSettingsFile(file, expected)) << file;

    // The example before was not changed: nothing is asked, nothing else
    // is shown.
    auto seen = std::make_shared<MessageBoxSeen>();
    // Example commands have consecutive ids in list order. Should a box appear, it is answered
    // with No, so the loop goes on and the check below reports its message.
    wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUEXAMPLEFIRST + static_cast<int>(n)),
                  ExpectMessageBox(seen, wxID_NO).Optional());
    EXPECT_FALSE(seen->shown) << file << ": " << seen->message;

    EXPECT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), expected.projectLabel) << file;
    // Cuts the name out of the label: "Project Other 64x32" becomes "Other 64x32", then "Other".
    // No file name in brackets follows, since the project has no file.
    EXPECT_EQ(frame->GetTitle(), "Texmill - " + expected.projectLabel.AfterFirst(' ').BeforeLast(' ') + " *") << file;
    EXPECT_TRUE(frame->GetDocument().IsModified()) << file;
    EXPECT_TRUE(frame->GetDocument().GetSavedFiles().settings.empty()) << file;
    EXPECT_EQ(frame->GetDocument().GetRecentFiles().GetCount(), 0u) << "an example is no recent file";
    EXPECT_FALSE(StatusText().StartsWith("Error")) << StatusText();
  }

  // Save asks for a name, and the project is saved there.
  const std::string saved = PathOf("mine.xml");
  auto dialog = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE), ExpectFileDialog(dialog, saved));
  EXPECT_EQ(dialog->count, 1);
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().settings, saved);
}

namespace
{

bool HasPicture(TexmillFrame* frame)
{
  return frame->GetPreviewPanel().GetShownBitmap().IsOk();
}

} // namespace

TEST_F(NewProjectTest, FirstPictureAtStartAndAfterOpeningWithAutoRender)
{
  // Started as the program starts, with Auto Render on as it starts.
  frame->Destroy();
  // Destroy() only schedules the deletion of a top-level window, so events must run until the
  // frame pointer turns null; only then is the new window put in its place.
  ASSERT_TRUE(WaitFor([this] { return !frame; }));
  frame = texmill::StartWindow(false, wxString());
  ASSERT_TRUE(frame);
  EXPECT_TRUE(WaitFor([this] { return HasPicture(frame); }, 60000)) << "no picture at start";
  // The status text is read only once rendering has ended, as a bitmap being shown does not prove
  // that.
  EXPECT_TRUE(WaitFor([this] { return !frame->GetRenderController().IsRendering(); }, 60000));
  EXPECT_EQ(StatusText(), "Done.");

  // Opening a project renders it once more.
  const std::string path = PathOf("other.xml");
  // The default project, saved under another name and size.
  texmill::ProjectTree& tree = frame->GetProject();
  // The label is changed just for the saved file and put back afterwards. The window's own project
  // thus keeps its default size, and a picture 64 wide can only come from opening the file.
  tree.SetLabel(tree.GetRoot(), "Project Other 64x32");
  frame->SaveSettingsFile(path);
  tree.SetLabel(tree.GetRoot(), texmill::kDefaultProjectLabel);
  ASSERT_TRUE(frame->OpenSettingsFile(path));
  EXPECT_TRUE(WaitFor([&] {
    const wxBitmap& shown = frame->GetPreviewPanel().GetShownBitmap();
    // A bitmap from the first render is already there, so IsOk() alone would pass at once; the
    // width tells the new picture from the old.
    return shown.IsOk() && shown.GetWidth() == 64 && !frame->GetRenderController().IsRendering();
  }, 60000)) << "the opened project was not rendered: " << StatusText();

  frame->GetRenderController().GetAutoRenderTimer().Stop();
}

TEST_F(NewProjectTest, NoRenderAtStartWithAutoRenderOff)
{
  frame->GetMenuBar()->Check(ID_MENUAUTORENDER, false);
  // The timer is started by hand so that ticks do arrive: at 50 ms, the 600 ms of events below
  // leave room for about twelve. A missing picture is then due to the unchecked menu item, not to
  // an idle timer.
  frame->GetRenderController().GetAutoRenderTimer().Start(50);
  frame->RenderFirstPicture();
  PumpEvents(600);
  EXPECT_FALSE(HasPicture(frame));
  frame->GetRenderController().GetAutoRenderTimer().Stop();
}
