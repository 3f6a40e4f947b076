#include "app/project_document.h"

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "render/colour_list.h"
#include "render/value_readers.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdio>
#include <utility>

namespace texmill
{

namespace
{

const char* const kRecentFilesGroup = "/RecentFiles";
// Where the user's configuration keeps the folder used last.
const char* const kLastFolderKey = "/Files/LastFolder";

wxString AbsolutePath(const wxString& fileName)
{
  wxFileName file(fileName);
  file.MakeAbsolute();
  return file.GetFullPath();
}

// Seamless and surface as a file or a copy gave them.
void ApplySurface(SurfaceSettings& settings, SeamlessSetting seamless, const std::optional<RenderSurface>& surface)
{
  if (seamless != SeamlessSetting::Unchanged) {
    settings.SetSeamless(seamless == SeamlessSetting::Checked);
  }
  if (surface) {
    settings.SetSurface(*surface);
  }
}

} // namespace

ProjectDocument::ProjectDocument(ProjectParts parts, DocumentListener& listener, const wxString& recoveryFolder,
                                 unsigned window)
  : m_parts(parts), m_listener(listener), m_history(parts, [this] { Stepped(); }), m_recoveryFolder(recoveryFolder),
    m_recovery(new RecoveryFile(recoveryFolder, window)), m_recentFiles(kRecentFilesMax)
{
}

ProjectDocument::~ProjectDocument()
{
  // A normal end has saved or discarded every change on the way (the save
  // question); one with changes unsaved keeps its copy.
  if (!m_modified) {
    m_recovery->Remove();
  }
}

wxString ProjectDocument::CurrentName(const wxString& unreadable) const
{
  // Read without a line in the status bar: the label may be half-typed.
  MemoryStatus quiet;
  const ProjectTree& tree = m_parts.tree;
  const TreeItem root = tree.GetRoot();
  const std::optional<ProjectLabel> label =
    root.IsOk() ? ValueReaders(quiet).ParseProjectLabel(tree.GetLabel(root)) : std::nullopt;
  return label ? label->name : unreadable;
}

wxString ProjectDocument::SuggestedFileName(const wxString& unreadable) const
{
  // No folder separators, and a name that is one.
  wxString name = CurrentName(unreadable);
  name.Replace("/", "_");
  name.Trim(true).Trim(false);
  return name.empty() || name == "." || name == ".." ? wxString("Project") : name;
}

// ---------------------------------------------------------------------------
// History and the unsaved mark

void ProjectDocument::RecordStep(std::unique_ptr<ProjectEdit> edit, bool apply)
{
  if (apply) {
    m_history.Make(std::move(edit));
  } else {
    m_history.Made(std::move(edit));
  }
}

void ProjectDocument::Stepped()
{
  // A step during a render waits for the next one, as any edit does.
  m_listener.ProjectStepped();
  SetModified(m_history.IsDirty());
}

void ProjectDocument::SetModified(bool modified)
{
  m_modified = modified;
  m_listener.DocumentStateChanged();
  if (!modified) {
    // Saved, loaded, or back where it was saved: no copy is wanted.
    m_history.MarkSaved();
    m_listener.RecoveryCopyDue(false);
    m_recovery->Remove();
  } else {
    // Within a moment of the first change since the last copy; the changes
    // that follow ride along.
    m_listener.RecoveryCopyDue(true);
  }
}

bool ProjectDocument::HasChangesToKeep() const
{
  return m_modified && !(m_example && m_history.IsAtStart());
}

wxString ProjectDocument::TitleFor(const wxString& base) const
{
  wxString shown = base;
  if (!m_files.settings.empty()) {
    shown << " (" << wxFileName(m_files.settings).GetFullName() << ")";
  }
  if (m_modified) {
    shown << " *";
  }
  return shown;
}

// ---------------------------------------------------------------------------
// File

void ProjectDocument::SetFile(const wxString& fileName)
{
  wxString path = fileName;
  if (!path.empty()) {
    path = AbsolutePath(path);
    m_example = false;
  }
  m_files.settings = path;
  m_listener.DocumentStateChanged();
}

wxString ProjectDocument::DialogFolder() const
{
  if (!m_files.folder.empty()) {
    return m_files.folder;
  }
  if (!m_files.settings.empty()) {
    return wxFileName(m_files.settings).GetPath();
  }
  wxString folder;
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    config->Read(kLastFolderKey, &folder);
  }
  return wxFileName::DirExists(folder) ? folder : wxString();
}

void ProjectDocument::KeepDialogFolder(const wxString& path)
{
  if (path.empty()) {
    return;
  }
  const wxString folder = wxFileName(path).GetPath();
  m_files.folder = folder;
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    // A configuration that cannot be written keeps nothing.
    wxLogNull quiet;
    config->Write(kLastFolderKey, folder);
    config->Flush();
  }
}

void ProjectDocument::StartNew(bool decimalComma)
{
  ProjectTree& tree = m_parts.tree;
  tree.DeleteAllItems();
  FillDefaultProject(tree, decimalComma);
  ExpandRootAndSections(tree);
  ResetColourList(m_parts.colours, decimalComma);
  m_parts.surface.SetSurface(RenderSurface::Plane);
  m_parts.surface.SetSeamless(false);
  // The folder used last stays for the next dialog.
  m_files.settings.clear();
  m_files.image.clear();
  m_example = false;
  m_history.Restart(true);
  SetModified(false);
}

