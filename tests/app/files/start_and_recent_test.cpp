// A settings file named on the command line, and the recent files of the
// File menu, kept in the user's configuration.

#include "files_test_util.h"

#include "app/start_window.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace texmill_test;

namespace
{

// A project whose root label names it and whose one module is a Perlin
// with the given seed.
std::string Project(const std::string& name, int seed)
{
  // The name goes into the XML unescaped, so it must not hold characters such as & or <. The root
  // label also carries the picture size: Project("Started", 5) gives "Project Started 64x32" and a
  // module parameter "Seed=5", and the tests look for both the width and the seed after loading.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<TexmillSettings Data=\"Project " +
         name +
         " 64x32\">\n"
         " <Item Data=\"Modules\">\n  <Item Data=\"Perlin\">\n   <Item Data=\"Seed=" +
         std::to_string(seed) +
         "\"/>\n  </Item>\n </Item>\n"
         " <Item Data=\"Renderer\">\n  <Item Data=\"PlanarVedodir\">\n   <Item Data=\"LowerXBound=-1.0\"/>\n"
         "  </Item>\n </Item>\n"
         " <ColorItem Color=\"-1.0=rgba(1,2,3,255)\"/>\n"
         " <ColorItem Color=\"1.0=rgba(4,5,6,255)\"/>\n"
         "</TexmillSettings>\n";
}

/// The File menu's labels after its last export: the separator that ends
/// the commands, the recent files with their own separator, and Quit.
std::vector<wxString> RecentEntries(TexmillFrame* frame)
{
  // The File menu has to stay the first menu of the bar for this to find it.
  wxMenu* file = frame->GetMenuBar()->GetMenu(0);
  std::vector<wxString> labels;
  bool after = false;
  for (wxMenuItem* item : file->GetMenuItems()) {
    // The export item itself is left out, so the first label collected is that of the separator
    // following it.
    if (item->GetId() == ID_MENUEXPORTEXR) {
      after = true;
      continue;
    }
    if (after) {
      // GetItemLabel keeps the mnemonic and the accelerator, which is why the expected texts read
      // "&Quit\tAlt-F4" and show a doubled && for an ampersand in a file name.
      labels.push_back(item->IsSeparator() ? wxString("---") : item->GetItemLabel());
    }
  }
  return labels;
}

// Gives the stored paths, newest at index 0, without the numbers and the escaping that the menu
// labels have.
std::vector<wxString> RecentFiles(TexmillFrame* frame)
{
  std::vector<wxString> files;
  for (size_t i = 0; i < frame->GetDocument().GetRecentFiles().GetCount(); ++i) {
    files.push_back(frame->GetDocument().GetRecentFiles().GetHistoryFile(i));
  }
  return files;
}

/// A window with the user's configuration read from a folder of the test's
/// own, as the program sets it up.
class RecentFilesTest : public FilesTest
{
protected:
  void SetUp() override
  {
    // The base comes first because Restart needs a window to destroy. That first window was built
    // before the variable was redirected, so it is replaced by one that reads the test's own
    // folder.
    FilesTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfigHome = old != nullptr;
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    oldConfigHome = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    Restart();
  }

  void TearDown() override
  {
    FilesTest::TearDown();
    // Set returns the previous configuration object and leaves it to the caller to delete. The
    // window is taken down before this, so the object outlives it.
    delete wxConfigBase::Set(nullptr);
    if (hadConfigHome) {
      setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  /// Closes the window and its configuration and starts both again.
  void Restart()
  {
    // Destroy only schedules the deletion of a top-level window. Events have to run until frame
    // turns null, and only then may the configuration be replaced.
    frame->Destroy();
    ASSERT_TRUE(WaitFor([this] { return !frame; }));
    delete wxConfigBase::Set(nullptr);
    // The new configuration must be current before the window is constructed, since the window
    // takes its recent files and last folder from it. The global slot holds it until the next
    // Restart or TearDown deletes it.
    wxConfigBase::Set(texmill::OpenUserConfiguration());
    frame = new TexmillFrame(nullptr, wxID_ANY, false);
    // Without the timer no automatic render can clear the changed flag, so HasChanges still shows
    // what the tested action did.
    frame->GetRenderController().GetAutoRenderTimer().Stop();
    frame->Show();
    ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
  }

  std::string ConfigFile() const { return PathOf("config/texmill/texmill.conf"); }

  // Tells a variable that was unset from one that was set but empty, so that TearDown either
  // removes it or puts the old value back.
  bool hadConfigHome = false;
  std::string oldConfigHome;
};

} // namespace

TEST_F(RecentFilesTest, OpenAndSaveListTheFilesBeforeQuitNewestFirst)
{
  EXPECT_EQ(RecentEntries(frame), (std::vector<wxString>{"---", "&Quit\tAlt-F4"})) << "none at first";

  // The ampersand is deliberate: a menu would take a single one as a mnemonic mark, so the label
  // must double it while the stored path keeps it as it is.
  const std::string opened = PathOf("opened & kept.xml");
  WriteText(opened, Project("Opened", 1));
  auto seenOpen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectFileDialog(seenOpen, opened));
  ASSERT_EQ(frame->GetTitle(), "Texmill - Opened (opened & kept.xml)");

