#include "project/recovery.h"

#include "project/default_project.h"
#include "project/memory_tree.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace texmill;

namespace
{

class RecoveryTest : public ::testing::Test
{
public:
  RecoveryTest()
  {
    char pattern[] = "/tmp/texmill_recovery_XXXXXX";
    base = ::mkdtemp(pattern);
    folder = base + "/texmill/recovery";
    FillDefaultProject(tree, false);
    colours.Append("-1.0=rgba(255,255,255,255)");
    colours.Append("1.0=rgba(0,0,0,255)");
  }
  ~RecoveryTest() override { std::system(("rm -rf '" + base + "'").c_str()); }

  // A recovery file written by another process that has ended since.
  wxString WriteFromEndedProcess(unsigned window)
  {
    const pid_t child = ::fork();
    if (child == 0) {
      RecoveryFile file(folder, window);
      _exit(file.Write(tree, colours, surface, "") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The start time is gone with the process: find the file by its id.
    for (const wxString& name : Names()) {
      if (name.StartsWith(wxString::Format("texmill-%d-", int(child)))) {
        return folder + "/" + name;
      }
    }
    ADD_FAILURE() << "no file of the ended process";
    return wxString();
  }

  std::vector<wxString> Names()
  {
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name)) {
      names.push_back(name);
    }
    return names;
  }

  std::string base;
  wxString folder;
  MemoryTree tree;
  MemoryColourList colours;
  MemorySurfaceSettings surface;
};

} // namespace

TEST(RecoveryFolder, FollowsXdgStateHome)
{
  const char* saved = std::getenv("XDG_STATE_HOME");
  const std::string keep = saved != nullptr ? saved : "";
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_STATE_HOME", "/var/state", 1);
  EXPECT_EQ(RecoveryFolder(), "/var/state/texmill/recovery");
  // Only an absolute path counts.
  ::setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(RecoveryFolder(), "/home/someone/.local/state/texmill/recovery");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(RecoveryFolder(), "/home/someone/.local/state/texmill/recovery");
  if (saved != nullptr) {
    ::setenv("XDG_STATE_HOME", keep.c_str(), 1);
  }
}

TEST(RecoveryFileName, RoundTripAndRefusals)
{
  ProcessStamp process;
  process.pid = 4242;
  process.start = 987654321;
  EXPECT_EQ(RecoveryFileName(process, 3), "texmill-4242-987654321-3.xml");
  ProcessStamp read;
  unsigned window = 0;
  ASSERT_TRUE(ParseRecoveryFileName("texmill-4242-987654321-3.xml", read, window));
  EXPECT_EQ(read.pid, 4242);
  EXPECT_EQ(read.start, 987654321u);
  EXPECT_EQ(window, 3u);

  for (const char* name : {"texmill-4242-1-3.xml.tmp", "texmill-4242-1.xml", "texmill--1-3.xml", "texmill-0-1-3.xml",
                           "texmill-+1-1-3.xml", "texmill-1-1-3-4.xml", "other-4242-1-3.xml", "texmill-a-1-3.xml",
                           ".texmill-4242-1-3.xml.Ab12Cd", "texmill-99999999999-1-3.xml"}) {
    EXPECT_FALSE(ParseRecoveryFileName(name, read, window)) << name;
  }
}

TEST(RecoveryProcess, ThisOneRunsAnEndedOneDoesNot)
{
  const ProcessStamp self = CurrentProcess();
  EXPECT_TRUE(IsProcessRunning(self));
  EXPECT_NE(self.start, 0u);
  // The same id started at another time is another process.
  ProcessStamp other = self;
  other.start = self.start + 1;
  EXPECT_FALSE(IsProcessRunning(other));

  const pid_t child = ::fork();
  if (child == 0) {
    _exit(0);
  }
  ::waitpid(child, nullptr, 0);
  ProcessStamp ended;
  ended.pid = child;
  EXPECT_FALSE(IsProcessRunning(ended));
}