LoadSettingsResult ProjectDocument::Load(const wxString& fileName, bool example,
                                         const std::function<bool(const wxString&)>& acceptLabel, wxString* problem)
{
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  std::optional<RenderSurface> surface;
  const LoadSettingsResult result =
    LoadSettingsFile(fileName, acceptLabel, m_parts.tree, m_parts.colours, seamless, &surface, nullptr, problem);
  if (result != LoadSettingsResult::Loaded) {
    return result;
  }
  // The project it replaces is gone: so is that project's recovery copy. A
  // new one follows the new project's changes.
  DropRecoveryFile();
  ApplySurface(m_parts.surface, seamless, surface);
  if (example) {
    // Not the user's file: a save asks for a name, and the example's
    // changes, once made, are kept like any others.
    SetFile(wxString());
    m_files.image.clear();
    m_example = true;
    m_history.Restart(false);
    SetModified(true);
  } else {
    // A new project, a new history, standing where it was saved: the file
    // opened is the project's, where a plain save writes.
    SetFile(fileName);
    m_history.Restart(true);
    SetModified(false);
  }
  return result;
}

bool ProjectDocument::Save(const wxString& fileName)
{
  if (!SaveSettingsFile(fileName, m_parts.tree, m_parts.colours, m_parts.surface.GetSurface())) {
    return false;
  }
  // Saved there: from now on the project's file.
  SetFile(fileName);
  SetModified(false);
  AddRecentFile(fileName);
  return true;
}

// ---------------------------------------------------------------------------
// Recovery copy

ProjectDocument::RecoveryChange ProjectDocument::UpdateRecoveryFile()
{
  if (!m_modified) {
    m_recovery->Remove();
    return RecoveryChange::Same;
  }
  // A copy that cannot be written leaves the project as it is; the next
  // change tries again. Only a change in how it goes is news.
  const bool written = m_recovery->Write(m_parts.tree, m_parts.colours, m_parts.surface, m_files.settings);
  if (written == !m_recoveryFailing) {
    return RecoveryChange::Same;
  }
  m_recoveryFailing = !written;
  return written ? RecoveryChange::WorkingAgain : RecoveryChange::Failing;
}

void ProjectDocument::DropRecoveryFile()
{
  m_listener.RecoveryCopyDue(false);
  m_recovery->Remove();
}

std::vector<wxString> ProjectDocument::OrphanedRecoveryFiles() const
{
  std::vector<wxString> orphans = FindOrphanedRecoveryFiles(m_recoveryFolder);
  return std::vector<wxString>(orphans.rbegin(), orphans.rend());
}

std::optional<RecoveryOffer> ProjectDocument::TakeRecoveryFile(const wxString& orphan)
{
  // Taken over first, so that no other window starting now offers it too.
  if (!m_recovery->Claim(orphan)) {
    return std::nullopt;
  }
  RecoveryOffer offer;
  const bool read = ReadRecoveryFile(m_recovery->GetFileName(), offer.settings, offer.info);
  MemoryStatus quiet;
  const std::optional<ProjectLabel> label =
    read ? ValueReaders(quiet).ParseProjectLabel(offer.settings.projectLabel) : std::nullopt;
  if (label) {
    offer.readable = true;
    offer.name = offer.info.settingsFileName.empty() ? label->name : offer.info.settingsFileName;
    return offer;
  }
  // Never dropped unseen: kept, renamed, for the user to open.
  offer.problem = read ? ProjectLabelProblem(offer.settings) : offer.settings.problem;
  offer.kept = m_recovery->KeepUnreadable(offer.info.written);
  if (offer.kept.empty() && std::rename(m_recovery->GetFileName().fn_str(), orphan.fn_str()) == 0) {
    // Back under its old name: offered, and reported, again next time.
    offer.kept = orphan;
  }
  return offer;
}

void ProjectDocument::Restore(const SettingsDescription& settings, const RecoveryInfo& info)
{
  ApplySettings(settings, m_parts.tree, m_parts.colours);
  ApplySurface(m_parts.surface, settings.seamless, settings.surface);
  // The file it was opened from or saved to stays the project's.
  SetFile(info.settingsFileName);
  m_example = false;
  // Unsaved: nothing in the new history is the saved state.
  m_history.Restart(false);
  SetModified(true);
}

// ---------------------------------------------------------------------------
// Recent files

void ProjectDocument::AddRecentFile(const wxString& fileName)
{
  m_recentFiles.AddFileToHistory(AbsolutePath(fileName));
  m_listener.RecentFilesChanged();
  SaveRecentFiles();
}

void ProjectDocument::RemoveRecentFile(std::size_t index)
{
  if (index >= m_recentFiles.GetCount()) {
    return;
  }
  m_recentFiles.RemoveFileFromHistory(index);
  m_listener.RecentFilesChanged();
  SaveRecentFiles();
}

void ProjectDocument::LoadRecentFiles()
{
  wxConfigBase* config = wxConfigBase::Get(false);
  if (config == nullptr) {
    return;
  }
  config->SetPath(kRecentFilesGroup);
  m_recentFiles.Load(*config);
  config->SetPath("/");
  m_listener.RecentFilesChanged();
}

void ProjectDocument::SaveRecentFiles()
{
  wxConfigBase* config = wxConfigBase::Get(false);
  if (config == nullptr) {
    return;
  }
  // A configuration that cannot be written keeps nothing; the window goes
  // on without it.
  wxLogNull quiet;
  config->DeleteGroup(kRecentFilesGroup);
  config->SetPath(kRecentFilesGroup);
  m_recentFiles.Save(*config);
  config->SetPath("/");
  config->Flush();
}

} // namespace texmill
