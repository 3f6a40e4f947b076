// The settings file: saving and loading the project.

#include "app/texmill_frame.h"
#include "project/default_project.h"
#include "project/examples.h"
#include "project/settings_file.h"
#include "render/colour_list.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

namespace
{

// Writes the project and says in the status bar how it went.
bool WriteSettings(TexmillFrame& frame, const wxString& fileName)
{
  if (!texmill::SaveSettingsFile(fileName, frame.GetProject(), frame.GetColourList(),
                                 frame.GetColourPanel().GetSurface())) {
    frame.GetStatus().SetStatusText(_("Error: Could not write settings to ") + fileName + ".");
    return false;
  }
  frame.GetStatus().SetStatusText(_("Settings saved to ") + fileName);
  // Saved there: from now on the project's file.
  frame.SetProjectFile(fileName);
  frame.SetModified(false);
  frame.AddRecentFile(fileName);
  return true;
}

const char* const kSettingsWildcard = wxTRANSLATE("XML Files (*.xml)|*.xml");

// Asks for a file and saves to it. The file becomes the project's only
// when it was written, so that the next plain save asks again after a
// failure.
bool SaveSettingsWithDialog(TexmillFrame& frame, long style)
{
  const wxString path = frame.AskFileToWrite(_("Save Settings As"), wxGetTranslation(kSettingsWildcard), style, "xml");
  if (path.empty()) {
    return false;
  }
  return WriteSettings(frame, path);
}

void ShowSettingsMessage(const wxString& text)
{
  wxMessageBox(text, "Message", wxOK | wxCENTRE);
}

// Where the user's configuration keeps the folder used last.
const char* const kLastFolderKey = "/Files/LastFolder";

// The folder a file dialog opens in: the one used last in this window, else
// the project file's, else the one used last before this start.
wxString StartFolder(TexmillFrame& frame)
{
  const TexmillFrame::SavedFiles& saved = frame.GetSavedFiles();
  if (!saved.folder.empty()) {
    return saved.folder;
  }
  if (!saved.settings.empty()) {
    return wxFileName(saved.settings).GetPath();
  }
  wxString folder;
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    config->Read(kLastFolderKey, &folder);
  }
  return wxFileName::DirExists(folder) ? folder : wxString();
}

// Remembers the chosen file's folder, also for the next start.
void KeepFolder(TexmillFrame& frame, const wxString& path)
{
  if (path.empty()) {
    return;
  }
  const wxString folder = wxFileName(path).GetPath();
  frame.GetSavedFiles().folder = folder;
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    // A configuration that cannot be written keeps nothing.
    wxLogNull quiet;
    config->Write(kLastFolderKey, folder);
    config->Flush();
  }
}

// A name the file system takes: no folder separators.
wxString FileNameOf(wxString name)
{
  name.Replace("/", "_");
  name.Trim(true).Trim(false);
  return name.empty() || name == "." || name == ".." ? wxString("Project") : name;
}

} // namespace

void TexmillFrame::SaveSettingsFile(const wxString& fileName)
{
  WriteSettings(*this, fileName);
}

void TexmillFrame::SetProjectFile(const wxString& fileName)
{
  wxString path = fileName;
  if (!path.empty()) {
    wxFileName file(path);
    file.MakeAbsolute();
    path = file.GetFullPath();
    m_example = false;
  }
  m_saved.settings = path;
  ShowTitle(m_baseTitle);
}

wxString TexmillFrame::AskFileToOpen(const wxString& title, const wxString& wildcard)
{
  const wxString path = texmill::AskFileName(this, title, wildcard, wxFD_OPEN, StartFolder(*this));
  KeepFolder(*this, path);
  return path;
}