// A process that has exited but is not yet collected by its parent (a
// zombie, as a window killed a moment ago is) runs no more.
TEST(RecoveryProcess, ZombieDoesNotRun)
{
  const pid_t child = ::fork();
  if (child == 0) {
    _exit(0);
  }
  const auto state = [child] {
    std::ifstream in("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
  };
  for (int i = 0; i < 500 && state() != 'Z'; ++i) {
    ::usleep(10000);
  }
  ASSERT_EQ(state(), 'Z');
  ProcessStamp zombie;
  zombie.pid = child;
  EXPECT_FALSE(IsProcessRunning(zombie));
  ::waitpid(child, nullptr, 0);
}

// The copy holds the project as it stands, unsaved edits and all, with the
// settings file name it had, the surface and Seamless.
TEST_F(RecoveryTest, WrittenAndReadBack)
{
  tree.SetLabel(tree.GetRoot(), "Project Hidden 160x120");
  tree.SetLabel(tree.GetChild(tree.GetChild(tree.GetChild(tree.GetRoot(), 0), 0), 0), "Frequency=24 & <more>");
  colours.Insert("0.0=rgba(1,2,3,4)", 1);
  surface.SetSurface(RenderSurface::Sphere);
  surface.SetSeamless(true);

  RecoveryFile file(folder, 1);
  ASSERT_TRUE(file.Write(tree, colours, surface, "/home/someone/hidden project.xml"));
  struct stat info;
  ASSERT_EQ(::stat(folder.fn_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Only the file itself: no temporary left beside it.
  EXPECT_EQ(Names(), std::vector<wxString>{wxFileName(file.GetFileName()).GetFullName()});

  SettingsDescription settings;
  RecoveryInfo recovered;
  ASSERT_TRUE(ReadRecoveryFile(file.GetFileName(), settings, recovered));
  EXPECT_EQ(recovered.settingsFileName, "/home/someone/hidden project.xml");
  EXPECT_TRUE(recovered.written.IsValid());
  EXPECT_EQ(settings.surface, RenderSurface::Sphere);
  EXPECT_EQ(settings.seamless, SeamlessSetting::Checked);

  MemoryTree restored;
  MemoryColourList restoredColours;
  ApplySettings(settings, restored, restoredColours);
  EXPECT_EQ(restored.GetLabel(restored.GetRoot()), "Project Hidden 160x120");
  EXPECT_EQ(restored.GetCount(), tree.GetCount());
  EXPECT_EQ(restored.GetLabel(restored.GetChild(restored.GetChild(restored.GetChild(restored.GetRoot(), 0), 0), 0)),
            "Frequency=24 & <more>");
  EXPECT_EQ(ColourEntries(restoredColours), ColourEntries(colours));

  // Written again over itself, then removed.
  surface.SetSeamless(false);
  ASSERT_TRUE(file.Write(tree, colours, surface, ""));
  ASSERT_TRUE(ReadRecoveryFile(file.GetFileName(), settings, recovered));
  EXPECT_EQ(settings.seamless, SeamlessSetting::Unchecked);
  EXPECT_EQ(recovered.settingsFileName, "");
  file.Remove();
  EXPECT_TRUE(Names().empty());
}

// Only files whose process has ended are offered; half-written ones of an
// ended process are cleared away; a file is taken by one window only.
TEST_F(RecoveryTest, OrphansAreFoundAndClaimedOnce)
{
  EXPECT_TRUE(FindOrphanedRecoveryFiles(folder).empty()); // no folder yet

  RecoveryFile mine(folder, 1);
  ASSERT_TRUE(mine.Write(tree, colours, surface, ""));
  const wxString orphan = WriteFromEndedProcess(1);
  const wxString orphanName = wxFileName(orphan).GetFullName();
  const wxString halfWritten = folder + "/." + orphanName + ".Ab12Cd";
  std::ofstream(halfWritten.fn_str().data()) << "<Texm";
  const wxString myHalfWritten = folder + "/." + wxFileName(mine.GetFileName()).GetFullName() + ".Xy34Zw";
  std::ofstream(myHalfWritten.fn_str().data()) << "<Texm";
  std::ofstream((folder + "/notes.txt").fn_str().data()) << "kept";

  EXPECT_EQ(FindOrphanedRecoveryFiles(folder), std::vector<wxString>{orphan});
  EXPECT_FALSE(wxFileName::FileExists(halfWritten));
  // The running window's own temporary file may be in the middle of a write.
  EXPECT_TRUE(wxFileName::FileExists(myHalfWritten));
  EXPECT_TRUE(wxFileName::FileExists(folder + "/notes.txt"));

  RecoveryFile first(folder, 2);
  RecoveryFile second(folder, 3);
  EXPECT_TRUE(first.Claim(orphan));
  EXPECT_FALSE(second.Claim(orphan));
  EXPECT_TRUE(wxFileName::FileExists(first.GetFileName()));
  // Now the file of a running window.
  EXPECT_TRUE(FindOrphanedRecoveryFiles(folder).empty());
}

TEST_F(RecoveryTest, UnreadableCopyIsRefused)
{
  ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
  const wxString broken = folder + "/texmill-1-1-1.xml";
  std::ofstream(broken.fn_str().data()) << "<TexmillSettings Data=";
  SettingsDescription settings;
  RecoveryInfo info;
  EXPECT_FALSE(ReadRecoveryFile(broken, settings, info));
  EXPECT_EQ(settings.problem, "line 1, column 1: unclosed token");
  EXPECT_TRUE(info.written.IsValid()) << "its time names the kept copy";
  EXPECT_FALSE(ReadRecoveryFile(folder + "/missing.xml", settings, info));
}

// A copy that cannot be read is kept under a name of its time that no
// window takes over; two of the same second keep both.
TEST_F(RecoveryTest, UnreadableCopyIsKeptBesideTheOthers)
{
  ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
  const wxDateTime written(18, wxDateTime::Dec, 2026, 8, 15, 30);
  std::vector<wxString> kept;
  for (const char* content : {"first", "second"}) {
    RecoveryFile file(folder, 1);
    std::ofstream(file.GetFileName().fn_str().data()) << content;
    kept.push_back(file.KeepUnreadable(written));
    EXPECT_FALSE(wxFileName::FileExists(file.GetFileName()));
  }
  EXPECT_EQ(kept[0], folder + "/unreadable-20261218-081530.xml");
  EXPECT_EQ(kept[1], folder + "/unreadable-20261218-081530-2.xml");
  std::ifstream second(kept[1].fn_str().data());
  std::string text;
  second >> text;
  EXPECT_EQ(text, "second");
  EXPECT_TRUE(FindOrphanedRecoveryFiles(folder).empty());
}
