// Crash recovery with the real program: a window edited, then killed with
// SIGKILL, leaves its copy; the next start offers it; Restore gives the
// edited project back with the settings file it had, Discard removes the
// copy; two windows running at once never take each other's copy. Keys are
// pressed through the display server with xdotool.

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <regex>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

const char* const kOfferTitle = "Restore Unsaved Changes";

std::string Output(const std::string& command)
{
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      out += buffer;
    }
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
    out.pop_back();
  }
  return out;
}

bool Poll(const std::function<bool()>& done, int timeoutMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return done();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class RecoveryProgram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/texmill_recovery_program_XXXXXX";
    base = ::mkdtemp(pattern);
    recovery = base + "/state/texmill/recovery";
  }

  void TearDown() override
  {
    for (pid_t pid : started) {
      Kill(pid);
    }
    std::system(("rm -rf '" + base + "'").c_str());
  }

  /// The program, with its state and configuration in the test's folder.
  pid_t Start(const std::string& project = std::string())
  {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      if (project.empty()) {
        ::execl(TEXMILL_PROGRAM, TEXMILL_PROGRAM, static_cast<char*>(nullptr));
      } else {
        ::execl(TEXMILL_PROGRAM, TEXMILL_PROGRAM, project.c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    started.push_back(pid);
    return pid;
  }

  void Kill(pid_t pid)
  {
    if (::kill(pid, SIGKILL) == 0) {
      ::waitpid(pid, nullptr, 0);
    }
    started.erase(std::remove(started.begin(), started.end(), pid), started.end());
  }

  /// The visible window of the process whose title matches (a regular
  /// expression, case and all), or "". xdotool's own matching also looks at
  /// the window class ("texmill") and ignores case.
  std::string FindWindow(pid_t pid, const std::string& title)
  {
    std::istringstream windows(Output("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name . 2>/dev/null"));
    const std::regex pattern(title);
    std::string window;
    while (std::getline(windows, window)) {
      if (!window.empty() && std::regex_search(Title(window), pattern)) {
        return window;
      }
    }
    return std::string();
  }

  std::string WaitForWindow(pid_t pid, const std::string& title, int timeoutMs = 60000)
  {
    std::string window;
    Poll([&] { return !(window = FindWindow(pid, title)).empty(); }, timeoutMs);
    return window;
  }

  std::string Title(const std::string& window) { return Output("xdotool getwindowname " + window + " 2>/dev/null"); }

  /// Keys go to the window under the pointer when no window manager runs.
  bool Keys(const std::string& window, const std::string& keys)
  {
    return std::system(("xdotool windowraise " + window + " && xdotool mousemove --window " + window +
                        " 20 60 && xdotool windowfocus --sync " + window + " && xdotool key --delay 60 " + keys)
                         .c_str()) == 0;
  }

  bool Type(const std::string& window, const std::string& text)
  {
    return std::system(("xdotool windowraise " + window + " && xdotool mousemove --window " + window +
                        " 20 60 && xdotool windowfocus --sync " + window + " && xdotool type --delay 60 '" + text + "'")
                         .c_str()) == 0;
  }

  std::vector<std::string> RecoveryFiles()
  {
    std::vector<std::string> names;
    if (!wxDir::Exists(recovery)) {
      return names;
    }
    wxDir dir(recovery);
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.xml", wxDIR_FILES); more; more = dir.GetNext(&name)) {
      names.push_back(name.ToStdString());
    }
    return names;
  }

  bool HasFileOf(pid_t pid)
  {
    for (const std::string& name : RecoveryFiles()) {
      if (name.rfind("texmill-" + std::to_string(pid) + "-", 0) == 0) {
        return true;
      }
    }
    return false;
  }

  /// Types a new project label over the root's (selected, the tree focused,
  /// as at start) and waits for the copy: within two seconds.
  void EditRootLabel(pid_t pid, const std::string& window, const std::string& label, bool timed = true)
  {
    ASSERT_TRUE(Type(window, label));
    ASSERT_TRUE(Keys(window, "Return"));
    const auto edited = std::chrono::steady_clock::now();
    ASSERT_TRUE(Poll([&] { return HasFileOf(pid); }, 5000)) << "no recovery copy";
    if (timed) {
      EXPECT_LT(std::chrono::steady_clock::now() - edited, std::chrono::milliseconds(2500));
    }
  }

  std::string base;
  std::string recovery;
  std::vector<pid_t> started;
};

