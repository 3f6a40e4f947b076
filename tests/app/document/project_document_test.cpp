// The project's document without a window: saving and opening make a file
// the project's, the unsaved mark follows the history, the title names the
// file and the mark, examples come in without a file, the recovery copy is
// written, reported, offered and restored, and the recent files are kept.

#include "app/project_document.h"

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "render/colour_list.h"
#include "render/value_readers.h"

#include <gtest/gtest.h>

#include <wx/memconf.h>
#include <wx/filename.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace texmill;

namespace
{

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// text, which makes a later Contains fail instead of stopping the test here.
std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next call reads it. Text that was there before is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

// A small settings file with this name in its label. Its surface, seamless flag and first colour
// all differ from those of a new project, so a test can tell a load from a reset. The name goes in
// unescaped and must hold no character special to XML.
std::string Project(const std::string& name)
{
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<TexmillSettings Data=\"Project " +
         name +
         " 64x32\" Surface=\"Cylinder\">\n"
         " <Item Data=\"Modules\">\n  <Item Data=\"Perlin\">\n   <Item Data=\"Frequency=1.0\"/>\n  </Item>\n </Item>\n"
         " <Item Data=\"EnableSeamless=true\"/>\n"
         " <ColorItem Color=\"-1.0=rgba(1,2,3,255)\"/>\n"
         " <ColorItem Color=\"1.0=rgba(4,5,6,255)\"/>\n"
         "</TexmillSettings>\n";
}

/// What the document told its window.
struct Told : DocumentListener
{
  void ProjectStepped() override { ++steps; }
  void DocumentStateChanged() override { ++states; }
  // Keeps only the last answer: tests ask whether a copy is due now, not how often the window was
  // told.
  void RecoveryCopyDue(bool due) override { recoveryDue = due; }
  void RecentFilesChanged() override { ++recent; }

  int steps = 0;
  int states = 0;
  bool recoveryDue = false;
  int recent = 0;
};

/// The toolkit's file history also tells the desktop's list of recent
/// documents: kept in a folder of the test's own.
const bool kDataHomeSet = [] {
  // mkdtemp writes the folder's name over the X's, so this has to be a writable array. setenv
  // copies the text, so the array may go when the lambda returns. Being a namespace constant, it
  // is set before the first test builds a document.
  char pattern[] = "/tmp/texmill_document_data_XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  return folder != nullptr && ::setenv("XDG_DATA_HOME", folder, 1) == 0;
}();

// Gives each test a folder of its own, the default project and a document for window 1. The
// document works on the fixture's tree, colours, surface and listener, which are declared before
// it so that they outlive it.
class DocumentTest : public ::testing::Test
{
protected:
  DocumentTest()
  {
    char pattern[] = "/tmp/texmill_document_XXXXXX";
    dir = ::mkdtemp(pattern);
    // Only the name is set here. The test of a copy that cannot be written relies on the folder
    // not being there yet, as it puts a plain file in its place.
    recoveryFolder = dir + "/recovery";
    FillDefaultProject(tree, false);
    ResetColourList(colours, false);
    document = MakeDocument(1);
  }
  ~DocumentTest() override
  {
    // The document goes first, because its end decides whether its recovery copy stays, and that
    // copy lies under the folder removed next. A test that has reset the document already loses
    // nothing here.
    document.reset();
    std::filesystem::remove_all(dir);
  }

  // Every document made here shares one project and one listener; only the window number differs.
  // A second document therefore stands for another window, but what it restores or resets shows in
  // the first one's tree too.
  std::unique_ptr<ProjectDocument> MakeDocument(unsigned window)
  {
    return std::unique_ptr<ProjectDocument>(
      new ProjectDocument({tree, colours, surface}, told, recoveryFolder, window));
  }

  std::string PathOf(const std::string& name) const { return dir + "/" + name; }

  /// A change the user could make, as one step.
  void MakeAnEdit()
  {
    // Any surface but Sphere becomes Sphere, and Sphere becomes Plane. The first edit of a default
    // (Plane) or loaded (Cylinder) project thus gives Sphere, which the tests look for in the
    // saved text; a second edit gives Plane. The final true has the document make the change
    // itself as well as record it.
    const RenderSurface now = surface.GetSurface();
    document->RecordStep(MakeSurfaceEdit(now, now == RenderSurface::Sphere ? RenderSurface::Plane
                                                                           : RenderSurface::Sphere),
                         true);
  }

