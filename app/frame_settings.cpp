// The settings file: saving and loading the project.

#include "app/texmill_frame.h"
#include "project/settings_file.h"

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>

namespace
{

// Writes the project and says in the status bar how it went.
bool WriteSettings(TexmillFrame& frame, const wxString& fileName)
{
  if (!texmill::SaveSettingsFile(fileName, frame.GetProject(), frame.GetColourList(),
                                 frame.GetSurfaceRadioBox()->GetSelection())) {
    frame.GetStatus().SetStatusText(_("Error: Could not write settings to ") + fileName + ".");
    return false;
  }
  frame.GetStatus().SetStatusText(_("Settings saved to ") + fileName);
  frame.SetModified(false);
  return true;
}

// The settings dialog; an empty text when it was cancelled.
wxString AskSettingsFileName(TexmillFrame& frame, long style)
{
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
  frame.SetSettingsFileName(path);
  return true;
}

void ShowSettingsMessage(const char* text)
{
  wxMessageBox(text, "Message", wxOK | wxCENTRE);
}

} // namespace

void TexmillFrame::SaveSettingsFile(const wxString& fileName)
{
  WriteSettings(*this, fileName);
}

void TexmillFrame::LoadSettingsFile(const wxString& fileName)
{
  texmill::SeamlessSetting seamless = texmill::SeamlessSetting::Unchanged;
  texmill::SurfaceSetting surface = texmill::SurfaceSetting::Unchanged;
  const texmill::LoadSettingsResult result = texmill::LoadSettingsFile(
    fileName, [this](const wxString& label) { return ParseProjectLabel(label); }, GetProject(), GetColourList(),
    seamless, &surface);
  switch (result) {
  case texmill::LoadSettingsResult::LoadFailed:
    ShowSettingsMessage(texmill::kSettingsLoadFailedText);
    return;
  case texmill::LoadSettingsResult::BadLabel:
    ShowSettingsMessage(texmill::kSettingsLabelFailedText);
    return;
  case texmill::LoadSettingsResult::Loaded:
    break;
  }
  if (seamless != texmill::SeamlessSetting::Unchanged) {
    m_checkSeamless->SetValue(seamless == texmill::SeamlessSetting::Checked);
  }
  if (surface != texmill::SurfaceSetting::Unchanged) {
    m_radioSurface->SetSelection(texmill::SurfaceSelection(surface));
    // Seamless tiling exists for the plane only.
    m_checkSeamless->Show(m_radioSurface->GetSelection() == 0);
  }
  SetModified(false);
  // Renders the loaded project on the next tick when Auto Render is on.
  ProjectChanged();
}

void TexmillFrame::OnOpenSettings(wxCommandEvent&)
{
  if (!AskToSaveChanges()) {
    return;
  }
  const wxString path = AskSettingsFileName(*this, wxFD_OPEN);
  if (!path.empty()) {
    LoadSettingsFile(path);
  }
}

bool TexmillFrame::SaveProject()
{
  if (!m_settingsFileName.empty()) {
    return WriteSettings(*this, m_settingsFileName);
  }
  return SaveSettingsWithDialog(*this, wxFD_SAVE);
}

void TexmillFrame::OnSaveSettings(wxCommandEvent&)
{
  SaveProject();
}

void TexmillFrame::OnSaveSettingsAs(wxCommandEvent&)
{
  SaveSettingsWithDialog(*this, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}
