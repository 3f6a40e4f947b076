// The render colour list's commands.

#include "app/texmill_frame.h"

#include "render/colour_list.h"

#include <wx/colordlg.h>
#include <wx/textctrl.h>

#include <vector>

namespace
{

// The toolkit's colour dialog in full mode, owned by the window.
class DialogColourChooser : public texmill::ColourChooser
{
public:
  explicit DialogColourChooser(wxWindow* parent) : m_parent(parent) {}

  bool ChooseColour(unsigned char& red, unsigned char& green, unsigned char& blue) override
  {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(wxColour(red, green, blue, wxALPHA_OPAQUE));
    wxColourDialog dialog(m_parent, &data);
    if (dialog.ShowModal() != wxID_OK) {
      return false;
    }
    const wxColour chosen = dialog.GetColourData().GetColour();
    if (!chosen.IsOk()) {
      return false;
    }
    red = chosen.Red();
    green = chosen.Green();
    blue = chosen.Blue();
    return true;
  }

private:
  wxWindow* m_parent;
};

} // namespace

// Each command's change to the list is one step of the history.

void TexmillFrame::OnColourListDoubleClick(wxCommandEvent&)
{
  DialogColourChooser chooser(this);
  const std::vector<wxString> before = texmill::ColourEntries(*m_colourList);
  if (texmill::EditColourPoint(*m_colourList, chooser, *m_readers)) {
    m_history->Made(texmill::MakeColourListEdit(before, *m_colourList));
  }
}

void TexmillFrame::OnAddColourPoint(wxCommandEvent&)
{
  const std::vector<wxString> before = texmill::ColourEntries(*m_colourList);
  const texmill::AddPointResult result = texmill::AddColourPoint(*m_colourList, m_textColour->GetValue(), *m_readers);
  if (result.resetEntry) {
    m_textColour->SetValue(texmill::DefaultEntryText(m_decimalComma));
  }
  if (result.changed) {
    // The new entry is selected, as undoing and redoing its step select it.
    m_colourList->SetSelection(static_cast<int>(texmill::FirstColourChange(before, *m_colourList)));
    m_history->Made(texmill::MakeColourListEdit(before, *m_colourList));
  }
}

void TexmillFrame::OnRemoveColourPoint(wxCommandEvent&)
{
  const std::vector<wxString> before = texmill::ColourEntries(*m_colourList);
  texmill::RemoveColourPoint(*m_colourList);
  // A list of two or fewer entries is reset before the next render, which
  // therefore looks the same: a step all the same, since the list changed.
  m_history->Made(texmill::MakeColourListEdit(before, *m_colourList));
}