  /// Reads the project label as the window does, without a status line.
  LoadSettingsResult Load(const std::string& path, bool example, wxString* problem = nullptr)
  {
    // The callback decides whether the label is acceptable: a label that parses to nothing, such
    // as one with negative sides, makes the load end in BadLabel. The reader's error line goes to
    // the quiet sink, so a test learns of the refusal through the result and the problem text.
    return document->Load(
      path, example, [this](const wxString& label) { return ValueReaders(quiet).ParseProjectLabel(label).has_value(); },
      problem);
  }

  wxString RootLabel() const { return tree.GetLabel(tree.GetRoot()); }

  std::string dir;
  wxString recoveryFolder;
  MemoryTree tree;
  MemoryColourList colours;
  MemorySurfaceSettings surface;
  MemoryStatus quiet;
  Told told;
  std::unique_ptr<ProjectDocument> document;
};

} // namespace

// ---------------------------------------------------------------------------
// Saving and opening

TEST_F(DocumentTest, SaveMakesTheFileTheProjectsAndClearsTheMark)
{
  // One step before the save puts the saved state one step into the history. The undo below leaves
  // that state and the redo returns to it, so the mark must follow the position and not merely the
  // fact that something was done.
  MakeAnEdit();
  ASSERT_TRUE(document->IsModified());
  EXPECT_EQ(document->TitleFor("Texmill - Default"), "Texmill - Default *");

  const std::string path = PathOf("mine.xml");
  ASSERT_TRUE(document->Save(path));
  EXPECT_EQ(document->GetFile(), wxString(path));
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(told.recoveryDue);
  EXPECT_EQ(document->TitleFor("Texmill - Default"), "Texmill - Default (mine.xml)");
  EXPECT_TRUE(Contains(ReadText(path), "Surface=\"Sphere\""));
  ASSERT_EQ(document->GetRecentFiles().GetCount(), 1u);
  EXPECT_EQ(document->GetRecentFiles().GetHistoryFile(0), wxString(path));

  // Undone, the project no longer stands as saved.
  document->Undo();
  EXPECT_TRUE(document->IsModified());
  document->Redo();
  EXPECT_FALSE(document->IsModified()) << "back where it was saved";
}

TEST_F(DocumentTest, AFileNamedRelativelyIsKeptAbsolute)
{
  const std::string folder = PathOf("here");
  std::filesystem::create_directory(folder);
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const bool saved = document->Save("relative.xml");
  // Put back before the assertion, since a failing ASSERT_TRUE leaves the test at once and the
  // process would stay in a folder that the fixture removes.
  std::filesystem::current_path(was);
  ASSERT_TRUE(saved);
  EXPECT_EQ(document->GetFile(), wxString(folder + "/relative.xml"));
  EXPECT_EQ(document->GetRecentFiles().GetHistoryFile(0), wxString(folder + "/relative.xml"));
}

// The sequence that once wrote one project over another: an example saved
// under a name, another file opened, a change, a plain save.
TEST_F(DocumentTest, SaveAfterOpenWritesTheFileOpened)
{
  const std::string example = PathOf("example.xml");
  const std::string marble = PathOf("E-marble.xml");
  const std::string wood = PathOf("B.xml");
  WriteText(example, Project("Marble"));
  WriteText(wood, Project("Wood"));

  ASSERT_EQ(Load(example, true), LoadSettingsResult::Loaded);
  ASSERT_TRUE(document->Save(marble));
  // Taken after the save and not from the example's text, because the document writes the file in
  // its own form. The comparison below then shows any later write to it.
  const std::string marbleSaved = ReadText(marble);

  ASSERT_EQ(Load(wood, false), LoadSettingsResult::Loaded);
  EXPECT_EQ(document->GetFile(), wxString(wood));
  EXPECT_FALSE(document->IsModified());
  MakeAnEdit();
  // A plain save: the path comes from the document, so a stale one left from the Marble save would
  // send Wood's content to the wrong file.
  ASSERT_TRUE(document->Save(document->GetFile()));
  EXPECT_EQ(ReadText(marble), marbleSaved) << "the Marble file was written over";
  EXPECT_TRUE(Contains(ReadText(wood), "Surface=\"Sphere\""));
}