  const std::string saved = PathOf("saved.xml");
  auto seenSave = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVEAS), ExpectFileDialog(seenSave, saved));
  ASSERT_TRUE(std::filesystem::exists(saved));

  EXPECT_EQ(RecentFiles(frame), (std::vector<wxString>{saved, opened}));
  EXPECT_EQ(RecentEntries(frame), (std::vector<wxString>{"---", "&1 " + wxString(saved),
                                                         "&2 " + wxString(PathOf("opened && kept.xml")), "---",
                                                         "&Quit\tAlt-F4"}));
  // Checked while the window is still open, so the list must have been written when it changed and
  // not only on closing.
  EXPECT_TRUE(std::filesystem::exists(ConfigFile())) << "kept at once";

  // Opening a listed file again moves it to the top, once.
  auto seenAgain = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectFileDialog(seenAgain, opened));
  EXPECT_EQ(RecentFiles(frame), (std::vector<wxString>{opened, saved}));
}

TEST_F(RecentFilesTest, ListKeepsTheNewestFewAndSurvivesARestart)
{
  std::vector<wxString> expected;
  for (int i = 0; i < texmill::ProjectDocument::kRecentFilesMax + 2; ++i) {
    const std::string path = PathOf("p" + std::to_string(i) + ".xml");
    frame->SaveSettingsFile(path);
    // Inserting at the front gives newest first. With a limit of N the files p0 to pN+1 are saved,
    // and the resize below drops p1 and p0, the two oldest.
    expected.insert(expected.begin(), path);
  }
  expected.resize(texmill::ProjectDocument::kRecentFilesMax);
  EXPECT_EQ(RecentFiles(frame), expected);

  Restart();
  EXPECT_EQ(RecentFiles(frame), expected);
  const std::vector<wxString> entries = RecentEntries(frame);
  // The three extra entries are the two separators and Quit. Entry 0 is the first separator, so
  // file i stands at i + 1 and carries that same number: the newest is "&1".
  ASSERT_EQ(entries.size(), expected.size() + 3);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i + 1], wxString::Format("&%d %s", int(i + 1), expected[i]));
  }
}

// The file dialogs open in the folder used last, also after a restart.
TEST_F(RecentFilesTest, FolderUsedLastIsKeptForTheNextStart)
{
  // The folder must exist before the save, or no file could be written there.
  std::filesystem::create_directory(PathOf("kept"));
  auto chosen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVEAS), ExpectFileDialog(chosen, PathOf("kept/a.xml")));
  ASSERT_EQ(chosen->count, 1);

  Restart();
  auto next = std::make_shared<FileDialogSeen>();
  // The dialog is cancelled, so none.xml need not exist; only the folder in which the dialog
  // opened matters.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectFileDialog(next, PathOf("none.xml"), wxID_CANCEL));
  EXPECT_EQ(next->directory, wxString(PathOf("kept")));
}

TEST_F(RecentFilesTest, ChoosingARecentFileOpensItAsOpenDoes)
{
  const std::string first = PathOf("first.xml");
  const std::string second = PathOf("second.xml");
  WriteText(first, Project("First", 11));
  WriteText(second, Project("Second", 22));
  ASSERT_TRUE(frame->OpenSettingsFile(first));
  ASSERT_TRUE(frame->OpenSettingsFile(second));
  // Loading the two files has set the flag. It is cleared here so that finding it set below proves
  // that the menu command did it.
  frame->GetRenderController().SetChanged(false);

  // "&2" is the older one.
  EXPECT_TRUE(SendMenuCommand(frame, wxID_FILE2));
  EXPECT_EQ(frame->GetTitle(), "Texmill - First (first.xml)");
  // One seed present and the other gone shows that the tree was replaced, not added to.
  EXPECT_TRUE(Item("Seed=11").IsOk());
  EXPECT_FALSE(Item("Seed=22").IsOk());
  EXPECT_TRUE(frame->GetRenderController().HasChanges()) << "renders on the next tick, as after Open";
  EXPECT_EQ(RecentFiles(frame), (std::vector<wxString>{first, second}));
}

