// The render colour list's commands.

#include "app/texmill_frame.h"

#include "render/colour_list.h"

#include <wx/colordlg.h>
#include <wx/textctrl.h>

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

void TexmillFrame::OnColourListDoubleClick(wxCommandEvent&)
{
  DialogColourChooser chooser(this);
  if (texmill::EditColourPoint(*m_colourList, chooser, *m_readers)) {
    ProjectChanged();
    SetModified(true);
  }
}

void TexmillFrame::OnAddColourPoint(wxCommandEvent&)
{
  const texmill::AddPointResult result = texmill::AddColourPoint(*m_colourList, m_textColour->GetValue(), *m_readers);
  if (result.resetEntry) {
    m_textColour->SetValue(texmill::DefaultEntryText(m_decimalComma));
  }
  if (result.changed) {
    ProjectChanged();
    SetModified(true);
  }
}

void TexmillFrame::OnRemoveColourPoint(wxCommandEvent&)
{
  const unsigned before = m_colourList->GetCount();
  if (texmill::RemoveColourPoint(*m_colourList)) {
    ProjectChanged();
  }
  if (m_colourList->GetCount() != before) {
    SetModified(true);
  }
}