/// The state letter of /proc/PID/stat (R, S, Z, ...); '?' when gone.
char ProcessState(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line) || line.rfind(')') == std::string::npos || line.rfind(')') + 2 >= line.size()) {
    return '?';
  }
  return line[line.rfind(')') + 2];
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

TEST_F(RecoveryProgram, KilledWindowIsOfferedAndRestored)
{
  // A saved project, opened from the command line, then edited.
  const std::string project = base + "/hidden.xml";
  std::ofstream(project) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<TexmillSettings Data=\"Project Saved 64x64\">\n"
                            " <Item Data=\"Modules\"><Item Data=\"Const\"><Item Data=\"Value=0.5\"/></Item></Item>\n"
                            " <ColorItem Color=\"-1.0=rgba(255,255,255,255)\"/>\n"
                            " <ColorItem Color=\"1.0=rgba(0,0,0,255)\"/>\n"
                            "</TexmillSettings>\n";
  const pid_t first = Start(project);
  const std::string window = WaitForWindow(first, "^Texmill");
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(RecoveryFiles().empty());
  EditRootLabel(first, window, "Project Hidden 160x120");
  Kill(first);
  ASSERT_EQ(RecoveryFiles().size(), 1u);

  // The next start offers it; Restore (the default) gives it back, unsaved.
  const pid_t second = Start();
  const std::string offer = WaitForWindow(second, kOfferTitle);
  ASSERT_FALSE(offer.empty()) << "no offer";
  EXPECT_TRUE(FindWindow(second, "^Texmill").empty()) << "the window shows before the offer is answered";
  ASSERT_TRUE(Keys(offer, "Return"));
  // The file it was opened from is still the project's, named in the title.
  const std::string restored = WaitForWindow(second, "^Texmill - Hidden \\(hidden\\.xml\\) \\*$");
  ASSERT_FALSE(restored.empty()) << Title(WaitForWindow(second, "^Texmill"));
  // Taken over as the new window's own copy, which holds the edited project.
  ASSERT_EQ(RecoveryFiles().size(), 1u);
  EXPECT_TRUE(HasFileOf(second));

  EXPECT_NE(ReadFile(recovery + "/" + RecoveryFiles().front()).find("Project Hidden 160x120"), std::string::npos);
  Kill(second);

  // Killed again before a save: the restored project is offered again.
  const pid_t third = Start();
  const std::string again = WaitForWindow(third, kOfferTitle);
  ASSERT_FALSE(again.empty());
  ASSERT_TRUE(Keys(again, "Return"));
  EXPECT_FALSE(WaitForWindow(third, "^Texmill - Hidden \\(hidden\\.xml\\) \\*$").empty());
  // A plain save writes the file it was opened from, with no dialog.
  const std::string thirdWindow = WaitForWindow(third, "^Texmill - Hidden");
  ASSERT_TRUE(Keys(thirdWindow, "ctrl+s"));
  EXPECT_FALSE(WaitForWindow(third, "^Texmill - Hidden \\(hidden\\.xml\\)$").empty());
  EXPECT_NE(ReadFile(project).find("Project Hidden 160x120"), std::string::npos);
}

// A window killed with SIGKILL stays a zombie until its parent collects it:
// it runs no more, and its copy is offered at once.
TEST_F(RecoveryProgram, ZombieWindowIsNotRunning)
{
  const pid_t first = Start();
  const std::string window = WaitForWindow(first, "^Texmill");
  ASSERT_FALSE(window.empty());
  EditRootLabel(first, window, "Project Undead 8x8");
  // Killed and not collected: a zombie while the next window starts.
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  ASSERT_TRUE(Poll([&] { return ProcessState(first) == 'Z'; }, 5000));

  const pid_t second = Start();
  const std::string offer = WaitForWindow(second, kOfferTitle);
  EXPECT_EQ(ProcessState(first), 'Z') << "collected too early for the test to mean anything";
  Kill(first);
  ASSERT_FALSE(offer.empty()) << "the zombie's copy was not offered";
  ASSERT_TRUE(Keys(offer, "Return"));
  EXPECT_FALSE(WaitForWindow(second, "^Texmill - Undead \\*$").empty());
}

