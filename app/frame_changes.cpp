// The project's changed state as the window shows it: the save question,
// the title's mark, and the recovery copy's reports and offers. The
// document (project_document.h) keeps the state itself.

#include "app/texmill_frame.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <optional>
#include <vector>

bool TexmillFrame::AskToSaveChanges()
{
  if (!m_document->HasChangesToKeep()) {
    return true;
  }
  wxMessageDialog dialog(this, wxString::Format(_("Save changes to %s?"), m_document->CurrentName(m_render->GetProjectName())),
                         _("Texmill"), wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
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

// ---------------------------------------------------------------------------
// What the document tells the window

void TexmillFrame::RecordStep(std::unique_ptr<texmill::ProjectEdit> edit, bool apply)
{
  m_document->RecordStep(std::move(edit), apply);
}

void TexmillFrame::ProjectStepped()
{
  // With Auto Render on, a step starts the live preview.
  ProjectChanged();
}

void TexmillFrame::DocumentStateChanged()
{
  ShowTitle(m_baseTitle);
}

void TexmillFrame::RecoveryCopyDue(bool due)
{
  if (!due) {
    m_recoveryTimer.Stop();
  } else if (!m_recoveryTimer.IsRunning()) {
    m_recoveryTimer.StartOnce(kRecoveryDelayMs);
  }
}

void TexmillFrame::RecentFilesChanged()
{
  RefreshRecentFilesMenu();
}

// ---------------------------------------------------------------------------
// Recovery

void TexmillFrame::OnRecoveryTimer(wxTimerEvent&)
{
  UpdateRecoveryFile();
}

void TexmillFrame::UpdateRecoveryFile()
{
  // The user hears of the copy once when writing stops working and once
  // when it works again.
  const texmill::ProjectDocument::RecoveryChange change = m_document->UpdateRecoveryFile();
  if (change == texmill::ProjectDocument::RecoveryChange::Same) {
    return;
  }
  const bool written = change == texmill::ProjectDocument::RecoveryChange::WorkingAgain;
  const wxString folder = wxFileName(m_document->GetRecoveryFile().GetFileName()).GetPath();
  const wxString text =
    written ? wxString::Format(_("Unsaved changes are kept in %s again: they can be restored after a crash."), folder)
            : wxString::Format(_("Unsaved changes cannot be kept in %s: a crash would lose them. "
                                 "Save the project to keep them."),
                               folder);
  GetStatus().SetStatusText(text);
  const wxString caption = written ? _("Unsaved Changes Protected") : _("Unsaved Changes Not Protected");
  // Not from within the timer's handler.
  CallAfter([this, text, caption] {
    wxMessageBox(text, caption, wxOK | (m_document->IsRecoveryFailing() ? wxICON_WARNING : wxICON_INFORMATION), this);
  });
}

bool TexmillFrame::OfferRecovery()
{
  for (const wxString& orphan : m_document->OrphanedRecoveryFiles()) {
    const std::optional<texmill::RecoveryOffer> offer = m_document->TakeRecoveryFile(orphan);
    if (!offer) {
      continue;
    }
    const wxDateTime& written = offer->info.written;
    const wxString time = written.IsValid() ? written.Format("%Y-%m-%d %H:%M") : wxString("?");
    if (!offer->readable) {
      const wxString kept = offer->kept.empty() ? m_document->GetRecoveryFile().GetFileName() : offer->kept;
      wxMessageDialog dialog(nullptr,
                             wxString::Format(_("Texmill was closed with unsaved changes (%s), but they could not be "
                                                "read: %s.\n\nThe copy is kept as %s."),
                                              time, offer->problem, kept),
                             _("Unsaved Changes Not Restored"), wxOK | wxICON_WARNING);
      dialog.ShowModal();
      continue;
    }
    wxMessageDialog dialog(nullptr,
                           wxString::Format(_("Texmill was closed with unsaved changes to %s (%s). Restore them?"),
                                            offer->name, time),
                           _("Restore Unsaved Changes"), wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
    dialog.SetYesNoLabels(_("&Restore"), _("&Discard"));
    if (dialog.ShowModal() == wxID_YES && ParseProjectLabel(offer->settings.projectLabel)) {
      m_document->Restore(offer->settings, offer->info);
      UpdateRecoveryFile();
      ProjectChanged();
      return true;
    }
    m_document->GetRecoveryFile().Remove();
  }
  return false;
}

void TexmillFrame::ShowTitle(const wxString& title)
{
  m_baseTitle = title;
  // "Texmill - Wood (B.xml) *": the project, its file, its unsaved changes.
  SetTitle(m_document ? m_document->TitleFor(title) : title);
}
