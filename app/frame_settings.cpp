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
  frame.SetModified(false);
  frame.AddRecentFile(fileName);
  return true;
}

// The settings dialog; an empty text when it was cancelled. A file to
// write named without an extension is an XML file.
wxString AskSettingsFileName(TexmillFrame& frame, long style)
{
  if ((style & wxFD_SAVE) != 0) {
    return texmill::AskSaveFileName(&frame, _("Select a file"), _("XML Files (*.xml)|*.xml"), style, "xml");
  }
  return texmill::AskFileName(&frame, _("Select a file"), _("XML Files (*.xml)|*.xml"), style);
}

// Asks for a file and saves to it. The name is remembered only when the
// file was written, so that the next plain save asks again after a failure.
bool SaveSettingsWithDialog(TexmillFrame& frame, long style)
{
  const wxString path = AskSettingsFileName(frame, style);
  if (path.empty()) {
    return false;
  }
  if (!WriteSettings(frame, path)) {
    return false;
  }
  frame.GetSavedFiles().settings = path;
  return true;
}

void ShowSettingsMessage(const wxString& text)
{
  wxMessageBox(text, "Message", wxOK | wxCENTRE);
}

} // namespace

void TexmillFrame::SaveSettingsFile(const wxString& fileName)
{
  WriteSettings(*this, fileName);
}

bool TexmillFrame::LoadSettingsFile(const wxString& fileName)
{
  return LoadProjectFile(fileName, false);
}

bool TexmillFrame::LoadProjectFile(const wxString& fileName, bool example)
{
  texmill::SeamlessSetting seamless = texmill::SeamlessSetting::Unchanged;
  std::optional<texmill::RenderSurface> surface;
  wxString refusal;
  const texmill::LoadSettingsResult result = texmill::LoadSettingsFile(
    fileName, [this](const wxString& label) { return ParseProjectLabel(label); }, GetProject(), GetColourList(),
    seamless, &surface, &refusal);
  switch (result) {
  case texmill::LoadSettingsResult::LoadFailed:
    ShowSettingsMessage(refusal);
    return false;
  case texmill::LoadSettingsResult::BadLabel:
    ShowSettingsMessage(texmill::kSettingsLabelFailedText);
    return false;
  case texmill::LoadSettingsResult::Loaded:
    break;
  }
  if (seamless != texmill::SeamlessSetting::Unchanged) {
    m_colourPanel->SetSeamless(seamless == texmill::SeamlessSetting::Checked);
  }
  if (surface) {
    m_colourPanel->SetSurface(*surface);
  }
  if (example) {
    // Not the user's file: a save asks for a name, and the example's
    // changes, once made, are kept like any others.
    m_saved = SavedFiles();
    m_history->Restart(false);
    SetModified(true);
  } else {
    // A new project, a new history, standing where it was saved.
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
  m_saved = SavedFiles();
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
  const wxString path = AskSettingsFileName(*this, wxFD_OPEN);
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
  return SaveSettingsWithDialog(*this, wxFD_SAVE);
}

void TexmillFrame::SaveSettingsAs()
{
  SaveSettingsWithDialog(*this, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}
