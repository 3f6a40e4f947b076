// The project's file: opening a file makes it the project's, a plain save
// writes there, the title names it; new projects and examples have none.
// The save question names the project; the file dialogs are titled and
// suggest a name. The recovery copy stays until its project is replaced,
// copies that cannot be read are reported and kept, and a folder where no
// copy can be written is reported.

#include "tests/app/files/files_test_util.h"

#include "project/edits.h"
#include "project/examples.h"

#include <wx/filename.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace texmill_test;

namespace
{

// These numbers are positions in the Examples menu and also the example's number for
// texmill::ExampleFile. OpenExample adds them to ID_MENUEXAMPLEFIRST, and the titles expected
// below ("Wood") hold only while both uses count the same way.
const int kMarble = 0;
const int kWood = 1;

// Builds a small settings file whose root label is "Project NAME 64x32", so Project("Mine") loads
// as "Project Mine 64x32". The name goes into the XML unescaped and must hold no markup
// characters. The surface is written as Plane so that one MakeAnEdit after loading turns it to
// Sphere, which the first test looks for in the saved text.
std::string Project(const std::string& name)
{
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<TexmillSettings Data=\"Project " +
         name +
         " 64x32\" Surface=\"Plane\">\n"
         " <Item Data=\"Modules\">\n  <Item Data=\"Perlin\">\n   <Item Data=\"Frequency=1.0\"/>\n  </Item>\n </Item>\n"
         " <ColorItem Color=\"-1.0=rgba(1,2,3,255)\"/>\n"
         " <ColorItem Color=\"1.0=rgba(4,5,6,255)\"/>\n"
         "</TexmillSettings>\n";
}

std::string ReadText(const std::string& path)
{
  // Built from the byte range and not from a C string, so zero bytes survive. The recovery test
  // compares a kept copy that has one in the middle.
  const std::vector<unsigned char> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

/// Keys pressed through the display server, as a user does.
bool XKeys(const std::string& keys)
{
  // A zero exit status says that xdotool ran well, not that the window has handled the keys, so
  // callers follow this with a WaitFor on the effect they need. The keys go into the shell command
  // unquoted.
  return std::system(("xdotool key --delay 40 " + keys).c_str()) == 0;
}

bool XType(const std::string& text)
{
  // The text stands between single quotes in the shell command, so it must not contain a single
  // quote itself.
  return std::system(("xdotool type --delay 40 '" + text + "'").c_str()) == 0;
}

/// A change the user could make, as one history step.
void MakeAnEdit(TexmillFrame* frame)
{
  // The present surface is read from the panel so that the step has a true "before" and an "after"
  // that differs from it. Two calls in a row therefore go Plane, Sphere, Plane; a cylinder would
  // go to Sphere first.
  const texmill::RenderSurface now = frame->GetColourPanel().GetSurface();
  const texmill::RenderSurface other =
    now == texmill::RenderSurface::Sphere ? texmill::RenderSurface::Plane : texmill::RenderSurface::Sphere;
  // The change goes through the document's history and not straight to the panel, which is what
  // lets a later Undo take it back.
  frame->GetDocument().RecordStep(texmill::MakeSurfaceEdit(now, other), true);
}

class ProjectFile : public FilesTest
{
protected:
  bool OpenExample(int n)
  {
    return SendMenuCommand(frame, ID_MENUEXAMPLEFIRST + n);
  }

  /// The first item whose label starts with prefix, in display order.
  wxTreeItemId ItemStarting(const wxString& prefix, wxTreeItemId from = wxTreeItemId())
  {
    // An invalid id stands for "search the whole tree". The recursive calls pass only valid
    // children, because the loop below ends at the first invalid one, so a search cannot start
    // over from the root.
    if (!from.IsOk()) {
      from = Tree()->GetRootItem();
    }
    if (Tree()->GetItemText(from).StartsWith(prefix)) {
      return from;
    }
    wxTreeItemIdValue cookie;
    // The item itself was tested before its children, which makes the search depth first. Each
    // level of the recursion needs its own cookie, since wxWidgets keeps the place in the list of
    // children there.
    for (wxTreeItemId c = Tree()->GetFirstChild(from, cookie); c.IsOk(); c = Tree()->GetNextChild(from, cookie)) {
      const wxTreeItemId found = ItemStarting(prefix, c);
      if (found.IsOk()) {
        return found;
      }
    }
    // An invalid id means "not below here": the loop one level up then goes on to the next
    // sibling, and the test checks IsOk before it uses the result.
    return wxTreeItemId();
  }
};

} // namespace

// ---------------------------------------------------------------------------
// Opening a file makes it the project's

TEST_F(ProjectFile, EveryWayOfOpeningMakesTheFileTheProjectsAndSaveWritesThere)
{
  // Each entry opens the given path in its own way, and the loop below then makes the same checks
  // for all of them. A new way of opening needs only another entry here.
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> ways = {
    {"Open command",
     [this](const std::string& path) {
       auto seen = std::make_shared<FileDialogSeen>();
       wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectFileDialog(seen, path));
     }},
    {"recent file",
     [this](const std::string& path) {
       // The path is put into the list first because wxID_FILE1 opens the list's first entry; the
       // test relies on the newest file standing there.
       frame->GetDocument().AddRecentFile(path);
       SendMenuCommand(frame, wxID_FILE1);
     }},
    {"frame operation", [this](const std::string& path) { frame->OpenSettingsFile(path); }},
  };
  int n = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.first);
    // A new name for each pass (Opened1, Opened2, Opened3) keeps the checks from passing on the
    // project left by the pass before.
    const std::string name = "Opened" + std::to_string(++n);
    const std::string path = PathOf(name + ".xml");
    WriteText(path, Project(name));
    way.second(path);
    // Fatal, because the checks that follow would otherwise be made on the project opened before.
    ASSERT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), "Project " + name + " 64x32");
    EXPECT_EQ(frame->GetDocument().GetSavedFiles().settings, wxString(path));
    EXPECT_EQ(frame->GetTitle(), "Texmill - " + name + " (" + name + ".xml)");

    MakeAnEdit(frame);
    EXPECT_EQ(frame->GetTitle(), "Texmill - " + name + " (" + name + ".xml) *");
    auto never = std::make_shared<FileDialogSeen>();
    // Optional() lets the test go on when no dialog comes, which is the result wanted here. If one
    // did come, it would be answered with elsewhere.xml and counted, and the next line would
    // report it.
    wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE), ExpectFileDialog(never, PathOf("elsewhere.xml")).Optional());
    EXPECT_EQ(never->count, 0) << "Save asked although the project has its file";
    EXPECT_EQ(StatusText(), "Settings saved to " + wxString(path));
    // The file was written with Surface="Plane", so finding Sphere in it shows that the save
    // reached this path and carried the edit.
    EXPECT_TRUE(Contains(ReadText(path), "Surface=\"Sphere\"")) << "the edit was not written to the file opened";
    EXPECT_EQ(frame->GetTitle(), "Texmill - " + name + " (" + name + ".xml)");
    // The surface back for the next way.
    MakeAnEdit(frame);
    // The second edit set the modified mark again. Clearing it starts the next pass from an
    // unmodified project.
    frame->GetDocument().SetModified(false);
  }
  EXPECT_FALSE(std::filesystem::exists(PathOf("elsewhere.xml")));
}

