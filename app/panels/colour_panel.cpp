/*
 * Lets the user edit the colour points, the render surface and the seamless option, and reports
 * each change to the host as a step of the history. The list box holds the points; m_colourList
 * wraps it, and the gradient bar and the commands work through that wrapper. List commands copy
 * the entries first, change the list, then build a step from the old entries and the new list.
 * Setters called from code change the controls without recording anything, while the event
 * handlers do the recording.
 */
#include "app/panels/colour_panel.h"

#include "app/panels/gradient_bar.h"
#include "app/window_ids.h"
#include "render/colour_list.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <memory>
#include <utility>
#include <vector>

namespace texmill
{

namespace
{

// The toolkit's colour dialog in full mode.
class DialogColourChooser : public ColourChooser
{
public:
  explicit DialogColourChooser(wxWindow* parent) : m_parent(parent) {}

  // The three references carry the starting colour in and the chosen one out. They are written
  // only after OK with a valid colour, so a cancelled dialog leaves the caller's values as they
  // were.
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

ColourPanel::ColourPanel(wxWindow* parent, PanelHost& host, ValueReaders& readers, bool decimalComma)
  : wxPanel(parent, ID_PANEL2, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PANEL2"),
    m_host(host),
    m_readers(readers),
    m_decimalComma(decimalComma)
{
  // A single ampersand in a label marks a keyboard shortcut; the doubled one shows as a plain "&".
  wxStaticBoxSizer* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Render Colors && Surface Settings"));

  m_list = new wxListBox(this, ID_LISTBOXCOLORS, wxDefaultPosition, wxSize(350, 83), 0, nullptr, 0,
                         wxDefaultValidator, "ID_LISTBOXCOLORS");
  m_list->Append(DefaultFirstEntry(decimalComma));
  m_list->Append(DefaultLastEntry(decimalComma));
  m_list->SetToolTip(_("Doubleclick an item to pick RGB values."));
  // The wrapper needs the list box, and the bar is given a reference to the wrapper, so these
  // three are created in this order.
  m_colourList.reset(new ListBoxColours(m_list));
  m_bar = new GradientBar(this, host, *m_colourList, readers, decimalComma);
  box->Add(m_bar, 0, wxEXPAND | wxBOTTOM, 4);
  box->Add(m_list, 1, wxEXPAND, 5);

  wxBoxSizer* entryRow = new wxBoxSizer(wxHORIZONTAL);
  m_entry = new wxTextCtrl(this, ID_TEXTCTRLCOLOR, DefaultEntryText(decimalComma), wxDefaultPosition, wxDefaultSize,
                           0, wxDefaultValidator, "ID_TEXTCTRLCOLOR");
  entryRow->Add(m_entry, 1, wxALIGN_CENTER, 5);
  m_buttonAdd = new wxButton(this, ID_BUTTONCOLORADD, _("Add Point"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "ID_BUTTONCOLORADD");
  entryRow->Add(m_buttonAdd, 0, wxALIGN_CENTER, 5);
  m_buttonRemove = new wxButton(this, ID_BUTTONCOLORREMOVE, _("Remove"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "ID_BUTTONCOLORREMOVE");
  entryRow->Add(m_buttonRemove, 0, wxALIGN_CENTER, 5);
  box->Add(entryRow, 0, wxEXPAND, 5);

  // Style 0 with major dimension 3 stacks the choices in one column.
  wxBoxSizer* surfaceRow = new wxBoxSizer(wxHORIZONTAL);
  // Indexed by the surface's numeric value, which is also the radio box's selection index. Another
  // surface would need a larger array, a larger count below and another case in GetSurface.
  wxString surfaces[3];
  for (RenderSurface surface : kRenderSurfaces) {
    surfaces[static_cast<int>(surface)] = wxGetTranslation(SurfaceName(surface));
  }
  m_surface = new wxRadioBox(this, ID_RADIOBOXSURFACE, _("Select Render Surface"), wxDefaultPosition, wxDefaultSize,
                             3, surfaces, 3, 0, wxDefaultValidator, "ID_RADIOBOXSURFACE");
  m_surface->SetSelection(0);
  // A horizontal alignment flag means nothing in a horizontal row and the
  // toolkit refuses it.
  surfaceRow->Add(m_surface, 0, 0, 5);
  m_seamless = new wxCheckBox(this, ID_CHECKBOXSEAM, _("Seamless"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "ID_CHECKBOXSEAM");
  m_seamless->SetValue(false);
  m_seamless->SetToolTip(_("Output a tileable planar texture."));
  surfaceRow->Add(m_seamless, 1, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 13);
  box->Add(surfaceRow, 0, wxEXPAND, 5);

  SetSizer(box);
  box->Fit(this);
  box->SetSizeHints(this);
  // Nobody handles its erase event: see the frame.
  SetBackgroundStyle(wxBG_STYLE_SYSTEM);

  // The bar shows the list as it is after every change, whoever made it.
  m_colourList->SetChangeHandler([this] { m_bar->Refresh(); });
  // A selection made by the user goes straight to the list box and not through the wrapper's
  // change handler, so the bar is refreshed here as well.
  m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
    m_bar->Refresh();
    event.Skip();
  });
  m_list->Bind(wxEVT_LISTBOX_DCLICK, &ColourPanel::OnListDoubleClick, this);
  m_buttonAdd->Bind(wxEVT_BUTTON, &ColourPanel::OnAddPoint, this);
  m_buttonRemove->Bind(wxEVT_BUTTON, &ColourPanel::OnRemovePoint, this);
  m_surface->Bind(wxEVT_RADIOBOX, &ColourPanel::OnSurfaceSelected, this);
  m_seamless->Bind(wxEVT_CHECKBOX, &ColourPanel::OnSeamlessClicked, this);
}

RenderSurface ColourPanel::GetSurface() const
{
  // The choices are in the surfaces' order.
  const int selection = m_surface->GetSelection();
  return selection == 0 ? RenderSurface::Plane : selection == 1 ? RenderSurface::Cylinder : RenderSurface::Sphere;
}

// Setting the radio box from code sends no event, so this records no step. m_surfaceShown keeps
// the value for OnSurfaceSelected, which needs to know what was shown before the click.
void ColourPanel::SetSurface(RenderSurface surface)
{
  m_surface->SetSelection(static_cast<int>(surface));
  m_surfaceShown = surface;
  // Seamless tiling exists for the plane only. No relayout: the box keeps
  // its place.
  m_seamless->Show(surface == RenderSurface::Plane);
}

// Hiding the box does not clear it, so this can be true while a cylinder or sphere is selected;
// the tick is back when the plane is.
bool ColourPanel::IsSeamless() const
{
  return m_seamless->GetValue();
}

void ColourPanel::SetSeamless(bool seamless)
{
  m_seamless->SetValue(seamless);
}

// Each command's change to the list is one step of the history.

void ColourPanel::OnListDoubleClick(wxCommandEvent&)
{
  DialogColourChooser chooser(wxGetTopLevelParent(this));
  // Copied before the edit, because the step needs the old entries and the list is changed in
  // place.
  const std::vector<wxString> before = ColourEntries(*m_colourList);
  if (EditColourPoint(*m_colourList, chooser, m_readers)) {
    m_host.RecordStep(MakeColourListEdit(before, *m_colourList), false);
  }
}

void ColourPanel::OnAddPoint(wxCommandEvent&)
{
  const std::vector<wxString> before = ColourEntries(*m_colourList);
  const AddPointResult result = AddColourPoint(*m_colourList, m_entry->GetValue(), m_readers);
  // Resetting the entry field and changing the list are separate outcomes, so each is checked on
  // its own.
  if (result.resetEntry) {
    m_entry->SetValue(DefaultEntryText(m_decimalComma));
  }
  if (result.changed) {
    // The new entry is selected, as undoing and redoing its step select it.
    m_colourList->SetSelection(static_cast<int>(FirstColourChange(before, *m_colourList)));
    m_host.RecordStep(MakeColourListEdit(before, *m_colourList), false);
  }
}

void ColourPanel::OnRemovePoint(wxCommandEvent&)
{
  const std::vector<wxString> before = ColourEntries(*m_colourList);
  const bool changed = RemoveColourPoint(*m_colourList);
  // Every removal is a step and renders again, also when two or fewer
  // entries remain.
  std::unique_ptr<ProjectEdit> step = MakeColourListEdit(before, *m_colourList);
  // MakeColourListEdit can return no step. If the removal still reports a change, the host is told
  // so without anything being added to the history; if not, nothing happens.
  if (step) {
    m_host.RecordStep(std::move(step), false);
  } else if (changed) {
    m_host.ProjectChanged();
  }
}

void ColourPanel::OnSurfaceSelected(wxCommandEvent&)
{
  // The radio box already has its new selection when the event arrives, so the old surface comes
  // from m_surfaceShown. It must be read before SetSurface overwrites it.
  const RenderSurface before = m_surfaceShown;
  SetSurface(GetSurface());
  // Choosing the surface already shown has nothing to undo, so the host is notified but no step is
  // recorded.
  if (m_surfaceShown == before) {
    m_host.ProjectChanged();
    return;
  }
  m_host.RecordStep(MakeSurfaceEdit(before, m_surfaceShown), false);
}

void ColourPanel::OnSeamlessClicked(wxCommandEvent&)
{
  // The box has already flipped when the event arrives, so the old value is the opposite of the
  // current one: ticking it reads true and records a change from false to true.
  const bool seamless = m_seamless->GetValue();
  m_host.RecordStep(MakeSeamlessEdit(!seamless, seamless), false);
}

} // namespace texmill
