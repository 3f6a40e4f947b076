// project_document.h: the project a window edits, as a document: its parts
// (tree, colour list, surface and Seamless), their history, the unsaved
// mark, the file it belongs to, the recovery copy kept while changes are
// unsaved, and the recent files.
//
// No widget here: the window shows what the document says (title, menus,
// questions and messages) and tells it what the user chose; the document
// runs as it is without a display.

#ifndef TEXMILL_APP_PROJECT_DOCUMENT_H
#define TEXMILL_APP_PROJECT_DOCUMENT_H

#include "app/project_history.h"
#include "project/edits.h"
#include "project/recovery.h"
#include "project/settings_file.h"
#include "render/picture_type.h"

#include <wx/filehistory.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace texmill
{

/// What a document tells the window that shows it.
class DocumentListener
{
public:
  virtual ~DocumentListener() {}
  /// A step was made, undone or redone.
  virtual void ProjectStepped() = 0;
  /// The file or the unsaved mark changed: the title follows.
  virtual void DocumentStateChanged() = 0;
  /// The recovery copy is due a moment after the first unsaved change
  /// (true), or not wanted any more (false).
  virtual void RecoveryCopyDue(bool due) = 0;
  /// The recent files changed.
  virtual void RecentFilesChanged() = 0;
};

/// The files the project and its picture were last saved to.
struct SavedFiles
{
  wxString settings; ///< the project's file
  wxString image;
  int imageType = static_cast<int>(PictureType::Bmp); ///< a PictureType
  /// The folder of the file last chosen in a file dialog.
  wxString folder;
};

/// An orphaned recovery copy taken over by this document.
struct RecoveryOffer
{
  SettingsDescription settings;
  RecoveryInfo info;
  /// It reads as a project: offered under name (its file, else its label's
  /// name). Otherwise problem says why not, and the copy is kept as kept
  /// (or as the document's own copy when kept is empty).
  bool readable = false;
  wxString name;
  wxString problem;
  wxString kept;
};

class ProjectDocument
{
public:
  /// At most this many recent files are listed.
  static const int kRecentFilesMax = 6;

  /// parts: the model the steps change; it outlives the document. The
  /// recovery copy is the window-th of this process in recoveryFolder.
  ProjectDocument(ProjectParts parts, DocumentListener& listener, const wxString& recoveryFolder, unsigned window);
  /// A document that goes with changes unsaved keeps its recovery copy (a
  /// window destroyed without its close); otherwise the copy goes.
  ~ProjectDocument();

  ProjectDocument(const ProjectDocument&) = delete;
  ProjectDocument& operator=(const ProjectDocument&) = delete;

  // --- The model ---------------------------------------------------------------
  ProjectParts& GetParts() { return m_parts; }
  /// The project's name as its label now reads; unreadable when it does not.
  wxString CurrentName(const wxString& unreadable) const;
  /// The name a file dialog suggests, without extension: the project's
  /// name (as CurrentName) as the file system takes it.
  wxString SuggestedFileName(const wxString& unreadable) const;

  // --- History -------------------------------------------------------------------
  /// Every change to the project is a step here; Undo and Redo go back and
  /// forth.
  ProjectHistory& GetHistory() { return m_history; }
  /// Keeps a step, applying it first when apply is set (otherwise it has
  /// been made already).
  void RecordStep(std::unique_ptr<ProjectEdit> edit, bool apply);
  void Undo() { m_history.Undo(); }
  void Redo() { m_history.Redo(); }

  // --- Unsaved changes -----------------------------------------------------------
  /// The project changed since it was started, loaded or saved.
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified);
  /// An example opened from the menu and not saved since.
  bool IsExample() const { return m_example; }
  /// Unsaved changes that leaving the project would lose: an example as it
  /// came has none, it opens again.
  bool HasChangesToKeep() const;
  /// The window's title for base: "Texmill - Wood (B.xml) *" names the
  /// project's file and marks its unsaved changes.
  wxString TitleFor(const wxString& base) const;

  // --- File ------------------------------------------------------------------------
  /// The project's file: the one it was opened from or last saved to;
  /// empty for a new project or an example.
  const wxString& GetFile() const { return m_files.settings; }
  /// Makes the file (absolute) the project's; a file makes an example the
  /// user's.
  void SetFile(const wxString& fileName);
  SavedFiles& GetSavedFiles() { return m_files; }
  const SavedFiles& GetSavedFiles() const { return m_files; }
  /// The folder a file dialog opens in: the one chosen last, else the
  /// project file's, else the one chosen last before this start (kept in the
  /// user's configuration) while it exists.
  wxString DialogFolder() const;
  /// Remembers the folder of a file chosen in a dialog, also for the next
  /// start; an empty path (a cancelled dialog) changes nothing.
  void KeepDialogFolder(const wxString& path);

  /// The default project, a new history, no file.
  void StartNew(bool decimalComma);
  /// Reads the file into the project. acceptLabel reads the project label
  /// (false refuses the file). An example comes in unsaved and without a
  /// file, any other file as saved there. A refused file changes nothing
  /// of the document; problem says why it was refused.
  LoadSettingsResult Load(const wxString& fileName, bool example,
                          const std::function<bool(const wxString&)>& acceptLabel, wxString* problem = nullptr);
  /// Writes the project to the file; written, it is the project's file,
  /// saved, and first among the recent files. False when it was not written.
  bool Save(const wxString& fileName);

  // --- Recovery copy -----------------------------------------------------------------
  RecoveryFile& GetRecoveryFile() { return *m_recovery; }
  /// How writing the recovery copy went, where that differs from the last time.
  enum class RecoveryChange
  {
    Same,
    Failing,    ///< it could be written before, or had not been tried
    WorkingAgain
  };
  /// Writes the copy now while there are unsaved changes, and removes it
  /// otherwise.
  RecoveryChange UpdateRecoveryFile();
  bool IsRecoveryFailing() const { return m_recoveryFailing; }
  /// Removes the copy and cancels the one due: nothing is left to recover.
  void DropRecoveryFile();
  /// The copies windows left behind when they did not close, newest first.
  std::vector<wxString> OrphanedRecoveryFiles() const;
  /// Takes an orphaned copy over as this document's own and reads it; an
  /// unreadable one is kept aside, where no window offers it again. Empty
  /// when another window took it first.
  std::optional<RecoveryOffer> TakeRecoveryFile(const wxString& orphan);
  /// Restores a copy taken over as an unsaved project with the file it had
  /// (its label has been read already).
  void Restore(const SettingsDescription& settings, const RecoveryInfo& info);

  // --- Recent files -------------------------------------------------------------------
  const wxFileHistory& GetRecentFiles() const { return m_recentFiles; }
  /// Puts the file (absolute) first, and keeps the list in the user's
  /// configuration, if there is one.
  void AddRecentFile(const wxString& fileName);
  void RemoveRecentFile(std::size_t index);
  /// The list as the user's configuration keeps it.
  void LoadRecentFiles();

private:
  void Stepped();
  void SaveRecentFiles();

  ProjectParts m_parts;
  DocumentListener& m_listener;
  ProjectHistory m_history;
  wxString m_recoveryFolder;
  std::unique_ptr<RecoveryFile> m_recovery;
  SavedFiles m_files;
  bool m_modified = false;
  bool m_example = false;
  /// The last recovery copy could not be written.
  bool m_recoveryFailing = false;
  wxFileHistory m_recentFiles;
};

} // namespace texmill

#endif