TEST_F(DocumentTest, LoadBringsTheSurfaceAndSeamlessAndAFreshHistory)
{
  // Leaves a step in the history and the surface on Sphere, so that a load which kept either would
  // show below.
  MakeAnEdit();
  const std::string path = PathOf("wood.xml");
  WriteText(path, Project("Wood"));
  ASSERT_EQ(Load(path, false), LoadSettingsResult::Loaded);
  EXPECT_EQ(RootLabel(), "Project Wood 64x32");
  EXPECT_EQ(surface.GetSurface(), RenderSurface::Cylinder);
  EXPECT_TRUE(surface.IsSeamless());
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->GetHistory().CanUndo()) << "the steps of the project replaced";
}

// A failed save or a refused file changes neither the project's file nor
// its mark.
TEST_F(DocumentTest, FailuresLeaveTheDocumentAsItWas)
{
  const std::string mine = PathOf("mine.xml");
  ASSERT_TRUE(document->Save(mine));
  MakeAnEdit();

  // The folder does not exist, so the file cannot be created. The failed path must reach neither
  // the document's file nor the recent files, whose count stays at the one entry from the first
  // save.
  EXPECT_FALSE(document->Save(PathOf("no such folder/x.xml")));
  EXPECT_EQ(document->GetFile(), wxString(mine));
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->GetRecentFiles().GetCount(), 1u);

  const std::string broken = PathOf("broken.xml");
  const std::string refused = PathOf("refused.xml");
  // The root element is never closed, so this is not well-formed XML and the load fails before any
  // label is judged.
  WriteText(broken, "<TexmillSettings Data=\"Project Broken 8x8\">");
  // Well-formed, but the sides of -5 are out of bounds, so it is the label callback that turns it
  // down.
  WriteText(refused, "<TexmillSettings Data=\"Project Refused -5x-5\"><Item Data=\"Modules\"/></TexmillSettings>");
  const struct
  {
    const std::string& path;
    LoadSettingsResult result;
  } cases[] = {{broken, LoadSettingsResult::LoadFailed}, {refused, LoadSettingsResult::BadLabel}};
  // Both cases run on the same document with nothing reset between them, so the second also
  // depends on the first having changed nothing. CanUndo still being true shows that the edit's
  // history survived the refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    wxString problem;
    EXPECT_EQ(Load(c.path, false, &problem), c.result);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(document->GetFile(), wxString(mine));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(RootLabel(), "Project Default 512x512");
    EXPECT_TRUE(document->GetHistory().CanUndo());
  }
}

// ---------------------------------------------------------------------------
// The unsaved mark and the title

TEST_F(DocumentTest, StepsTellTheWindowAndMarkTheProject)
{
  MakeAnEdit();
  MakeAnEdit();
  // Undo and redo count as steps as well as edits do: two edits give 2, and the two undos after
  // them give 4.
  EXPECT_EQ(told.steps, 2);
  EXPECT_TRUE(told.recoveryDue);
  document->Undo();
  document->Undo();
  EXPECT_EQ(told.steps, 4);
  EXPECT_FALSE(document->IsModified()) << "all undone: as it started";
  EXPECT_FALSE(told.recoveryDue);
  document->Redo();
  EXPECT_TRUE(document->IsModified());

  // A step the window has made already is kept, not made again; the
  // window hears of it as of any other.
  const int before = told.steps;
  // The redo above left the surface on Sphere. The step has to name that as its start, since the
  // undo puts back what the step says and not what the document saw.
  surface.SetSurface(RenderSurface::Cylinder);
  document->RecordStep(MakeSurfaceEdit(RenderSurface::Sphere, RenderSurface::Cylinder), false);
  EXPECT_EQ(surface.GetSurface(), RenderSurface::Cylinder);
  EXPECT_EQ(told.steps, before + 1);
  document->Undo();
  EXPECT_EQ(surface.GetSurface(), RenderSurface::Sphere);
}