wxString TexmillFrame::AskFileToWrite(const wxString& title, const wxString& wildcard, long style,
                                      const wxString& extension, bool addExtension)
{
  const wxString folder = StartFolder(*this);
  const wxString name = FileNameOf(CurrentProjectName()) + "." + extension;
  const wxString path = addExtension
                          ? texmill::AskSaveFileName(this, title, wildcard, style, extension, folder, name)
                          : texmill::AskFileName(this, title, wildcard, style, folder, name);
  KeepFolder(*this, path);
  return path;
}

bool TexmillFrame::LoadSettingsFile(const wxString& fileName)
{
  return LoadProjectFile(fileName, false);
}

bool TexmillFrame::LoadProjectFile(const wxString& fileName, bool example)
{
  texmill::SeamlessSetting seamless = texmill::SeamlessSetting::Unchanged;
  std::optional<texmill::RenderSurface> surface;
  wxString problem;
  const texmill::LoadSettingsResult result = texmill::LoadSettingsFile(
    fileName, [this](const wxString& label) { return ParseProjectLabel(label); }, GetProject(), GetColourList(),
    seamless, &surface, nullptr, &problem);
  switch (result) {
  case texmill::LoadSettingsResult::LoadFailed:
    ShowSettingsMessage(texmill::SettingsRefusalMessage(texmill::kSettingsLoadFailedText, fileName, problem));
    return false;
  case texmill::LoadSettingsResult::BadLabel:
    ShowSettingsMessage(texmill::SettingsRefusalMessage(texmill::kSettingsLabelFailedText, fileName, problem));
    return false;
  case texmill::LoadSettingsResult::Loaded:
    break;
  }
  // The project it replaces is gone: so is that project's recovery copy. A
  // new one follows the new project's changes.
  m_recoveryTimer.Stop();
  m_recovery->Remove();
  if (seamless != texmill::SeamlessSetting::Unchanged) {
    m_colourPanel->SetSeamless(seamless == texmill::SeamlessSetting::Checked);
  }
  if (surface) {
    m_colourPanel->SetSurface(*surface);
  }
  if (example) {
    // Not the user's file: a save asks for a name, and the example's
    // changes, once made, are kept like any others.
    SetProjectFile(wxString());
    m_saved.image.clear();
    m_example = true;
    m_history->Restart(false);
    SetModified(true);
  } else {
    // A new project, a new history, standing where it was saved: the file
    // opened is the project's, where a plain save writes.
    SetProjectFile(fileName);
    m_history->Restart(true);
    SetModified(false);
  }
  // Renders the loaded project on the next tick when Auto Render is on.
  RenderFirstPicture();
  return true;
}

bool TexmillFrame::NewProject()
{
  if (!AskToSaveChanges()) {
    return false;
  }
  texmill::ProjectTree& tree = GetProject();
  tree.DeleteAllItems();
  texmill::FillDefaultProject(tree, m_decimalComma);
  texmill::ExpandRootAndSections(tree);
  texmill::ResetColourList(GetColourList(), m_decimalComma);
  m_colourPanel->SetSurface(texmill::RenderSurface::Plane);
  m_colourPanel->SetSeamless(false);
  // Size and name from the default label; the title as at start.
  ParseProjectLabel(texmill::kDefaultProjectLabel);
  // The folder used last stays for the next dialog.
  m_saved.settings.clear();
  m_saved.image.clear();
  m_example = false;
  m_history->Restart(true);
  SetModified(false);
  ShowTitle(_("Texmill"));
  GetStatus().SetStatusText(wxEmptyString);
  RenderFirstPicture();
  return true;
}

bool TexmillFrame::OpenExample(std::size_t n)
{
  if (n >= texmill::ExampleCount() || !AskToSaveChanges()) {
    return false;
  }
  const wxString fileName = texmill::ExampleFile(ExamplesFolder(), n);
  if (!wxFileName::FileExists(fileName)) {
    ShowSettingsMessage(_("Settings file not found: ") + fileName);
    return false;
  }
  return LoadProjectFile(fileName, true);
}

void TexmillFrame::RenderFirstPicture()
{
  // The preview shows the project from the start, not only after the
  // first edit; with Auto Render off it waits for the user's render.
  ProjectChanged();
}