TEST_F(ProjectFile, NewProjectAndExamplesHaveNoFile)
{
  const std::string path = PathOf("mine.xml");
  WriteText(path, Project("Mine"));

  ASSERT_TRUE(frame->OpenSettingsFile(path));
  ASSERT_TRUE(frame->NewProject());
  // A path left over from mine.xml would send the new project's first plain save over that file.
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().settings.empty());
  EXPECT_EQ(frame->GetTitle(), "Texmill");

  // Opened again because the new project has just given up the path; the example must also be seen
  // to drop one.
  ASSERT_TRUE(frame->OpenSettingsFile(path));
  ASSERT_TRUE(OpenExample(kWood));
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().settings.empty());
  // An example carries the star at once, before any edit, and no file name in brackets.
  EXPECT_EQ(frame->GetTitle(), "Texmill - Wood *");

  // Its first save asks, and the file chosen becomes the project's.
  const std::string saved = PathOf("wood mine.xml");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE), ExpectFileDialog(seen, saved));
  EXPECT_EQ(seen->count, 1);
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().settings, wxString(saved));
  EXPECT_EQ(frame->GetTitle(), "Texmill - Wood (wood mine.xml)");
  // mine.xml was the last file the project had before the example. Its own text has no "Wood" in
  // it, so the word could only come from a save to the wrong path.
  EXPECT_FALSE(Contains(ReadText(path), "Wood")) << "the file opened before was written";
}