TEST_F(DocumentTest, TitleNamesTheFileAndTheMark)
{
  const struct
  {
    const char* file;
    bool modified;
    const char* title;
  } cases[] = {
    {"", false, "Texmill - Wood"},
    {"", true, "Texmill - Wood *"},
    {"B.xml", false, "Texmill - Wood (B.xml)"},
    {"sub/B x.xml", true, "Texmill - Wood (B x.xml) *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const int states = told.states;
    // An empty entry stands for no file. The named files are never created, as the title needs
    // only the path, of which it shows the last part: "sub/B x.xml" appears as "B x.xml".
    document->SetFile(*c.file != '\0' ? wxString(PathOf(c.file)) : wxString());
    document->SetModified(c.modified);
    EXPECT_EQ(document->TitleFor("Texmill - Wood"), c.title);
    // At least one notice for each of the two setters, even in the first row, where a fresh
    // document is given no file and no mark.
    EXPECT_GE(told.states, states + 2) << "the window was not told to show it";
  }
}

TEST_F(DocumentTest, TheNameIsTheLabelsAsItNowReads)
{
  EXPECT_EQ(document->CurrentName("Last"), "Default");
  tree.SetLabel(tree.GetRoot(), "Project Wood Grain 8x8");
  EXPECT_EQ(document->CurrentName("Last"), "Wood Grain");
  // There is no size at the end, so the label does not parse and the caller's fallback is
  // returned. In the label before, the size ends the name, which may hold blanks.
  tree.SetLabel(tree.GetRoot(), "Project Wood Gr");
  EXPECT_EQ(document->CurrentName("Last"), "Last") << "a half-typed label gives no name";
}

TEST_F(DocumentTest, FileDialogsSuggestTheProjectsNameAsAFileName)
{
  // A name must work as a single file name. The slash would split it into folders and becomes "_";
  // "." and ".." name folders themselves and give way to "Project". A label that does not parse
  // gives the caller's fallback unchanged.
  const struct
  {
    const char* label;
    const char* name;
  } cases[] = {
    {"Project Wood Grain 8x8", "Wood Grain"},
    {"Project a/b 8x8", "a_b"},
    {"Project .. 8x8", "Project"},
    {"Project . 8x8", "Project"},
    {"Project Wood Gr", "Last"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tree.SetLabel(tree.GetRoot(), c.label);
    EXPECT_EQ(document->SuggestedFileName("Last"), c.name);
  }
}

// The folder chosen last, else the project file's, else the one chosen
// before this start while it exists.
TEST_F(DocumentTest, FileDialogsOpenInTheFolderUsedLast)
{
  // A configuration in memory stands in for the process's own, so no folder remembered from
  // elsewhere can turn up in the first check and nothing is left behind. Set returns the one it
  // replaces, kept here to be put back.
  wxConfigBase* before = wxConfigBase::Set(new wxMemoryConfig());
  EXPECT_TRUE(document->DialogFolder().empty());
  const std::string folder = PathOf("sub");
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(document->Save(PathOf("mine.xml")));
  EXPECT_EQ(document->DialogFolder(), wxString(dir)) << "the project file's";

  document->KeepDialogFolder(wxString(folder + "/picture.png"));
  // An empty name must not wipe the folder kept by the line before. That line passes a whole file
  // path, of which only the folder part is kept.
  document->KeepDialogFolder(wxString());
  EXPECT_EQ(document->DialogFolder(), wxString(folder));

  // Another window, started later, opens where this one chose last, while
  // that folder is there.
  std::unique_ptr<ProjectDocument> next = MakeDocument(2);
  // The new document has neither a folder of its own nor a project file, so the answer on the next
  // line can come only from the configuration.
  EXPECT_EQ(next->GetSavedFiles().folder, wxString());
  EXPECT_EQ(next->DialogFolder(), wxString(folder));
  // This removes only an empty folder, which works because picture.png was named but never
  // written.
  std::filesystem::remove(folder);
  EXPECT_TRUE(next->DialogFolder().empty());
  next.reset();
  // Set hands back the test's own configuration, which then belongs to the caller and has to be
  // deleted. The second document is reset first, while the configuration it used still exists.
  delete wxConfigBase::Set(before);
}

// ---------------------------------------------------------------------------
// Examples and new projects

TEST_F(DocumentTest, AnExampleComesInWithoutAFileAndChangedOnlyOnceEdited)
{
  const std::string mine = PathOf("mine.xml");
  const std::string example = PathOf("example.xml");
  WriteText(example, Project("Wood"));
  // Gives the document a file and, with the next line, an image name, so that the example has
  // something to clear. The last check reads this file again to see that no later save went to it.
  ASSERT_TRUE(document->Save(mine));
  document->GetSavedFiles().image = "picture.png";

  ASSERT_EQ(Load(example, true), LoadSettingsResult::Loaded);
  EXPECT_TRUE(document->IsExample());
  EXPECT_TRUE(document->GetFile().empty()) << "a save must ask for a name";
  EXPECT_TRUE(document->GetSavedFiles().image.empty());
  // Modified and having changes to keep are separate questions. An example has no file, so it
  // carries the mark from the start, yet there is nothing to lose until it is edited. Undoing that
  // edit makes the second answer false again.
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->TitleFor("Texmill - Wood"), "Texmill - Wood *");
  EXPECT_FALSE(document->HasChangesToKeep()) << "an example as it came opens again";

  MakeAnEdit();
  EXPECT_TRUE(document->HasChangesToKeep());
  document->Undo();
  EXPECT_FALSE(document->HasChangesToKeep());

  // Saved under a name, it is the user's project.
  MakeAnEdit();
  ASSERT_TRUE(document->Save(PathOf("wood mine.xml")));
  EXPECT_FALSE(document->IsExample());
  EXPECT_EQ(document->GetFile(), wxString(PathOf("wood mine.xml")));
  EXPECT_FALSE(Contains(ReadText(mine), "Wood")) << "the file saved before was written";
}

TEST_F(DocumentTest, ANewProjectIsTheDefaultWithoutAFile)
{
  const std::string path = PathOf("wood.xml");
  WriteText(path, Project("Wood"));
  ASSERT_EQ(Load(path, false), LoadSettingsResult::Loaded);
  MakeAnEdit();
  document->GetSavedFiles().image = "picture.png";
  document->GetSavedFiles().folder = dir;

  // A second tree filled with the same flag as StartNew serves as the measure, so the test need
  // not repeat the default labels. The child counts include all levels, which catches modules left
  // over from the loaded project.
  MemoryTree fresh;
  FillDefaultProject(fresh, true);
  document->StartNew(true);
  EXPECT_EQ(RootLabel(), fresh.GetLabel(fresh.GetRoot()));
  EXPECT_EQ(tree.GetChildCount(tree.GetRoot(), true), fresh.GetChildCount(fresh.GetRoot(), true));
  EXPECT_EQ(surface.GetSurface(), RenderSurface::Plane);
  EXPECT_FALSE(surface.IsSeamless());
  // The colour compared is the first one of the loaded file, so finding it here would mean the old
  // list was kept.
  EXPECT_NE(colours.GetString(0), "-1.0=rgba(1,2,3,255)");
  EXPECT_TRUE(document->GetFile().empty());
  EXPECT_TRUE(document->GetSavedFiles().image.empty());
  EXPECT_EQ(document->GetSavedFiles().folder, wxString(dir)) << "the folder used last stays";
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->GetHistory().CanUndo());
}

