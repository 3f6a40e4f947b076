#include "project/recovery.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace texmill
{

namespace
{

const char* const kPrefix = "texmill-";
const char* const kSuffix = ".xml";
/// A copy that could not be read, kept for the user under a name that no
/// window takes over.
const char* const kUnreadablePrefix = "unreadable-";
/// Root attributes of a recovery copy.
const char* const kSettingsFileAttribute = "RecoveredFile";
const char* const kSeamlessAttribute = "Seamless";

struct ProcessStat
{
  char state = '?';             ///< field 3: R, S, D, Z (zombie), X (dead), ...
  unsigned long long start = 0; ///< field 22, the start time; 0 when unknown
};

// Fields 3 and 22 of /proc/PID/stat; false when it cannot be read.
bool ReadProcessStat(long pid, ProcessStat& stat)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) {
    return false;
  }
  // The command name (field 2) is in parentheses and may hold anything.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) {
    return false;
  }
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  if (!(fields >> field) || field.empty()) {
    return false;
  }
  stat.state = field[0];
  // Fields 4 to 21, then the start time.
  for (int i = 4; i <= 21; ++i) {
    if (!(fields >> field)) {
      return true;
    }
  }
  if (!(fields >> stat.start)) {
    stat.start = 0;
  }
  return true;
}

unsigned long long ProcessStartTime(long pid)
{
  ProcessStat stat;
  return ReadProcessStat(pid, stat) ? stat.start : 0;
}

bool ParseNumber(const wxString& text, unsigned long long& value)
{
  if (text.empty() || text.length() > 20 || !text.IsNumber() || text[0] == '-' || text[0] == '+') {
    return false;
  }
  return text.ToULongLong(&value);
}

} // namespace

wxString RecoveryFolder()
{
  wxString base;
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') {
    base = wxString(state, *wxConvFileName);
  } else {
    const char* home = std::getenv("HOME");
    base = wxString(home != nullptr ? home : "", *wxConvFileName) + "/.local/state";
  }
  return base + "/texmill/recovery";
}

ProcessStamp CurrentProcess()
{
  ProcessStamp process;
  process.pid = static_cast<long>(::getpid());
  process.start = ProcessStartTime(process.pid);
  return process;
}

bool IsProcessRunning(const ProcessStamp& process)
{
  if (process.pid <= 0) {
    return false;
  }
  if (::kill(static_cast<pid_t>(process.pid), 0) != 0 && errno != EPERM) {
    return false;
  }
  ProcessStat stat;
  if (!ReadProcessStat(process.pid, stat)) {
    // Unknown: counted as running, so that no live window's copy is taken.
    return true;
  }
  // A process that has exited but whose parent has not yet collected it (a
  // zombie) runs no more: its copy is an orphan at once.
  if (stat.state == 'Z' || stat.state == 'X' || stat.state == 'x') {
    return false;
  }
  // The id is in use; by the same process only if it started at that time.
  return stat.start == 0 || process.start == 0 || stat.start == process.start;
}

wxString RecoveryFileName(const ProcessStamp& process, unsigned window)
{
  return wxString::Format("%s%ld-%llu-%u%s", kPrefix, process.pid, process.start, window, kSuffix);
}

bool ParseRecoveryFileName(const wxString& name, ProcessStamp& process, unsigned& window)
{
  wxString rest;
  if (!name.StartsWith(kPrefix, &rest) || !rest.EndsWith(kSuffix, &rest)) {
    return false;
  }
  const wxArrayString parts = wxSplit(rest, '-', '\0');
  unsigned long long pid = 0;
  unsigned long long start = 0;
  unsigned long long number = 0;
  if (parts.size() != 3 || !ParseNumber(parts[0], pid) || !ParseNumber(parts[1], start) ||
      !ParseNumber(parts[2], number) || pid == 0 || pid > 0x7fffffffULL || number > 0xffffffffULL) {
    return false;
  }
  process.pid = static_cast<long>(pid);
  process.start = start;
  window = static_cast<unsigned>(number);
  return true;
}