// A refused file changes neither the project nor its file.
TEST_F(ProjectFile, RefusedFileKeepsTheProjectsFile)
{
  const std::string mine = PathOf("mine.xml");
  const std::string broken = PathOf("broken.xml");
  WriteText(mine, Project("Mine"));
  // The label is well formed but the root element is not closed, so it is the XML that is refused
  // here and not the label.
  WriteText(broken, "<TexmillSettings Data=\"Project Broken 8x8\">");
  ASSERT_TRUE(frame->OpenSettingsFile(mine));
  auto box = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(EXPECT_FALSE(frame->OpenSettingsFile(broken)), ExpectMessageBox(box));
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().settings, wxString(mine));
  EXPECT_EQ(frame->GetTitle(), "Texmill - Mine (mine.xml)");
}

// The sequence that wrote one project over another, with real keys: an
// example saved under a name, another file opened, a value typed, Ctrl+S.
TEST_F(ProjectFile, SaveAfterOpenWritesTheFileOpenedWithRealKeys)
{
  const std::string marble = PathOf("E-marble.xml");
  const std::string wood = PathOf("B.xml");
  // Works on a copy, since Ctrl+S below writes to the file that was opened and the example itself
  // must stay as it is.
  std::filesystem::copy_file(texmill::ExampleFile(TexmillFrame::ExamplesFolder(), kWood).utf8_string(), wood);
  const std::string woodBefore = ReadText(wood);

  ASSERT_TRUE(OpenExample(kMarble));
  ASSERT_TRUE(FocusForKeys(Tree()));
  auto saveAs = std::make_shared<FileDialogSeen>();
  // The wait is part of what runs inside wxTEST_DIALOG, because the expected answer is in place
  // only there and the window handles the key some time after xdotool has returned. A failed
  // xdotool call ends the condition at once.
  const auto pressSaveAs = [&] { return XKeys("ctrl+a") && WaitFor([&] { return saveAs->count > 0; }); };
  wxTEST_DIALOG(ASSERT_TRUE(pressSaveAs()), ExpectFileDialog(saveAs, marble));
  // The dialog is counted when it is answered, which is before the project is written, so the file
  // needs a wait of its own.
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(marble); }));
  const std::string marbleSaved = ReadText(marble);
  ASSERT_TRUE(Contains(marbleSaved, "Project Marble"));

  auto open = std::make_shared<FileDialogSeen>();
  const auto pressOpen = [&] {
    // Waits for the new root label and not for the dialog, since the load comes after the dialog's
    // answer.
    return XKeys("ctrl+o") && WaitFor([&] { return Tree()->GetItemText(Tree()->GetRootItem()).Contains("Wood"); });
  };
  wxTEST_DIALOG(ASSERT_TRUE(pressOpen()), ExpectFileDialog(open, wood));
  EXPECT_EQ(open->message, "Open Settings");
  EXPECT_EQ(frame->GetTitle(), "Texmill - Wood (B.xml)");

  // A value typed into the tree.
  const wxTreeItemId frequency = ItemStarting("Frequency=");
  ASSERT_TRUE(frequency.IsOk());
  // The item must be selected and the tree must have the focus before anything is typed: the digit
  // opens the label editor on the selected item.
  Tree()->SelectItem(frequency);
  ASSERT_TRUE(FocusForKeys(Tree()));
  ASSERT_TRUE(XType("3"));
  ASSERT_TRUE(WaitFor([&] { return Tree()->GetEditControl() != nullptr; }, 3000));
  ASSERT_TRUE(XKeys("Return"));
  // Typing "3" replaces the value and keeps the name before the equals sign, which gives
  // "Frequency=3". The item id stays valid through the edit, so it can be read again here.
  ASSERT_TRUE(WaitFor([&] { return Tree()->GetItemText(frequency) == "Frequency=3"; }, 3000))
    << Tree()->GetItemText(frequency);
  EXPECT_EQ(frame->GetTitle(), "Texmill - Wood (B.xml) *");

  auto never = std::make_shared<FileDialogSeen>();
  // The modified mark goes once the save is done. Should a dialog come up instead, it is
  // cancelled, the mark stays and the wait fails.
  const auto pressSave = [&] { return XKeys("ctrl+s") && WaitFor([&] { return !frame->GetDocument().IsModified(); }); };
  wxTEST_DIALOG(ASSERT_TRUE(pressSave()), ExpectFileDialog(never, PathOf("never.xml"), wxID_CANCEL).Optional());
  EXPECT_EQ(never->count, 0) << "Ctrl+S asked for a file";
  EXPECT_EQ(StatusText(), "Settings saved to " + wxString(wood));
  // Compared with the whole text as it was after its own save, so that other content written there
  // shows up.
  EXPECT_EQ(ReadText(marble), marbleSaved) << "the Marble file was written over";
  EXPECT_NE(ReadText(wood), woodBefore);
  EXPECT_TRUE(Contains(ReadText(wood), "Data=\"Frequency=3\""));
  EXPECT_EQ(frame->GetTitle(), "Texmill - Wood (B.xml)");
}

