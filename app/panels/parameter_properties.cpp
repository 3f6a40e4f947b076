/*
 * Paints the swatch of the light's colour and runs its colour dialog. Both read the numbers in
 * m_colour, while the property's value is text, so a chosen colour goes back as rgba text.
 */
#include "app/panels/parameter_properties.h"

#include <wx/colordlg.h>
#include <wx/dc.h>

namespace texmill
{

void ColourTextProperty::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&)
{
  // The renderer uses the colour without its alpha: so does the swatch.
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(wxColour(static_cast<unsigned char>(m_colour.red), static_cast<unsigned char>(m_colour.green),
                               static_cast<unsigned char>(m_colour.blue))));
  dc.DrawRectangle(rect);
}

bool ColourTextProperty::DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value)
{
  wxColourData data;
  data.SetChooseFull(true);
  data.SetChooseAlpha(true);
  data.SetColour(wxColour(static_cast<unsigned char>(m_colour.red), static_cast<unsigned char>(m_colour.green),
                          static_cast<unsigned char>(m_colour.blue), static_cast<unsigned char>(m_colour.alpha)));
  wxColourDialog dialog(grid, &data);
  // On Cancel, value stays untouched and false tells the grid that nothing changed.
  if (dialog.ShowModal() != wxID_OK) {
    return false;
  }
  const wxColour chosen = dialog.GetColourData().GetColour();
  if (!chosen.IsOk()) {
    return false;
  }
  RgbaValues picked;
  picked.red = chosen.Red();
  picked.green = chosen.Green();
  picked.blue = chosen.Blue();
  picked.alpha = chosen.Alpha();
  // m_colour keeps the old colour here; Reread is what sets it, so the swatch follows the row and
  // not the dialog.
  value = FormatRgba(picked);
  return true;
}

} // namespace texmill