TEST_F(RecentFilesTest, RecentFileAsksAboutUnsavedChangesFirstAsOpenDoes)
{
  const std::string path = PathOf("recent.xml");
  WriteText(path, Project("Recent", 7));
  ASSERT_TRUE(frame->OpenSettingsFile(path));
  Tree()->SetItemText(Item("Seed=7"), "Seed=8");
  frame->GetDocument().SetModified(true);

  // Cancel keeps the edited project; Discard opens the file.
  for (int answer : {wxID_CANCEL, wxID_NO}) {
    auto seen = std::make_shared<MessageBoxSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, wxID_FILE1), ExpectMessageBox(seen, answer));
    EXPECT_EQ(seen->message, "Save changes to Recent?");
    // Cancel must be tried first, as it leaves the edited "Seed=8" in place for the second round.
    // Discarding then reloads the file, which brings "Seed=7" back.
    const bool opened = answer == wxID_NO;
    EXPECT_EQ(Item("Seed=7").IsOk(), opened) << answer;
    EXPECT_EQ(Item("Seed=8").IsOk(), !opened) << answer;
  }
}

TEST_F(RecentFilesTest, RecentFileThatIsGoneOrRefusedSaysWhyAndChangesNothing)
{
  struct Case
  {
    const char* what;
    std::string content; // empty: the file is deleted
    const char* message; // nullptr: "Settings file not found: " and the path
    // A file that no longer exists is dropped from the list, while one that exists but cannot be
    // read keeps its place.
    bool staysListed;
  };
  const Case cases[] = {
    {"gone", "", nullptr, false},
    {"not XML", "not a settings file", "Failed to load XML settings.", true},
    {"bad label", "<TexmillSettings Data=\"Nonsense\"><Item Data=\"Modules\"/></TexmillSettings>",
     "Failed to read Project XML settings.", true},
  };
  for (const Case& c : cases) {
    const std::string path = PathOf(std::string("recent ") + c.what + ".xml");
    // Saving puts the path at the top of the list, so wxID_FILE1 refers to it. The file is then
    // removed or overwritten behind the program's back.
    frame->SaveSettingsFile(path);
    if (c.content.empty()) {
      std::filesystem::remove(path);
    } else {
      WriteText(path, c.content);
    }
    // Taken after the save, which may itself change the title, so that only the failed opening is
    // compared.
    const std::vector<TreeRowSeen> before = SnapshotTree(Tree());
    const wxString title = frame->GetTitle();
    frame->GetRenderController().SetChanged(false);

    auto seen = std::make_shared<MessageBoxSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, wxID_FILE1), ExpectMessageBox(seen));
    // The message's own text, then the file and what is wrong with it.
    EXPECT_TRUE(c.message != nullptr ? seen->message.StartsWith(wxString(c.message) + "\n\n" + path + ":\n")
                                     : seen->message == "Settings file not found: " + wxString(path))
      << c.what << ": " << seen->message;
    EXPECT_EQ(seen->caption, "Message");
    EXPECT_EQ(SnapshotTree(Tree()), before) << c.what;
    EXPECT_EQ(frame->GetTitle(), title) << c.what;
    EXPECT_FALSE(frame->GetRenderController().HasChanges()) << c.what;
    const std::vector<wxString> listed = RecentFiles(frame);
    // The check for an empty list is needed for the "gone" case: it runs first, its file is the
    // only entry, and front() must not be called once that is dropped.
    EXPECT_EQ(!listed.empty() && listed.front() == path, c.staysListed) << c.what;
  }
}

TEST_F(RecentFilesTest, RefusedFileIsNotAddedAndAFailedSaveNeither)
{
  const std::string refused = PathOf("refused.xml");
  WriteText(refused, "not a settings file");
  auto seen = std::make_shared<MessageBoxSeen>();
  // The return value is checked inside the macro because the message box appears while
  // OpenSettingsFile is still running.
  wxTEST_DIALOG(EXPECT_FALSE(frame->OpenSettingsFile(refused)), ExpectMessageBox(seen));
  frame->SaveSettingsFile(PathOf("no such folder/x.xml"));
  EXPECT_TRUE(RecentFiles(frame).empty());
  EXPECT_EQ(RecentEntries(frame), (std::vector<wxString>{"---", "&Quit\tAlt-F4"}));
}

// ---------------------------------------------------------------------------
// The command line

