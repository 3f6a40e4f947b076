// parameter_properties.h: the parameter panel's grid and its property
// kinds (a real number shown as its label holds it; the light's colour with
// its alpha).

#ifndef TEXMILL_APP_PANELS_PARAMETER_PROPERTIES_H
#define TEXMILL_APP_PANELS_PARAMETER_PROPERTIES_H

#include "app/panels/parameter_panel.h"
#include "project/values.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/propgrid/propgrid.h>

namespace texmill
{

/// Sends the grid's refusals to the panel's line instead of a message box.
class ParameterGrid : public wxPropertyGrid
{
public:
  ParameterGrid(ParameterPanel* panel)
    : wxPropertyGrid(panel, wxID_ANY, wxDefaultPosition, wxSize(260, -1), wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER),
      m_panel(panel)
  {
    // The grid takes the keyboard from the field at Enter; keys typed at
    // once would then go to the window's menus (Ctrl+A) or nowhere.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
      event.Skip();
      wxWindow* field = GetEditorControl();
      if (m_keepFieldFocus && field != nullptr) {
        m_keepFieldFocus = false;
        field->SetFocus();
      }
    });
  }

  /// The value entered in the selected row's field: the field keeps the
  /// keyboard while the current event is handled.
  void KeepFieldFocus()
  {
    m_keepFieldFocus = true;
    CallAfter([this] { m_keepFieldFocus = false; });
  }

protected:
  void DoShowPropertyError(wxPGProperty* property, const wxString& msg) override
  {
    m_panel->ShowRefusal(m_panel->ExplainRefusal(property, msg));
  }
  void DoHidePropertyError(wxPGProperty*) override { m_panel->ShowRefusal(wxString()); }

private:
  ParameterPanel* m_panel;
  bool m_keepFieldFocus = false;
};

/// A real number shown as its label holds it, read with '.' or ',' as the
/// decimal separator whatever the locale, written in the program's format.
class RealProperty : public wxFloatProperty
{
public:
  RealProperty(const wxString& label, const wxString& name, const ParameterRow& row, bool decimalComma)
    : wxFloatProperty(label, name, row.real), m_text(row.value), m_read(row.real), m_format(NumberFormat::FromComma(decimalComma))
  {
  }

  /// The row read again: the label's text for the value it holds.
  void Reread(const ParameterRow& row)
  {
    m_text = row.value;
    m_read = row.real;
  }

  wxString ValueToString(wxVariant& value, int) const override
  {
    const double v = value.GetDouble();
    return v == m_read ? m_text : m_format.Real(v);
  }

  bool StringToValue(wxVariant& variant, const wxString& text, int) const override
  {
    double v = 0.0;
    if (!ConvertNumber(text.Strip(wxString::both), v)) {
      return false;
    }
    if (variant.IsNull() || variant.GetDouble() != v) {
      variant = v;
      return true;
    }
    return false;
  }

private:
  wxString m_text;
  double m_read;
  NumberFormat m_format;
};

/// The light's colour: its rgba text in a field, a swatch of the colour
/// beside it, and a button that opens the colour dialog with alpha (the
/// grid's own colour property would lose the alpha).
class ColourTextProperty : public wxEditorDialogProperty
{
public:
  ColourTextProperty(const wxString& label, const wxString& name, const ParameterRow& row)
    : wxEditorDialogProperty(label, name), m_colour(row.colour)
  {
    SetValue(row.value);
  }

  /// The row read again: the swatch's colour.
  void Reread(const ParameterRow& row) { m_colour = row.colour; }

  const wxPGEditor* DoGetEditorClass() const override { return wxPGEditor_TextCtrlAndButton; }

  wxString ValueToString(wxVariant& value, int) const override { return value.GetString(); }

  bool StringToValue(wxVariant& variant, const wxString& text, int) const override
  {
    if (variant.IsNull() || variant.GetString() != text) {
      variant = text;
      return true;
    }
    return false;
  }

  wxSize OnMeasureImage(int) const override { return wxPG_DEFAULT_IMAGE_SIZE; }

  void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&) override;

protected:
  bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

private:
  RgbaValues m_colour;
};

} // namespace texmill

#endif