// ---------------------------------------------------------------------------
// The recovery copy

TEST_F(DocumentTest, TheCopyIsKeptWhileChangesAreUnsaved)
{
  // Held as text of its own, because the document is destroyed further down while the path is
  // still needed.
  const std::string copy = document->GetRecoveryFile().GetFileName().utf8_string();
  document->UpdateRecoveryFile();
  EXPECT_FALSE(std::filesystem::exists(copy)) << "nothing unsaved, nothing to keep";

  MakeAnEdit();
  // The result tells whether writing has begun to fail or to work again, not whether a copy was
  // written. A first copy that succeeds is therefore Same, and the file itself has to be checked.
  EXPECT_EQ(document->UpdateRecoveryFile(), ProjectDocument::RecoveryChange::Same);
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_TRUE(Contains(ReadText(copy), "Surface=\"Sphere\""));

  // Loading another project drops it; so does a save.
  const std::string path = PathOf("wood.xml");
  WriteText(path, Project("Wood"));
  ASSERT_EQ(Load(path, false), LoadSettingsResult::Loaded);
  EXPECT_FALSE(std::filesystem::exists(copy));
  MakeAnEdit();
  document->UpdateRecoveryFile();
  ASSERT_TRUE(std::filesystem::exists(copy));
  ASSERT_TRUE(document->Save(path));
  EXPECT_FALSE(std::filesystem::exists(copy));

  // A document that goes with changes unsaved keeps it.
  MakeAnEdit();
  document->UpdateRecoveryFile();
  document.reset();
  EXPECT_TRUE(std::filesystem::exists(copy));
  // The same window number gives the same copy name, so this document takes charge of the copy
  // left above. It has no changes of its own, and its end removes that copy.
  document = MakeDocument(1);
  document.reset();
  EXPECT_FALSE(std::filesystem::exists(copy)) << "a document without changes goes with its copy";
}

