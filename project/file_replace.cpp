#include "project/file_replace.h"

#include <wx/filename.h>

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
  // Hidden, in the target's folder so that the rename stays on one file
  // system; mkstemp makes the name unique among parallel writers.
  wxString folder = target.GetPath();
  if (folder.empty()) {
    folder = ".";
  }
  const std::string pattern =
    std::string(folder.fn_str().data()) + "/." + std::string(target.GetFullName().fn_str().data()) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    return false;
  }
  TemporaryFile temporary(name.data());

  const std::string finalName(fileName.fn_str().data());
  struct stat existing;
  const mode_t mode = ::stat(finalName.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
  const bool modeSet = ::fchmod(fd, mode) == 0;
  ::close(fd);
  if (!modeSet) {
    return false;
  }

  if (!write(wxString(temporary.Name().c_str(), *wxConvFileName))) {
    return false;
  }
  if (std::rename(temporary.Name().c_str(), finalName.c_str()) != 0) {
    return false;
  }
  temporary.Release();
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