// ---------------------------------------------------------------------------
// The save question

TEST_F(ProjectFile, AnExampleNotChangedIsLeftWithoutAQuestion)
{
  ASSERT_TRUE(OpenExample(kMarble));
  auto none = std::make_shared<MessageBoxSeen>();
  // The star alone does not bring up the question. If it did come, the Cancel answer would also
  // make OpenExample fail, so the test would stop here.
  wxTEST_DIALOG(ASSERT_TRUE(OpenExample(kWood)), ExpectMessageBox(none, wxID_CANCEL).Optional());
  EXPECT_FALSE(none->shown) << none->message;
  EXPECT_EQ(frame->GetTitle(), "Texmill - Wood *");

  // Changed, it is asked about by name.
  MakeAnEdit(frame);
  auto asked = std::make_shared<MessageBoxSeen>();
  // The result is not checked because Cancel refuses the change; the title below shows that Wood
  // is still there.
  wxTEST_DIALOG(OpenExample(kMarble), ExpectMessageBox(asked, wxID_CANCEL));
  EXPECT_EQ(asked->message, "Save changes to Wood?");
  EXPECT_EQ(frame->GetTitle(), "Texmill - Wood *");

  // Undone to the example as it came: nothing to ask again, whatever replaces it.
  frame->GetDocument().Undo();
  // A new record is needed: the one before has its shown flag set already.
  auto again = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(ASSERT_TRUE(frame->NewProject()), ExpectMessageBox(again, wxID_CANCEL).Optional());
  EXPECT_FALSE(again->shown) << again->message;
}

TEST_F(ProjectFile, TheQuestionNamesTheProjectAsItsLabelNowReads)
{
  // The label is set straight in the tree, and the edit after it supplies the change that makes
  // the question appear. The name is what stands between "Project " and the size, so "Project Wood
  // Grain 8x8" gives "Wood Grain".
  Tree()->SetItemText(Tree()->GetRootItem(), "Project Wood Grain 8x8");
  MakeAnEdit(frame);
  auto asked = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(frame->NewProject(), ExpectMessageBox(asked, wxID_CANCEL));
  EXPECT_EQ(asked->message, "Save changes to Wood Grain?");
}

