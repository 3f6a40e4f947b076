// The settings file: saving and loading the project (the document does
// both; the window asks and tells), and the recent files in the File menu.

#include "app/texmill_frame.h"
#include "project/default_project.h"
#include "project/examples.h"
#include "project/settings_file.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

namespace
{

// Writes the project and says in the status bar how it went.
bool WriteSettings(TexmillFrame& frame, const wxString& fileName)
{
  if (!frame.GetDocument().Save(fileName)) {
    frame.GetStatus().SetStatusText(_("Error: Could not write settings to ") + fileName + ".");
    return false;
  }
  frame.GetStatus().SetStatusText(_("Settings saved to ") + fileName);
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

} // namespace

void TexmillFrame::SaveSettingsFile(const wxString& fileName)
{
  WriteSettings(*this, fileName);
}

wxString TexmillFrame::AskFileToOpen(const wxString& title, const wxString& wildcard)
{
  const wxString path = texmill::AskFileName(this, title, wildcard, wxFD_OPEN, m_document->DialogFolder());
  m_document->KeepDialogFolder(path);
  return path;
}

wxString TexmillFrame::AskFileToWrite(const wxString& title, const wxString& wildcard, long style,
                                      const wxString& extension, bool addExtension)
{
  const wxString folder = m_document->DialogFolder();
  const wxString name = m_document->SuggestedFileName(m_render->GetProjectName()) + "." + extension;
  const wxString path = addExtension
                          ? texmill::AskSaveFileName(this, title, wildcard, style, extension, folder, name)
                          : texmill::AskFileName(this, title, wildcard, style, folder, name);
  m_document->KeepDialogFolder(path);
  return path;
}

bool TexmillFrame::LoadSettingsFile(const wxString& fileName)
{
  return LoadProjectFile(fileName, false);
}

bool TexmillFrame::LoadProjectFile(const wxString& fileName, bool example)
{
  wxString problem;
  const texmill::LoadSettingsResult result = m_document->Load(
    fileName, example, [this](const wxString& label) { return ParseProjectLabel(label); }, &problem);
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
  // Renders the loaded project on the next tick when Auto Render is on.
  RenderFirstPicture();
  return true;
}

bool TexmillFrame::NewProject()
{
  if (!AskToSaveChanges()) {
    return false;
  }
  m_document->StartNew(m_decimalComma);
  // Size and name from the default label; the title as at start.
  ParseProjectLabel(texmill::kDefaultProjectLabel);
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
  m_document->AddRecentFile(fileName);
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
  const wxFileHistory& recent = m_document->GetRecentFiles();
  if (index < 0 || static_cast<size_t>(index) >= recent.GetCount()) {
    return;
  }
  if (!AskToSaveChanges()) {
    return;
  }
  const wxString path = recent.GetHistoryFile(index);
  if (!OpenSettingsFile(path) && !wxFileName::FileExists(path)) {
    // Gone for good: no use offering it again.
    m_document->RemoveRecentFile(static_cast<size_t>(index));
  }
}

void TexmillFrame::RefreshRecentFilesMenu()
{
  for (int i = 0; i < texmill::ProjectDocument::kRecentFilesMax; ++i) {
    if (m_fileMenu->FindItem(wxID_FILE1 + i) != nullptr) {
      m_fileMenu->Destroy(wxID_FILE1 + i);
    }
  }
  if (m_recentFilesEnd != nullptr) {
    m_fileMenu->Destroy(m_recentFilesEnd);
    m_recentFilesEnd = nullptr;
  }
  const wxFileHistory& recent = m_document->GetRecentFiles();
  if (recent.GetCount() == 0) {
    return;
  }
  // Just before Quit, after the separator that ends the commands.
  wxMenuItem* quit = m_fileMenu->FindItem(wxID_EXIT);
  size_t position = static_cast<size_t>(m_fileMenu->GetMenuItems().IndexOf(quit));
  for (size_t i = 0; i < recent.GetCount(); ++i) {
    wxString path = recent.GetHistoryFile(i);
    path.Replace("&", "&&");
    // A tab would start an accelerator.
    path.Replace("\t", " ");
    m_fileMenu->Insert(position++, wxID_FILE1 + static_cast<int>(i), wxString::Format("&%d %s", int(i + 1), path));
  }
  m_recentFilesEnd = m_fileMenu->InsertSeparator(position);
}

bool TexmillFrame::SaveProject()
{
  if (!m_document->GetFile().empty()) {
    return WriteSettings(*this, m_document->GetFile());
  }
  // No file yet (a new project, an example): where to is asked.
  return SaveSettingsWithDialog(*this, wxFD_SAVE);
}

void TexmillFrame::SaveSettingsAs()
{
  SaveSettingsWithDialog(*this, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}
