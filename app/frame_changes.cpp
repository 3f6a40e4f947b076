// The project's changed state: the save prompt, the title's mark, undo and
// redo, and the recovery copy kept while changes are unsaved.

#include "app/texmill_frame.h"

#include "project/memory_tree.h"
#include "project/settings_file.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

wxString TexmillFrame::CurrentProjectName()
{
  // Read without a line in the status bar: the label may be half-typed.
  texmill::MemoryStatus quiet;
  const texmill::TreeItem root = GetProject().GetRoot();
  const std::optional<texmill::ProjectLabel> label =
    root.IsOk() ? texmill::ValueReaders(quiet).ParseProjectLabel(GetProject().GetLabel(root))
                : std::optional<texmill::ProjectLabel>();
  return label ? label->name : m_render->GetProjectName();
}

bool TexmillFrame::AskToSaveChanges()
{
  // An example as it came from the menu loses nothing: it opens again.
  if (!m_modified || (m_example && m_history->IsAtStart())) {
    return true;
  }
  wxMessageDialog dialog(this, wxString::Format(_("Save changes to %s?"), CurrentProjectName()), _("Texmill"),
                         wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
  dialog.SetYesNoCancelLabels(_("&Save"), _("&Discard"), _("&Cancel"));
  switch (dialog.ShowModal()) {
  case wxID_YES:
    return SaveProject();
  case wxID_NO:
    // Discarded; the recovery copy still goes only once the project that
    // replaces this one has loaded, or the window has closed: until then
    // the changes are still on the screen, and a crash would lose them.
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
  if (!m_modified) {
    m_recovery->Remove();
    return;
  }
  // A copy that cannot be written leaves the project as it is; the next
  // change tries again. The user hears of it once when writing stops
  // working and once when it works again.
  const bool written = m_recovery->Write(GetProject(), GetColourList(), *m_surfaceSettings, m_saved.settings);
  if (written == !m_recoveryFailing) {
    return;
  }
  m_recoveryFailing = !written;
  const wxString folder = wxFileName(m_recovery->GetFileName()).GetPath();
  const wxString text =
    written ? wxString::Format(_("Unsaved changes are kept in %s again: they can be restored after a crash."), folder)
            : wxString::Format(_("Unsaved changes cannot be kept in %s: a crash would lose them. "
                                 "Save the project to keep them."),
                               folder);
  GetStatus().SetStatusText(text);
  const wxString caption = written ? _("Unsaved Changes Protected") : _("Unsaved Changes Not Protected");
  // Not from within the timer's handler.
  CallAfter([this, text, caption] {
    wxMessageBox(text, caption, wxOK | (m_recoveryFailing ? wxICON_WARNING : wxICON_INFORMATION), this);
  });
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
    const bool read = texmill::ReadRecoveryFile(m_recovery->GetFileName(), settings, info);
    // The project's name, read without a line in the status bar.
    texmill::MemoryStatus quiet;
    const std::optional<texmill::ProjectLabel> label =
      read ? texmill::ValueReaders(quiet).ParseProjectLabel(settings.projectLabel) : std::nullopt;
    const wxString time = info.written.IsValid() ? info.written.Format("%Y-%m-%d %H:%M") : wxString("?");
    if (!label) {
      // Never dropped unseen: kept, renamed, for the user to open.
      const wxString problem = read ? texmill::ProjectLabelProblem(settings) : settings.problem;
      wxString kept = m_recovery->KeepUnreadable(info.written);
      if (kept.empty() && std::rename(m_recovery->GetFileName().fn_str(), orphan->fn_str()) == 0) {
        // Back under its old name: offered, and reported, again next time.
        kept = *orphan;
      }
      wxMessageDialog dialog(nullptr,
                             wxString::Format(_("Texmill was closed with unsaved changes (%s), but they could not be "
                                                "read: %s.\n\nThe copy is kept as %s."),
                                              time, problem, kept.empty() ? m_recovery->GetFileName() : kept),
                             _("Unsaved Changes Not Restored"), wxOK | wxICON_WARNING);
      dialog.ShowModal();
      continue;
    }
    const wxString project = info.settingsFileName.empty() ? label->name : info.settingsFileName;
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
  // The file it was opened from or saved to stays the project's.
  SetProjectFile(info.settingsFileName);
  m_example = false;
  // Unsaved: nothing in the new history is the saved state.
  m_history->Restart(false);
  SetModified(true);
  UpdateRecoveryFile();
  ProjectChanged();
}

void TexmillFrame::ShowTitle(const wxString& title)
{
  m_baseTitle = title;
  // "Texmill - Wood (B.xml) *": the project, its file, its unsaved changes.
  wxString shown = title;
  if (!m_saved.settings.empty()) {
    shown << " (" << wxFileName(m_saved.settings).GetFullName() << ")";
  }
  if (m_modified) {
    shown << " *";
  }
  SetTitle(shown);
}
