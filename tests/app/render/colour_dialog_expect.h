// colour_dialog_expect.h: answers the toolkit's colour dialog inside
// wxTEST_DIALOG and keeps what it was opened with.

#ifndef TEXMILL_TESTS_APP_RENDER_COLOUR_DIALOG_EXPECT_H
#define TEXMILL_TESTS_APP_RENDER_COLOUR_DIALOG_EXPECT_H

#include <wx/colordlg.h>
#include <wx/testing.h>

#include <memory>
#include <utility>

namespace texmill_test
{

struct ColourDialogSeen
{
  bool shown = false;
  wxColour initial;
  bool chooseFull = false;
  bool chooseAlpha = false;
};

#ifdef __WXGTK__
// The GTK dialog copies the colour back from its native widget once
// ShowModal returns OK, even when a test hook gave the answer; the choice
// has to reach the widget too, through the dialog's own copy function.
struct ColourDialogAccess : wxColourDialog
{
  using wxColourDialog::ColourDataToDialog;
};
#endif

/// Answers the colour dialog: records what it was opened with, then picks
/// choice and closes with answer.
class ExpectColourDialog : public wxExpectModalBase<wxColourDialog, ExpectColourDialog>
{
public:
  ExpectColourDialog(std::shared_ptr<ColourDialogSeen> seen, const wxColour& choice, int answer = wxID_OK)
    : m_seen(std::move(seen)), m_choice(choice), m_answer(answer)
  {
  }

protected:
  int OnInvoked(wxColourDialog* dialog) const override
  {
    wxColourData& data = dialog->GetColourData();
    m_seen->shown = true;
    m_seen->initial = data.GetColour();
    m_seen->chooseFull = data.GetChooseFull();
    m_seen->chooseAlpha = data.GetChooseAlpha();
    if (m_answer == wxID_OK) {
      data.SetColour(m_choice);
#ifdef __WXGTK__
      void (wxColourDialog::*toWidget)() = &ColourDialogAccess::ColourDataToDialog;
      (dialog->*toWidget)();
#endif
    }
    return m_answer;
  }

private:
  std::shared_ptr<ColourDialogSeen> m_seen;
  wxColour m_choice;
  int m_answer;
};

} // namespace texmill_test

#endif
