// Adding and deleting noise modules.

#include "app/texmill_frame.h"

#include "app/parameter_values.h"
#include "project/catalogue.h"

#include <wx/choicdlg.h>
#include <wx/msgdlg.h>

#include <utility>

namespace
{

// The sources dialog: an OK with too few ticks says how many the type
// needs and leaves the dialog open, the ticks as they were.
class SourcesDialog : public wxMultiChoiceDialog
{
public:
  SourcesDialog(wxWindow* parent, const wxString& message, const wxString& title, const wxArrayString& choices,
                std::size_t needed, const wxString& tooFew)
    : wxMultiChoiceDialog(parent, message, title, choices, wxCHOICEDLG_STYLE, wxDefaultPosition),
      m_needed(needed),
      m_tooFew(tooFew)
  {
  }

  bool TransferDataFromWindow() override
  {
    if (!wxMultiChoiceDialog::TransferDataFromWindow()) {
      return false;
    }
    if (GetSelections().size() < m_needed) {
      wxMessageBox(m_tooFew, GetTitle(), wxOK | wxICON_INFORMATION, this);
      return false;
    }
    return true;
  }

private:
  std::size_t m_needed;
  wxString m_tooFew;
};

// The add-module command's questions, asked with the toolkit's standard
// choice dialogs in front of the main window.
class ChoiceDialogs : public texmill::ModuleDialogs
{
public:
  explicit ChoiceDialogs(wxWindow* parent) : m_parent(parent) {}

  int ChooseType(const wxString& title, const wxString& message, const wxArrayString& listTexts) override
  {
    return ChooseOne(title, message, listTexts);
  }

  int ChooseSource(const wxString& title, const wxString& message, const wxArrayString& choices) override
  {
    return ChooseOne(title, message, choices);
  }

  bool ChooseSources(const wxString& title, const wxString& message, const wxArrayString& choices,
                     std::size_t needed, const wxString& tooFew, wxArrayInt& chosen) override
  {
    SourcesDialog dialog(m_parent, message, title, choices, needed, tooFew);
    dialog.SetSelections(wxArrayInt());
    if (dialog.ShowModal() != wxID_OK) {
      return false;
    }
    chosen = dialog.GetSelections();
    return true;
  }

private:
  int ChooseOne(const wxString& title, const wxString& message, const wxArrayString& choices)
  {
    wxSingleChoiceDialog dialog(m_parent, message, title, choices, nullptr, wxCHOICEDLG_STYLE, wxDefaultPosition);
    if (!choices.IsEmpty()) {
      dialog.SetSelection(0);
    }
    // Closing the window or pressing Escape is a cancel like the button.
    if (dialog.ShowModal() != wxID_OK) {
      return -1;
    }
    return dialog.GetSelection();
  }

  wxWindow* m_parent;
};

} // namespace

void TexmillFrame::AddModule()
{
  ChoiceDialogs dialogs(this);
  texmill::BranchChange change;
  const texmill::AddModuleResult result = texmill::AddModule(GetProject(), dialogs, m_decimalComma, &change);
  // A cancelled type dialog still renders the selection; the paths that
  // took the new module out again do not. The changed flag is left alone:
  // the render, when there is one, happens here and now.
  if (result == texmill::AddModuleResult::Unchanged) {
    return;
  }
  if (result == texmill::AddModuleResult::Added) {
    // The step marks the project changed; the render below is the one that
    // change asks for, so the change timer's is not wanted as well.
    m_document->RecordStep(texmill::MakeModuleAddition(std::move(change)), false);
    if (!m_render->IsRendering()) {
      m_render->ForgetChanges();
    }
  }
  if (m_render->IsRendering()) {
    // The running render cannot show it and would turn a render away: the
    // change waits for the next one, as any other edit does.
    ProjectChanged();
    return;
  }
  // Auto Render's, not one asked for by hand.
  m_render->RenderAsAutoRender();
}

void TexmillFrame::DeleteModule()
{
  // Deleting a module that others read unlinks their sources: the user
  // hears who they are first.
  const wxString question = texmill::DeletionQuestion(GetProject());
  if (!question.empty()) {
    wxMessageDialog dialog(this, question, _("Delete Module"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    dialog.SetYesNoLabels(_("&Delete"), _("&Cancel"));
    if (dialog.ShowModal() != wxID_YES) {
      return;
    }
  }
  texmill::BranchChange change;
  if (texmill::DeleteSelectedModule(GetProject(), &change)) {
    m_document->RecordStep(texmill::MakeModuleDeletion(std::move(change)), false);
  }
}

void TexmillFrame::MoveModule(int by)
{
  texmill::ModuleMove move;
  wxString refusal;
  texmill::ProjectTree& tree = GetProject();
  // The moved item is made anew: a pin on it, and the preview's mark, go
  // along.
  const texmill::RenderController::ModuleMarks marks =
    m_render->MarksOf(texmill::ModuleOf(tree, tree.GetSelection()));
  if (!texmill::MoveSelectedModule(tree, by, &move, &refusal)) {
    GetStatus().SetStatusText(refusal);
    return;
  }
  m_render->GiveMarks(tree.GetChild(texmill::ItemAt(tree, move.modules), move.to), marks);
  m_document->RecordStep(
    texmill::MakeModuleMove(std::move(move.modules), move.from, move.to, std::move(move.relabelled)), false);
}