bool TexmillFrame::OpenSettingsFile(const wxString& fileName)
{
  // The file dialog offers only files that exist; a name from the command
  // line or the recent files may be gone.
  if (!wxFileName::FileExists(fileName)) {
    ShowSettingsMessage(_("Settings file not found: ") + fileName);
    return false;
  }
  if (!LoadSettingsFile(fileName)) {
    return false;
  }
  AddRecentFile(fileName);
  return true;
}

void TexmillFrame::OpenSettingsWithDialog()
{
  if (!AskToSaveChanges()) {
    return;
  }
  const wxString path = AskFileToOpen(_("Open Settings"), wxGetTranslation(kSettingsWildcard));
  if (!path.empty()) {
    OpenSettingsFile(path);
  }
}

void TexmillFrame::OnRecentFile(wxCommandEvent& event)
{
  const int index = event.GetId() - wxID_FILE1;
  if (index < 0 || static_cast<size_t>(index) >= m_recentFiles.GetCount()) {
    return;
  }
  if (!AskToSaveChanges()) {
    return;
  }
  const wxString path = m_recentFiles.GetHistoryFile(index);
  if (!OpenSettingsFile(path) && !wxFileName::FileExists(path)) {
    // Gone for good: no use offering it again.
    m_recentFiles.RemoveFileFromHistory(index);
    RefreshRecentFilesMenu();
    SaveRecentFiles();
  }
}

void TexmillFrame::AddRecentFile(const wxString& fileName)
{
  wxFileName file(fileName);
  file.MakeAbsolute();
  m_recentFiles.AddFileToHistory(file.GetFullPath());
  RefreshRecentFilesMenu();
  SaveRecentFiles();
}

void TexmillFrame::RefreshRecentFilesMenu()
{
  for (int i = 0; i < kRecentFilesMax; ++i) {
    if (m_fileMenu->FindItem(wxID_FILE1 + i) != nullptr) {
      m_fileMenu->Destroy(wxID_FILE1 + i);
    }
  }
  if (m_recentFilesEnd != nullptr) {
    m_fileMenu->Destroy(m_recentFilesEnd);
    m_recentFilesEnd = nullptr;
  }
  if (m_recentFiles.GetCount() == 0) {
    return;
  }
  // Just before Quit, after the separator that ends the commands.
  wxMenuItem* quit = m_fileMenu->FindItem(wxID_EXIT);
  size_t position = static_cast<size_t>(m_fileMenu->GetMenuItems().IndexOf(quit));
  for (size_t i = 0; i < m_recentFiles.GetCount(); ++i) {
    wxString path = m_recentFiles.GetHistoryFile(i);
    path.Replace("&", "&&");
    // A tab would start an accelerator.
    path.Replace("\t", " ");
    m_fileMenu->Insert(position++, wxID_FILE1 + static_cast<int>(i), wxString::Format("&%d %s", int(i + 1), path));
  }
  m_recentFilesEnd = m_fileMenu->InsertSeparator(position);
}

void TexmillFrame::SaveRecentFiles()
{
  wxConfigBase* config = wxConfigBase::Get(false);
  if (config == nullptr) {
    return;
  }
  // A configuration that cannot be written keeps nothing; the window goes
  // on without it.
  wxLogNull quiet;
  config->DeleteGroup("/RecentFiles");
  config->SetPath("/RecentFiles");
  m_recentFiles.Save(*config);
  config->SetPath("/");
  config->Flush();
}

bool TexmillFrame::SaveProject()
{
  if (!m_saved.settings.empty()) {
    return WriteSettings(*this, m_saved.settings);
  }
  // No file yet (a new project, an example): where to is asked.
  return SaveSettingsWithDialog(*this, wxFD_SAVE);
}

void TexmillFrame::SaveSettingsAs()
{
  SaveSettingsWithDialog(*this, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}
