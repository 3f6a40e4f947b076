#include "project/file_replace.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texmill
{

namespace
{

// Removes the temporary file unless it was renamed into place.
class TemporaryFile
{
public:
  explicit TemporaryFile(std::string name) : m_name(std::move(name)) {}
  ~TemporaryFile()
  {
    if (!m_name.empty()) {
      ::unlink(m_name.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Name() const { return m_name; }
  void Release() { m_name.clear(); }

private:
  std::string m_name;
};

mode_t NewFileMode()
{
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// An open descriptor, closed when it goes.
class Descriptor
{
public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor()
  {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_fd; }

private:
  int m_fd;
};

// The folder's entries reach the disk: a rename into it survives a power
// cut. A folder that cannot be opened or synced (some file systems refuse)
// is no failure of the write.
void SyncFolder(const std::string& folder)
{
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) {
    ::fsync(dir.Get());
  }
}

// The file's bytes reach the disk before it takes the final name, so that
// a power cut never leaves an empty or partial file under that name.
bool SyncFile(const std::string& name)
{
  const Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  return file.Get() >= 0 && ::fsync(file.Get()) == 0;
}

std::string FolderOf(const wxFileName& target)
{
  const wxString folder = target.GetPath();
  return folder.empty() ? std::string(".") : std::string(folder.fn_str().data());
}

#ifdef O_TMPFILE
// Writes into an unnamed file of the folder, which only takes a name once
// it is whole: a process killed while writing leaves nothing behind. The
// writers reach the file through /proc's link to its descriptor. False in
// supported when the system or the file system has no unnamed files, so
// that the caller writes a named temporary file instead.
bool ReplaceThroughUnnamedFile(const std::string& folder, const std::string& hiddenName, const std::string& finalName,
                               mode_t mode, const std::function<bool(const wxString& temporaryName)>& write,
                               bool& supported)
{
  supported = false;
  const Descriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (fd.Get() < 0) {
    return false;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd.Get());
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    return false;
  }
  supported = true;
  if (::fchmod(fd.Get(), mode) != 0) {
    return false;
  }
  if (!write(wxString(path.c_str(), *wxConvFileName)) || ::fsync(fd.Get()) != 0) {
    return false;
  }
  // A link cannot replace a name: the file takes a hidden name of its own
  // for the moment of the rename.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06x", static_cast<unsigned>(std::rand()) & 0xFFFFFFu);
    const std::string linked = hiddenName + suffix;
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) {
        continue;
      }
      return false;
    }
    TemporaryFile temporary(linked);
    if (std::rename(linked.c_str(), finalName.c_str()) != 0) {
      return false;
    }
    temporary.Release();
    SyncFolder(folder);
    return true;
  }
  return false;
}
#endif

} // namespace

bool ReplaceFile(const wxString& requestedName, const std::function<bool(const wxString& temporaryName)>& write)
{
  if (requestedName.empty()) {
    return false;
  }
  // A link is followed: the file it names is replaced, the link stays.
  wxString fileName = requestedName;
  {
    const std::string bytes(requestedName.fn_str().data());
    if (char* resolved = ::realpath(bytes.c_str(), nullptr)) {
      fileName = wxString(resolved, *wxConvFileName);
      std::free(resolved);
    }
    // A device or a pipe cannot be replaced, only written to.
    struct stat existing;
    if (::stat(bytes.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
      return write(requestedName);
    }
  }
  const wxFileName target(fileName);
  if (target.GetFullName().empty()) {
    return false;
  }
  const std::string folder = FolderOf(target);
  // Hidden, in the target's folder so that the rename stays on one file
  // system.
  const std::string hiddenName = folder + "/." + std::string(target.GetFullName().fn_str().data());
  const std::string finalName(fileName.fn_str().data());
  struct stat existing;
  const mode_t mode = ::stat(finalName.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();

#ifdef O_TMPFILE
  bool supported = false;
  const bool replaced = ReplaceThroughUnnamedFile(folder, hiddenName, finalName, mode, write, supported);
  if (supported) {
    return replaced;
  }
#endif

  // A named temporary file; mkstemp makes the name unique among parallel
  // writers.
  const std::string pattern = hiddenName + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    return false;
  }
  TemporaryFile temporary(name.data());
  const bool modeSet = ::fchmod(fd, mode) == 0;
  ::close(fd);
  if (!modeSet) {
    return false;
  }

  if (!write(wxString(temporary.Name().c_str(), *wxConvFileName))) {
    return false;
  }
  if (!SyncFile(temporary.Name()) || std::rename(temporary.Name().c_str(), finalName.c_str()) != 0) {
    return false;
  }
  temporary.Release();
  SyncFolder(folder);
  return true;
}

bool CanCreateFile(const wxString& fileName)
{
  std::string name(fileName.fn_str());
  if (name.empty()) {
    return false;
  }
  struct stat info;
  if (::stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      return ::access(name.c_str(), W_OK) == 0;
    }
    // The file a link names is replaced, in its own folder.
    if (char* real = ::realpath(name.c_str(), nullptr)) {
      name = real;
      std::free(real);
    }
  }
  const std::string::size_type slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

wxString WithDefaultExtension(const wxString& fileName, const wxString& extension)
{
  const int slash = fileName.Find('/', true);
  const wxString name = slash == wxNOT_FOUND ? fileName : fileName.Mid(static_cast<std::size_t>(slash) + 1);
  const int dot = name.Find('.', true);
  if (name.empty() || (dot != wxNOT_FOUND && dot > 0)) {
    return fileName;
  }
  return fileName + "." + extension;
}

} // namespace texmill