RecoveryFile::RecoveryFile(const wxString& folder, unsigned window)
  : m_folder(folder), m_fileName(folder + "/" + RecoveryFileName(CurrentProcess(), window))
{
}

bool RecoveryFile::Write(const ProjectTree& tree, const ColourListView& colours, const SurfaceSettings& surface,
                         const wxString& settingsFileName)
{
  if (!wxFileName::DirExists(m_folder)) {
    wxLogNull quiet;
    // Unsaved work is the user's alone.
    if (!wxFileName::Mkdir(m_folder, 0700, wxPATH_MKDIR_FULL)) {
      return false;
    }
  }
  const SettingsAttributes attributes{{kSettingsFileAttribute, settingsFileName},
                                      {kSeamlessAttribute, surface.IsSeamless() ? "true" : "false"}};
  return SaveSettingsFile(m_fileName, tree, colours, surface.GetSurface(), attributes);
}

void RecoveryFile::Remove()
{
  ::unlink(m_fileName.fn_str());
}

wxString RecoveryFile::KeepUnreadable(const wxDateTime& written)
{
  const wxDateTime when = written.IsValid() ? written : wxDateTime::Now();
  const wxString stem = m_folder + "/" + kUnreadablePrefix + when.Format("%Y%m%d-%H%M%S");
  for (int n = 1; n < 1000; ++n) {
    const wxString kept = n == 1 ? stem + kSuffix : wxString::Format("%s-%d%s", stem, n, kSuffix);
    // link() never replaces a file that is there, as rename() would.
    if (::link(m_fileName.fn_str(), kept.fn_str()) == 0) {
      ::unlink(m_fileName.fn_str());
      return kept;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return wxString();
}

bool RecoveryFile::Claim(const wxString& orphan)
{
  // rename is atomic: of two windows taking the same file, one finds it gone.
  return std::rename(orphan.fn_str(), m_fileName.fn_str()) == 0;
}

std::vector<wxString> FindOrphanedRecoveryFiles(const wxString& folder)
{
  std::vector<std::pair<time_t, wxString>> found;
  wxLogNull quiet;
  if (!wxDir::Exists(folder)) {
    return {};
  }
  wxDir dir(folder);
  if (!dir.IsOpened()) {
    return {};
  }
  wxString name;
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name)) {
    // A temporary file of a write that never finished:
    // ".texmill-PID-START-N.xml.XXXXXX".
    const bool temporary = name.StartsWith(".");
    wxString own = temporary ? name.Mid(1).BeforeLast('.') : name;
    ProcessStamp process;
    unsigned window = 0;
    if (!ParseRecoveryFileName(own, process, window) || IsProcessRunning(process)) {
      continue;
    }
    const wxString path = folder + "/" + name;
    if (temporary) {
      ::unlink(path.fn_str());
      continue;
    }
    struct stat info;
    if (::stat(path.fn_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    found.emplace_back(info.st_mtime, path);
  }
  std::sort(found.begin(), found.end());
  std::vector<wxString> files;
  for (auto& file : found) {
    files.push_back(std::move(file.second));
  }
  return files;
}

bool ReadRecoveryFile(const wxString& fileName, SettingsDescription& settings, RecoveryInfo& info)
{
  info = RecoveryInfo();
  // Known also for a copy that cannot be read, which is named by its time.
  struct stat status;
  if (::stat(fileName.fn_str(), &status) == 0) {
    info.written = wxDateTime(status.st_mtime);
  }
  if (!ReadSettingsFile(fileName, settings)) {
    return false;
  }
  for (const auto& attribute : settings.attributes) {
    if (attribute.first == kSettingsFileAttribute) {
      info.settingsFileName = attribute.second;
    } else if (attribute.first == kSeamlessAttribute) {
      settings.seamless = attribute.second == "true" ? SeamlessSetting::Checked : SeamlessSetting::Unchecked;
    }
  }
  return true;
}

} // namespace texmill