TEST_F(DocumentTest, ACopyThatCannotBeWrittenIsNewsOnceAndWhenItWorksAgain)
{
  // A plain file where the folder belongs makes the write fail even for a user whom folder
  // permissions would not stop.
  WriteText(recoveryFolder.utf8_string(), "a file where the folder should be");
  MakeAnEdit();
  EXPECT_EQ(document->UpdateRecoveryFile(), ProjectDocument::RecoveryChange::Failing);
  EXPECT_TRUE(document->IsRecoveryFailing());
  MakeAnEdit();
  // Still failing, but reported as Same: a lasting failure is news only the first time, so the
  // window need not repeat its message with each edit.
  EXPECT_EQ(document->UpdateRecoveryFile(), ProjectDocument::RecoveryChange::Same);

  std::filesystem::remove(recoveryFolder.utf8_string());
  // No edit is needed in between. The changes are still unsaved, so the next update tries again,
  // makes the folder and reports the recovery once.
  EXPECT_EQ(document->UpdateRecoveryFile(), ProjectDocument::RecoveryChange::WorkingAgain);
  EXPECT_FALSE(document->IsRecoveryFailing());
  EXPECT_TRUE(wxFileName::FileExists(document->GetRecoveryFile().GetFileName()));
}

namespace
{

/// The id of a process that has ended and been collected.
pid_t EndedProcess()
{
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Ends the child without running the test program's exit handlers or writing out buffers it
    // shares with the parent.
    _exit(0);
  }
  ::waitpid(pid, nullptr, 0);
  // The wait matters: a child that has ended but has not been collected still counts as an
  // existing process, and a copy under its id could pass for one in use.
  return pid;
}

} // namespace

TEST_F(DocumentTest, ACopyLeftBehindIsOfferedAndRestored)
{
  // Another window's copy: a project with unsaved changes and its file.
  const std::string path = PathOf("wood.xml");
  WriteText(path, Project("Wood"));
  ASSERT_EQ(Load(path, false), LoadSettingsResult::Loaded);
  MakeAnEdit();
  document->UpdateRecoveryFile();
  const wxString written = document->GetRecoveryFile().GetFileName();
  ASSERT_TRUE(wxFileName::FileExists(written));
  // Renamed to carry the id of a process that has ended, so that the copy counts as left behind.
  // Under its first name it belongs to this process, which is still running.
  const wxString orphan = recoveryFolder + "/texmill-" + std::to_string(EndedProcess()) + "-0-1.xml";
  ASSERT_TRUE(wxRenameFile(written, orphan));
  // Clears the mark so that the first document has no unsaved changes left. The new project that
  // follows puts the shared tree and surface back to their defaults, so what is checked after
  // Restore can come only from the copy.
  document->SetModified(false);

  // A window starting now.
  document->StartNew(false);
  std::unique_ptr<ProjectDocument> next = MakeDocument(2);
  const std::vector<wxString> orphans = next->OrphanedRecoveryFiles();
  ASSERT_EQ(orphans.size(), 1u);
  EXPECT_EQ(orphans[0], orphan);
  const std::optional<RecoveryOffer> offer = next->TakeRecoveryFile(orphans[0]);
  ASSERT_TRUE(offer);
  ASSERT_TRUE(offer->readable) << offer->problem;
  EXPECT_EQ(offer->name, wxString(path));
  EXPECT_FALSE(wxFileName::FileExists(orphan)) << "taken over, so that no other window offers it";
  EXPECT_FALSE(next->TakeRecoveryFile(orphan)) << "taken twice";

  // Brings back both parts of the offer: the settings fill the tree and the surface, here Sphere
  // from the edit made on Cylinder, and the info gives the document its file again.
  next->Restore(offer->settings, offer->info);
  EXPECT_EQ(RootLabel(), "Project Wood 64x32");
  EXPECT_EQ(surface.GetSurface(), RenderSurface::Sphere);
  EXPECT_EQ(next->GetFile(), wxString(path));
  EXPECT_TRUE(next->IsModified());
  EXPECT_FALSE(next->IsExample());
  EXPECT_FALSE(next->GetHistory().CanUndo());
  // Undo reaches no state that was saved: still unsaved after a step and back.
  next->RecordStep(MakeSurfaceEdit(RenderSurface::Sphere, RenderSurface::Plane), true);
  next->Undo();
  EXPECT_TRUE(next->IsModified());
}

