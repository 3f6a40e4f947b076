// The project's changed state: the save prompt, the title's mark, undo and
// redo, and the recovery copy kept while changes are unsaved.

#include "app/texmill_frame.h"

#include "project/memory_tree.h"
#include "project/settings_file.h"

#include <wx/msgdlg.h>

#include <memory>
#include <optional>
#include <vector>

bool TexmillFrame::AskToSaveChanges()
{
  if (!m_modified) {
    return true;
  }
  wxMessageDialog dialog(this, _("Save changes to the project?"), _("Texmill"),
                         wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
  dialog.SetYesNoCancelLabels(_("&Save"), _("&Discard"), _("&Cancel"));
  switch (dialog.ShowModal()) {
  case wxID_YES:
    return SaveProject();
  case wxID_NO:
    // Discarded: nothing is left to recover.
    m_recoveryTimer.Stop();
    m_recovery->Remove();
    return true;
  default:
    return false;
  }
}

void TexmillFrame::SetModified(bool modified)
{
  m_modified = modified;
  ShowTitle(m_baseTitle);
  if (!modified) {
    // Saved, loaded, or back where it was saved: no copy is wanted.
    if (m_history) {
      m_history->MarkSaved();
    }
    m_recoveryTimer.Stop();
    if (m_recovery) {
      m_recovery->Remove();
    }
  } else if (!m_recoveryTimer.IsRunning()) {
    // Within a second of the first change since the last copy; the changes
    // that follow ride along.
    m_recoveryTimer.StartOnce(kRecoveryDelayMs);
  }
}

// ---------------------------------------------------------------------------
// History

void TexmillFrame::Undo()
{
  m_history->Undo();
}

void TexmillFrame::Redo()
{
  m_history->Redo();
}

void TexmillFrame::RecordStep(std::unique_ptr<texmill::ProjectEdit> edit, bool apply)
{
  if (apply) {
    m_history->Make(std::move(edit));
  } else {
    m_history->Made(std::move(edit));
  }
}

void TexmillFrame::ProjectStep()
{
  // A step during a render waits for the next one, as any edit does; with
  // Auto Render on it starts the live preview.
  ProjectChanged();
  SetModified(m_history->IsDirty());
}

// ---------------------------------------------------------------------------
// Recovery

void TexmillFrame::OnRecoveryTimer(wxTimerEvent&)
{
  UpdateRecoveryFile();
}

void TexmillFrame::UpdateRecoveryFile()
{
  if (m_modified) {
    // A copy that cannot be written leaves the window as it was; the next
    // change tries again.
    m_recovery->Write(GetProject(), GetColourList(), *m_surfaceSettings, m_saved.settings);
  } else {
    m_recovery->Remove();
  }
}

bool TexmillFrame::OfferRecovery()
{
  const std::vector<wxString> orphans = texmill::FindOrphanedRecoveryFiles(texmill::RecoveryFolder());
  for (auto orphan = orphans.rbegin(); orphan != orphans.rend(); ++orphan) {
    // Taken over first, so that no other window starting now offers it too.
    if (!m_recovery->Claim(*orphan)) {
      continue;
    }
    texmill::SettingsDescription settings;
    texmill::RecoveryInfo info;
    if (!texmill::ReadRecoveryFile(m_recovery->GetFileName(), settings, info)) {
      m_recovery->Remove();
      continue;
    }
    wxString project = info.settingsFileName;
    if (project.empty()) {
      // The project's name, read without a line in the status bar.
      texmill::MemoryStatus quiet;
      const std::optional<texmill::ProjectLabel> label =
        texmill::ValueReaders(quiet).ParseProjectLabel(settings.projectLabel);
      project = label ? label->name : settings.projectLabel;
    }
    const wxString time = info.written.IsValid() ? info.written.Format("%Y-%m-%d %H:%M") : wxString("?");
    wxMessageDialog dialog(nullptr,
                           wxString::Format(_("Texmill was closed with unsaved changes to %s (%s). Restore them?"),
                                            project, time),
                           _("Restore Unsaved Changes"), wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
    dialog.SetYesNoLabels(_("&Restore"), _("&Discard"));
    if (dialog.ShowModal() == wxID_YES && ParseProjectLabel(settings.projectLabel)) {
      RestoreProject(settings, info);
      return true;
    }
    m_recovery->Remove();
  }
  return false;
}

void TexmillFrame::RestoreProject(const texmill::SettingsDescription& settings, const texmill::RecoveryInfo& info)
{
  texmill::ApplySettings(settings, GetProject(), GetColourList());
  if (settings.seamless != texmill::SeamlessSetting::Unchanged) {
    m_colourPanel->SetSeamless(settings.seamless == texmill::SeamlessSetting::Checked);
  }
  if (settings.surface) {
    m_colourPanel->SetSurface(*settings.surface);
  }
  m_saved.settings = info.settingsFileName;
  // Unsaved: nothing in the new history is the saved state.
  m_history->Restart(false);
  SetModified(true);
  UpdateRecoveryFile();
  ProjectChanged();
}

void TexmillFrame::ShowTitle(const wxString& title)
{
  m_baseTitle = title;
  SetTitle(m_modified ? title + " *" : title);
}