// Copies that cannot be read are said so, and kept for the user under a
// name no window takes; the next start offers nothing.
TEST_F(RecoveryProgram, DamagedCopiesAreReportedAndKept)
{
  // A process that has ended and been collected: its copies are orphans.
  const pid_t gone = ::fork();
  if (gone == 0) {
    _exit(0);
  }
  ::waitpid(gone, nullptr, 0);
  const std::string half = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TexmillSettings Data=\"Project Half 8x8\">\n"
                           " <Item Data=\"Modules\"><Item Data=\"Perlin\">";
  const std::vector<std::string> contents = {
    std::string("\x8f\x01\xfe random \x00\x13 bytes", 20), "", half,
    "<TexmillSettings Data=\"Project Default -5x-5\"><Item Data=\"Modules\"/></TexmillSettings>"};
  std::system(("mkdir -p '" + recovery + "'").c_str());
  for (std::size_t i = 0; i < contents.size(); ++i) {
    std::ofstream(recovery + "/texmill-" + std::to_string(gone) + "-0-" + std::to_string(i + 1) + ".xml",
                  std::ios::binary)
      << contents[i];
  }

  const pid_t first = Start();
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string report = WaitForWindow(first, "^Unsaved Changes Not Restored$");
    ASSERT_FALSE(report.empty()) << "report " << i;
    ASSERT_TRUE(Keys(report, "Return"));
    Poll([&] { return FindWindow(first, "^Unsaved Changes Not Restored$") != report; }, 5000);
  }
  // The default project (named once its first picture is rendered).
  EXPECT_FALSE(WaitForWindow(first, "^Texmill( - Default)?$").empty()) << "the default project";
  // Kept, byte for byte, beside the others.
  std::vector<std::string> kept;
  for (const std::string& name : RecoveryFiles()) {
    EXPECT_EQ(name.rfind("unreadable-", 0), 0u) << name;
    kept.push_back(ReadFile(recovery + "/" + name));
  }
  std::vector<std::string> expected = contents;
  std::sort(expected.begin(), expected.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, expected);
  Kill(first);

  // Kept, not offered again.
  const pid_t second = Start();
  ASSERT_FALSE(WaitForWindow(second, "^Texmill( - Default)?$").empty());
  EXPECT_TRUE(FindWindow(second, "^Unsaved Changes Not Restored$").empty());
  EXPECT_TRUE(FindWindow(second, kOfferTitle).empty());
  EXPECT_EQ(RecoveryFiles().size(), contents.size());
}

TEST_F(RecoveryProgram, DiscardRemovesTheCopy)
{
  const pid_t first = Start();
  const std::string window = WaitForWindow(first, "^Texmill");
  ASSERT_FALSE(window.empty());
  EditRootLabel(first, window, "Project Gone 8x8");
  Kill(first);

  const pid_t second = Start();
  const std::string offer = WaitForWindow(second, kOfferTitle);
  ASSERT_FALSE(offer.empty()) << "no offer";
  ASSERT_TRUE(Keys(offer, "alt+d"));
  const std::string fresh = WaitForWindow(second, "^Texmill$");
  EXPECT_FALSE(fresh.empty()) << "the discarded project was opened";
  EXPECT_TRUE(RecoveryFiles().empty());
}

TEST_F(RecoveryProgram, TwoWindowsKeepTheirOwnCopies)
{
  const pid_t left = Start();
  const pid_t right = Start();
  const std::string leftWindow = WaitForWindow(left, "^Texmill");
  const std::string rightWindow = WaitForWindow(right, "^Texmill");
  ASSERT_FALSE(leftWindow.empty());
  ASSERT_FALSE(rightWindow.empty());
  // Side by side: with no window manager both open at the top left.
  std::system(("xdotool windowmove " + rightWindow + " 800 0").c_str());
  // Two windows of the sanitised build starting at once: too slow to time.
  EditRootLabel(left, leftWindow, "Project Left 8x8", false);
  EditRootLabel(right, rightWindow, "Project Right 8x8", false);
  EXPECT_EQ(RecoveryFiles().size(), 2u);

  // A third window while both run: their copies are not offered.
  const pid_t third = Start();
  ASSERT_FALSE(WaitForWindow(third, "^Texmill").empty());
  EXPECT_TRUE(FindWindow(third, kOfferTitle).empty());
  Kill(third);

  // One of them killed: only its copy is offered; the other keeps its own.
  Kill(left);
  const pid_t next = Start();
  const std::string offer = WaitForWindow(next, kOfferTitle);
  ASSERT_FALSE(offer.empty());
  ASSERT_TRUE(Keys(offer, "Return"));
  EXPECT_FALSE(WaitForWindow(next, "^Texmill - Left \\*$").empty());
  EXPECT_TRUE(HasFileOf(right));
  EXPECT_TRUE(HasFileOf(next));
  EXPECT_EQ(RecoveryFiles().size(), 2u);
}