TEST_F(DocumentTest, ACopyThatCannotBeReadIsKeptAsideWithItsProblem)
{
  // The document has written no copy yet, so the folder has to be made before the orphan can be
  // put in it.
  std::filesystem::create_directories(recoveryFolder.utf8_string());
  const wxString orphan = recoveryFolder + "/texmill-" + std::to_string(EndedProcess()) + "-0-1.xml";
  const std::string content = "<TexmillSettings Data=\"Project Default -5x-5\"><Item Data=\"Modules\"/></TexmillSettings>";
  WriteText(orphan.utf8_string(), content);

  const std::optional<RecoveryOffer> offer = document->TakeRecoveryFile(orphan);
  ASSERT_TRUE(offer);
  // An unreadable copy still yields an offer, with its problem and the name it was kept under. No
  // offer at all means that there was nothing to take.
  EXPECT_FALSE(offer->readable);
  EXPECT_TRUE(offer->problem.Contains("is not a project label")) << offer->problem;
  EXPECT_TRUE(wxFileName(offer->kept).GetFullName().StartsWith("unreadable-")) << offer->kept;
  EXPECT_EQ(ReadText(offer->kept.utf8_string()), content);
  // The new name no longer counts as a recovery copy, so the same broken file is not offered at
  // each start.
  EXPECT_TRUE(document->OrphanedRecoveryFiles().empty()) << "offered again";
  EXPECT_EQ(RootLabel(), "Project Default 512x512");
}

// ---------------------------------------------------------------------------
// Recent files

TEST_F(DocumentTest, RecentFilesNewestFirstWithoutDoublesAndKept)
{
  wxConfigBase* before = wxConfigBase::Set(new wxMemoryConfig());
  const int max = ProjectDocument::kRecentFilesMax;
  // Two more than the list holds, so p0 and p1 fall off the end. With a limit of 9, p0 to p10
  // would be added, leaving p10 first and p2 last.
  for (int i = 0; i < max + 2; ++i) {
    document->AddRecentFile(PathOf("p" + std::to_string(i) + ".xml"));
  }
  EXPECT_EQ(told.recent, max + 2);
  const wxFileHistory& recent = document->GetRecentFiles();
  ASSERT_EQ(recent.GetCount(), static_cast<size_t>(max));
  EXPECT_EQ(recent.GetHistoryFile(0), wxString(PathOf("p" + std::to_string(max + 1) + ".xml")));
  EXPECT_EQ(recent.GetHistoryFile(max - 1), wxString(PathOf("p2.xml")));

  // Again: first, not twice.
  document->AddRecentFile(PathOf("p4.xml"));
  // p4 was still in the list, so adding it moves it to the front and the count stays at the limit.
  ASSERT_EQ(recent.GetCount(), static_cast<size_t>(max));
  EXPECT_EQ(recent.GetHistoryFile(0), wxString(PathOf("p4.xml")));
  document->RemoveRecentFile(0);
  // An index beyond the list must do nothing: the count below falls by one, for p4 alone, and the
  // file that was first before it is first again.
  document->RemoveRecentFile(99);
  EXPECT_EQ(recent.GetCount(), static_cast<size_t>(max - 1));
  EXPECT_EQ(recent.GetHistoryFile(0), wxString(PathOf("p" + std::to_string(max + 1) + ".xml")));

  // Another window reads the same list from the configuration.
  std::unique_ptr<ProjectDocument> next = MakeDocument(2);
  // The list is read from the configuration on request. The first document was never told to store
  // it, so its own changes must have kept it there, order included.
  next->LoadRecentFiles();
  ASSERT_EQ(next->GetRecentFiles().GetCount(), recent.GetCount());
  for (size_t i = 0; i < recent.GetCount(); ++i) {
    EXPECT_EQ(next->GetRecentFiles().GetHistoryFile(i), recent.GetHistoryFile(i));
  }
  next.reset();
  delete wxConfigBase::Set(before);
}