// ---------------------------------------------------------------------------
// File dialogs

TEST_F(ProjectFile, DialogsSuggestTheProjectsNameInTheFolderUsedLast)
{
  // A subfolder, so that the folder used last can be told from the test's own folder, where
  // other.xml is opened later.
  std::filesystem::create_directory(PathOf("sub"));
  const std::string first = PathOf("sub/first.xml");
  auto save = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVEAS), ExpectFileDialog(save, first));
  EXPECT_EQ(save->message, "Save Settings As");
  EXPECT_EQ(save->filename, "Default.xml");

  Tree()->SetItemText(Tree()->GetRootItem(), "Project Wood Grain 8x8");
  auto again = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_CONTEXTSAVESETTINGS), ExpectFileDialog(again, first, wxID_CANCEL));
  EXPECT_EQ(again->message, "Save Settings As") << "the context menu's Save always asks";
  // The project's file is first.xml by now, yet the suggestion follows the label.
  EXPECT_EQ(again->filename, "Wood Grain.xml");
  EXPECT_EQ(again->directory, wxString(PathOf("sub")));

  // The folder of the last file chosen, whichever dialog chose it.
  const std::string other = PathOf("other.xml");
  WriteText(other, Project("Other"));
  auto open = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectFileDialog(open, other));
  EXPECT_EQ(open->message, "Open Settings");
  EXPECT_EQ(open->directory, wxString(PathOf("sub")));
  auto image = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUEXPORTR16), ExpectFileDialog(image, PathOf("x.r16"), wxID_CANCEL));
  EXPECT_EQ(image->message, "Export R16 Heightmap");
  EXPECT_EQ(image->filename, "Other.r16");
  // Opening other.xml moved the folder from "sub" back to the test's own, and the image dialog
  // follows it. Its suggested name is the project's with the format's ending, "Other.r16".
  EXPECT_EQ(image->directory, wxString(dir));
}

// ---------------------------------------------------------------------------
// The recovery copy

