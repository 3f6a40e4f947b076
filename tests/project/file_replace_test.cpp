#include "project/file_replace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using texmill::ReplaceFile;

namespace
{

class ReplaceFileTest : public ::testing::Test
{
public:
  ReplaceFileTest()
  {
    char pattern[] = "/tmp/texmill_replace_XXXXXX";
    folder = ::mkdtemp(pattern);
    target = folder + "/file.txt";
  }
  ~ReplaceFileTest() override { std::system(("rm -rf '" + folder + "'").c_str()); }

  static std::string Read(const std::string& path)
  {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  static void Write(const wxString& path, const char* text) { std::ofstream(path.fn_str().data()) << text; }

  int FileCount()
  {
    int count = 0;
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* entry = ::readdir(dir)) {
      count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    }
    ::closedir(dir);
    return count;
  }

  std::string folder;
  std::string target;
};

TEST_F(ReplaceFileTest, ASuccessfulWriteReplacesTheFileAndKeepsItsPermissions)
{
  Write(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  wxString used;
  EXPECT_TRUE(ReplaceFile(target, [&](const wxString& temporary) {
    used = temporary;
    EXPECT_EQ(Read(target), "old"); // untouched while the new one is written
    Write(temporary, "new");
    return true;
  }));
  EXPECT_EQ(Read(target), "new");
  EXPECT_NE(used, wxString(target));
  // An unnamed file of the folder where the system has them, a hidden one
  // beside the target otherwise.
  EXPECT_TRUE(used.StartsWith("/proc/self/fd/") || used.StartsWith(wxString(folder + "/.file.txt.")));
  struct stat s;
  ASSERT_EQ(::stat(target.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0640u);
  EXPECT_EQ(FileCount(), 1);
}

// While the new file is written it has no name in the folder, so that a
// process killed then leaves nothing behind; it takes the final name whole.
TEST_F(ReplaceFileTest, TheFileBeingWrittenHasNoNameUntilItIsWhole)
{
  int countWhileWriting = -1;
  wxString used;
  EXPECT_TRUE(ReplaceFile(target, [&](const wxString& temporary) {
    used = temporary;
    Write(temporary, "new");
    countWhileWriting = FileCount();
    return true;
  }));
#ifdef __linux__
  EXPECT_TRUE(used.StartsWith("/proc/self/fd/")) << used;
  EXPECT_EQ(countWhileWriting, 0);
#endif
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ReplaceFileTest, AFailedOrThrowingWriteLeavesTheOldFileAndNoTemporaryFile)
{
  Write(target, "old");
  EXPECT_FALSE(ReplaceFile(target, [](const wxString& temporary) {
    Write(temporary, "half");
    return false;
  }));
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(FileCount(), 1);

  EXPECT_THROW(ReplaceFile(target,
                           [](const wxString& temporary) -> bool {
                             Write(temporary, "half");
                             throw std::runtime_error("disk gone");
                           }),
               std::runtime_error);
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(FileCount(), 1);
}

TEST_F(ReplaceFileTest, ALinkStaysALinkAndTheFileItNamesIsReplaced)
{
  const std::string real = folder + "/real.txt";
  Write(real, "old");
  ASSERT_EQ(::symlink("real.txt", target.c_str()), 0);
  EXPECT_TRUE(ReplaceFile(target, [](const wxString& temporary) {
    Write(temporary, "new");
    return true;
  }));
  struct stat s;
  ASSERT_EQ(::lstat(target.c_str(), &s), 0);
  EXPECT_TRUE(S_ISLNK(s.st_mode));
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(FileCount(), 2);
}

TEST_F(ReplaceFileTest, NoFolderOrAFolderInTheWayIsAFailure)
{
  bool called = false;
  EXPECT_FALSE(ReplaceFile(folder + "/missing/file.txt", [&](const wxString&) { return called = true; }));
  EXPECT_FALSE(called);

  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  EXPECT_FALSE(ReplaceFile(target, [](const wxString& temporary) {
    Write(temporary, "new");
    return true;
  }));
  struct stat s;
  ASSERT_EQ(::stat(target.c_str(), &s), 0);
  EXPECT_TRUE(S_ISDIR(s.st_mode));
  EXPECT_EQ(FileCount(), 1);
}

TEST(WithDefaultExtension, OnlyANameWithoutExtensionGainsOne)
{
  struct Case
  {
    const char* typed;
    const char* extension;
    const char* written;
  };
  const Case cases[] = {
    {"islands", "xml", "islands.xml"},
    {"/home/u/hm16", "png", "/home/u/hm16.png"},
    {"/home/u/terrain.ter", "ter", "/home/u/terrain.ter"},
    // Any extension stays: the user chose it.
    {"/home/u/map.dat", "r16", "/home/u/map.dat"},
    {"/home/u/map.TIF", "tif", "/home/u/map.TIF"},
    // A dot in a folder's name is not the file's extension.
    {"/home/u/v1.2/heights", "raw", "/home/u/v1.2/heights.raw"},
    // A leading dot starts a hidden file's name.
    {"/home/u/.terrain", "ter", "/home/u/.terrain.ter"},
    {"/home/u/", "xml", "/home/u/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texmill::WithDefaultExtension(c.typed, c.extension), c.written) << c.typed;
  }
}

} // namespace
