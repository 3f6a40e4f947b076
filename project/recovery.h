// recovery.h: the recovery copy of a project with unsaved changes, and
// finding the copies that a window left behind when it did not close
// normally (a crash, a power cut, a killed session).
//
// Each window writes its own file, named after its process (id and start
// time, so that a process id used again later names another process) and
// a window number: texmill-PID-START-N.xml. A file whose process is no
// longer running is an orphan, offered at the next start; a window that
// takes one over renames it to its own name, so that two windows starting
// at once never both take it.

#ifndef TEXMILL_PROJECT_RECOVERY_H
#define TEXMILL_PROJECT_RECOVERY_H

#include "project/colour_list_view.h"
#include "project/edits.h"
#include "project/project_tree.h"
#include "project/settings_file.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

namespace texmill
{

/// $XDG_STATE_HOME/texmill/recovery, or ~/.local/state/texmill/recovery
/// when XDG_STATE_HOME is unset or not an absolute path.
wxString RecoveryFolder();

/// A process as recovery file names record it.
struct ProcessStamp
{
  long pid = 0;
  /// Start time in clock ticks since boot (/proc/PID/stat); 0 when unknown.
  unsigned long long start = 0;
};

ProcessStamp CurrentProcess();
/// Whether that process still runs: the id is in use by a process started
/// at the recorded time that has not exited (a zombie has).
bool IsProcessRunning(const ProcessStamp& process);

/// "texmill-PID-START-N.xml"
wxString RecoveryFileName(const ProcessStamp& process, unsigned window);
/// The process and window a recovery file's name (without folder) records;
/// false for any other name.
bool ParseRecoveryFileName(const wxString& name, ProcessStamp& process, unsigned& window);

/// What a recovery copy holds besides the project itself.
struct RecoveryInfo
{
  /// The settings file the project was loaded from or saved to; empty
  /// for a project never saved.
  wxString settingsFileName;
  /// When the copy was written (the file's time).
  wxDateTime written;
};

/// One window's recovery copy.
class RecoveryFile
{
public:
  /// The file of the window numbered window of this process, in folder.
  RecoveryFile(const wxString& folder, unsigned window);

  const wxString& GetFileName() const { return m_fileName; }

  /// Writes the project (tree, colour list, surface and Seamless) with the
  /// settings file name, through a temporary file renamed into place, so
  /// that the copy is never half-written. Makes the folder (readable by the
  /// user alone) when needed. False when it could not be written.
  bool Write(const ProjectTree& tree, const ColourListView& colours, const SurfaceSettings& surface,
             const wxString& settingsFileName);
  /// Removes the copy, if there is one.
  void Remove();
  /// Keeps this window's copy, which could not be read, beside the others
  /// as "unreadable-YYYYMMDD-HHMMSS.xml" (the time it was written), where no
  /// window offers or takes it. The kept file's path; empty when it could
  /// not be renamed.
  wxString KeepUnreadable(const wxDateTime& written);
  /// Makes an orphaned copy this window's own (renamed to this window's
  /// name). False when it is gone, for example taken by another window.
  bool Claim(const wxString& orphan);

private:
  wxString m_folder;
  wxString m_fileName;
};

/// The recovery files in folder whose process is no longer running, oldest
/// first. Temporary files that such a process left half-written are removed
/// on the way.
std::vector<wxString> FindOrphanedRecoveryFiles(const wxString& folder);

/// Reads a recovery copy: the project into settings (with the Seamless
/// check box's state in settings.seamless) and what else it holds into
/// info. False when it cannot be read as a settings file (settings.problem
/// then says why); info.written is set either way.
bool ReadRecoveryFile(const wxString& fileName, SettingsDescription& settings, RecoveryInfo& info);

} // namespace texmill

#endif