namespace
{

/// Points the recovery folder elsewhere for the windows made while it lives.
class StateHome
{
public:
  // Must be made before the window that is to use the folder. As a local of the test it ends with
  // the test's body, which is before TearDown closes the windows made under it.
  explicit StateHome(const std::string& folder)
  {
    const char* old = std::getenv("XDG_STATE_HOME");
    m_had = old != nullptr;
    // Copied into a string before setenv runs, because the pointer from getenv may no longer hold
    // the old value afterwards.
    m_old = m_had ? old : "";
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
  }
  ~StateHome()
  {
    // A variable set to an empty text is not the same as one that is not set, so the flag decides
    // and not the saved text.
    if (m_had) {
      ::setenv("XDG_STATE_HOME", m_old.c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }

private:
  bool m_had;
  std::string m_old;
};

/// The id of a process that has ended and been collected.
pid_t EndedProcess()
{
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Leaves with _exit so that the child runs none of the exit handlers and flushes none of the
    // buffered output it inherited from the test process.
    _exit(0);
  }
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
  std::vector<std::string> names;
  // With the error code, a folder that is missing gives an empty list and not an exception. The
  // order of the names is not defined, so callers check the size before they use an entry.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class RecoveryCopy : public ProjectFile
{
protected:
  /// Another window, made under the recovery folder set now.
  TexmillFrame* NewWindow()
  {
    TexmillFrame* window = new TexmillFrame(nullptr, wxID_ANY, false);
    // Stopped at once so that no timed render runs in the middle of a test.
    window->GetRenderController().GetAutoRenderTimer().Stop();
    others.push_back(window);
    return window;
  }

  void TearDown() override
  {
    // Windows that a test has closed read as null through their weak references and are skipped.
    for (auto& window : others) {
      if (window) {
        window->Destroy();
      }
    }
    // Destroy only schedules the deletion of a top-level window; wxWidgets carries it out later
    // from the event loop. The wait ends when all the references have turned null, and only then
    // does the base class clean up.
    WaitFor([this] {
      for (auto& window : others) {
        if (window) {
          return false;
        }
      }
      return true;
    });
    ProjectFile::TearDown();
  }

  std::vector<wxWeakRef<TexmillFrame>> others;
};

} // namespace

// Discard, then an Open that fails: the changes are still on the screen,
// and so is their copy. It goes once another project has loaded, or the
// window has closed.
TEST_F(RecoveryCopy, StaysUntilTheReplacingProjectHasLoaded)
{
  // The path is taken once at the start, because it is still needed after the window has gone.
  const std::string copy = frame->GetDocument().GetRecoveryFile().GetFileName().utf8_string();
  MakeAnEdit(frame);
  frame->UpdateRecoveryFile();
  ASSERT_TRUE(std::filesystem::exists(copy));

  const std::string broken = PathOf("broken.xml");
  WriteText(broken, "not a settings file");
  auto prompt = std::make_shared<MessageBoxSeen>();
  auto failed = std::make_shared<MessageBoxSeen>();
  auto open = std::make_shared<FileDialogSeen>();
  // The three answers are used in this order: Discard, the broken file, then the message that it
  // cannot be loaded.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectMessageBox(prompt, wxID_NO), ExpectFileDialog(open, broken),
                ExpectMessageBox(failed));
  EXPECT_TRUE(failed->message.StartsWith("Failed to load XML settings.")) << failed->message;
  EXPECT_TRUE(frame->GetDocument().IsModified());
  EXPECT_TRUE(std::filesystem::exists(copy)) << "the copy went before anything replaced the project";

  // Cancelling the file dialog keeps it too.
  auto cancelled = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectMessageBox(prompt, wxID_NO),
                ExpectFileDialog(cancelled, broken, wxID_CANCEL));
  EXPECT_TRUE(std::filesystem::exists(copy));