TEST(CommandLine, TakesOneOptionalSettingsFileMadeAbsolute)
{
  struct Case
  {
    const char* line;
    int parsed; // wxCmdLineParser::Parse: 0 fine, -1 help, > 0 error
    wxString file;
  };
  const wxString cwd = wxFileName::GetCwd();
  // The arguments after the program's name.
  const Case cases[] = {
    {"", 0, ""},
    {"project.xml", 0, cwd + "/project.xml"},
    {"sub/../p.xml", 0, cwd + "/p.xml"},
    {"/tmp/a.xml", 0, "/tmp/a.xml"},
    {"--help", -1, ""},
    {"-h", -1, ""},
    {"a.xml b.xml", 1, ""},
    {"--frobnicate", 1, ""},
  };
  for (const Case& c : cases) {
    wxCmdLineParser parser(wxString(c.line));
    texmill::DescribeCommandLine(parser);
    // Passing false keeps the parser from showing its usage text for the help and error cases.
    const int parsed = parser.Parse(false);
    // A positive result counts the errors, so any such number is reduced to 1 before comparing.
    EXPECT_EQ(parsed > 0 ? 1 : parsed, c.parsed) << c.line;
    // The file is asked for only after a successful parse; the empty names in the help and error
    // cases are not compared.
    if (parsed == 0) {
      EXPECT_EQ(texmill::ProjectFileArgument(parser), c.file) << c.line;
    }
  }
}

namespace
{

class StartWithFile : public FilesTest
{
protected:
  /// Replaces the fixture's window with one started as the program does.
  void Start(const std::string& path, std::shared_ptr<MessageBoxSeen> seen = nullptr)
  {
    frame->Destroy();
    ASSERT_TRUE(WaitFor([this] { return !frame; }));
    // The message box opens during StartWindow, before it returns a window, so the call itself has
    // to run under the expected dialog.
    if (seen) {
      wxTEST_DIALOG(frame = texmill::StartWindow(false, path), ExpectMessageBox(seen));
    } else {
      frame = texmill::StartWindow(false, path);
    }
    ASSERT_TRUE(frame);
    frame->GetRenderController().GetAutoRenderTimer().Stop();
    EXPECT_TRUE(frame->IsShown());
  }
};

} // namespace

TEST_F(StartWithFile, GoodFileIsOpenedAtStart)
{
  const std::string path = PathOf("start.xml");
  WriteText(path, Project("Started", 5));
  Start(path);
  EXPECT_EQ(frame->GetTitle(), "Texmill - Started (start.xml)");
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().settings, wxString(path)) << "the file given is the project's";
  // The width comes from the "64x32" in the root label.
  EXPECT_EQ(frame->GetRenderController().GetWidth(), 64u);
  EXPECT_TRUE(Item("Seed=5").IsOk());
  EXPECT_TRUE(frame->GetRenderController().HasChanges()) << "rendered on the first tick";
  EXPECT_EQ(RecentFiles(frame), std::vector<wxString>{path});
}

TEST_F(StartWithFile, MissingOrRefusedFileLeavesTheDefaultProjectAndSaysWhy)
{
  // Taken from the fixture's own window, started without a file, before Start destroys it. It is
  // the reference for what the default project looks like.
  const std::vector<TreeRowSeen> defaults = SnapshotTree(Tree());
  struct Case
  {
    const char* what;
    std::string content; // empty: no such file
    const char* message; // nullptr: "Settings file not found: " and the path
  };
  const Case cases[] = {
    {"missing", "", nullptr},
    {"not XML", "<TexmillSettings", "Failed to load XML settings."},
    {"bad label", "<TexmillSettings Data=\"Nonsense\"><Item Data=\"Modules\"/></TexmillSettings>",
     "Failed to read Project XML settings."},
  };
  for (const Case& c : cases) {
    const std::string path = PathOf(std::string(c.what) + ".xml");
    if (!c.content.empty()) {
      WriteText(path, c.content);
    }
    auto seen = std::make_shared<MessageBoxSeen>();
    // Each round destroys the window of the round before, so no case sees what an earlier one left
    // in the tree or the title.
    Start(path, seen);
    EXPECT_TRUE(seen->shown) << c.what;
    EXPECT_TRUE(c.message != nullptr ? seen->message.StartsWith(wxString(c.message) + "\n\n" + path + ":\n")
                                     : seen->message == "Settings file not found: " + wxString(path))
      << c.what << ": " << seen->message;
    EXPECT_EQ(SnapshotTree(Tree()), defaults) << c.what;
    EXPECT_EQ(frame->GetTitle(), "Texmill") << c.what;
    EXPECT_TRUE(RecentFiles(frame).empty()) << c.what;
  }
}