  const std::string good = PathOf("good.xml");
  WriteText(good, Project("Good"));
  auto openGood = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectMessageBox(prompt, wxID_NO), ExpectFileDialog(openGood, good));
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), "Project Good 64x32");
  EXPECT_FALSE(std::filesystem::exists(copy));

  // Quit with Discard: the window goes, and its copy with it.
  MakeAnEdit(frame);
  frame->UpdateRecoveryFile();
  ASSERT_TRUE(std::filesystem::exists(copy));
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_EXIT), ExpectMessageBox(prompt, wxID_NO));
  EXPECT_TRUE(WaitFor([this] { return !frame; }));
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(RecoveryCopy, CopiesThatCannotBeReadAreReportedAndKept)
{
  const std::string state = PathOf("state");
  // This is the path a window looks in when the state folder is the one set here. Copies put
  // anywhere else would not be found, and nothing would be reported.
  const std::string folder = state + "/texmill/recovery";
  std::filesystem::create_directories(folder);
  StateHome home(state);
  const struct
  {
    const char* what;
    // A string and not a pointer, because the first case has a zero byte at index 11, where a C
    // string would end. That is also why its length, 19, is given.
    std::string content;
    const char* problem;
  } cases[] = {
    {"random bytes", std::string("\x8f\x01\xfe random \x00\x13 bytes", 19), "the file is not UTF-8 text"},
    {"empty", "", "the file is empty"},
    {"half a copy",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TexmillSettings Data=\"Project Half 8x8\">\n"
     " <Item Data=\"Modules\"><Item Data=\"Perlin\">",
     "line 3, column 43: the file ends inside an element"},
    {"refused label", "<TexmillSettings Data=\"Project Default -5x-5\"><Item Data=\"Modules\"/></TexmillSettings>",
     "the root element's Data attribute \"Project Default -5x-5\" is not a project label "
     "\"Project NAME WIDTHxHEIGHT\""},
  };
  const pid_t ended = EndedProcess();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, since the kept file of the case before would upset the count of one
    // below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The process id in the name belongs to a process that has ended, so the copy does not look
    // like one that a running window still uses.
    WriteText(folder + "/texmill-" + std::to_string(ended) + "-0-1.xml", c.content);

    TexmillFrame* window = NewWindow();
    auto report = std::make_shared<MessageBoxSeen>();
    // Starts as true so that the check below fails if the call does not set it.
    bool restored = true;
    wxTEST_DIALOG(restored = window->OfferRecovery(), ExpectMessageBox(report));
    EXPECT_FALSE(restored);
    EXPECT_EQ(report->caption, "Unsaved Changes Not Restored");
    const std::vector<std::string> kept = FilesIn(folder);
    ASSERT_EQ(kept.size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests for the prefix.
    EXPECT_EQ(kept[0].rfind("unreadable-", 0), 0u) << kept[0];
    EXPECT_EQ(ReadText(folder + "/" + kept[0]), c.content) << "not kept as it was";
    EXPECT_TRUE(report->message.Contains(wxString::FromUTF8(c.problem))) << report->message;
    EXPECT_TRUE(report->message.Contains(folder + "/" + kept[0])) << report->message;
    EXPECT_EQ(window->GetProject().GetLabel(window->GetProject().GetRoot()), "Project Default 512x512");

    // Not offered again.
    TexmillFrame* next = NewWindow();
    auto none = std::make_shared<MessageBoxSeen>();
    wxTEST_DIALOG(EXPECT_FALSE(next->OfferRecovery()), ExpectMessageBox(none).Optional());
    EXPECT_FALSE(none->shown) << none->message;
  }
}

// No copy can be written (here the state folder's place is taken by a
// file, which no user, root included, can make a folder of): the user is
// told once, and told again when copies are written again.
TEST_F(RecoveryCopy, StateFolderThatCannotBeWrittenIsReportedOnceAndWhenItWorksAgain)
{
  const std::string state = PathOf("state");
  WriteText(state, "a file where the folder should be");
  StateHome home(state);
  TexmillFrame* window = NewWindow();
  window->Show();
  const wxString copy = window->GetDocument().GetRecoveryFile().GetFileName();

  MakeAnEdit(window);
  auto warned = std::make_shared<MessageBoxSeen>();
  // The wait is inside wxTEST_DIALOG because the box may come after UpdateRecoveryFile has
  // returned, and the expectation is gone once the macro ends.
  wxTEST_DIALOG({
    window->UpdateRecoveryFile();
    WaitFor([&] { return warned->shown; }, 3000);
  }, ExpectMessageBox(warned));
  EXPECT_EQ(warned->caption, "Unsaved Changes Not Protected");
  EXPECT_TRUE(warned->message.Contains(state + "/texmill/recovery")) << warned->message;
  EXPECT_TRUE(window->GetStatus().GetStatusText().Contains("cannot be kept"));

  // Once only, however many copies fail.
  MakeAnEdit(window);
  // That no box comes can only be seen by giving events some time, so this pumps for a fixed while
  // and does not wait for a condition. The edit before it gives the update something new to copy.
  auto quiet = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG({
    window->UpdateRecoveryFile();
    PumpEvents(300);
  }, ExpectMessageBox(quiet).Optional());
  EXPECT_FALSE(quiet->shown) << quiet->message;

  // With the file out of the way the folder can be made, so the next update succeeds.
  std::filesystem::remove(state);
  MakeAnEdit(window);
  auto again = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG({
    window->UpdateRecoveryFile();
    WaitFor([&] { return again->shown; }, 3000);
  }, ExpectMessageBox(again));
  EXPECT_EQ(again->caption, "Unsaved Changes Protected");
  EXPECT_TRUE(wxFileName::FileExists(copy));
}
