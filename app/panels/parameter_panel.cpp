#include "app/panels/parameter_panel.h"

#include "project/module_help.h"
#include "render/value_readers.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

namespace texmill
{

namespace
{

/// Sends the grid's refusals to the panel's line instead of a message box.
class ParameterGrid : public wxPropertyGrid
{
public:
  ParameterGrid(ParameterPanel* panel)
    : wxPropertyGrid(panel, wxID_ANY, wxDefaultPosition, wxSize(260, -1), wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER),
      m_panel(panel)
  {
  }

protected:
  void DoShowPropertyError(wxPGProperty*, const wxString& msg) override { m_panel->ShowRefusal(msg); }
  void DoHidePropertyError(wxPGProperty*) override { m_panel->ShowRefusal(wxString()); }

private:
  ParameterPanel* m_panel;
};

/// A real number shown as its label holds it, read with '.' or ',' as the
/// decimal separator whatever the locale, written in the program's format.
class RealProperty : public wxFloatProperty
{
public:
  RealProperty(const wxString& label, const wxString& name, const ParameterRow& row, bool decimalComma)
    : wxFloatProperty(label, name, row.real), m_text(row.value), m_read(row.real), m_decimalComma(decimalComma)
  {
  }

  wxString ValueToString(wxVariant& value, int) const override
  {
    const double v = value.GetDouble();
    return v == m_read ? m_text : FormatReal(v, m_decimalComma);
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
  bool m_decimalComma;
};

/// About a tenth of the value's order of magnitude: 0.1 for 1.0, 10 for
/// 250.
double SpinStep(double value)
{
  const double size = std::fabs(value);
  if (!(size > 0.0) || !std::isfinite(size)) {
    return 0.1;
  }
  return std::pow(10.0, std::floor(std::log10(size)) - 1.0);
}

wxString RowName(std::size_t n) { return wxString::Format("row%zu", n); }

} // namespace

ParameterPanel::ParameterPanel(wxWindow* parent, PanelHost& host, ProjectTree& project, bool decimalComma)
  : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PARAMETERPANEL"),
    m_host(host), m_project(project), m_decimalComma(decimalComma)
{
  wxPropertyGrid::RegisterAdditionalEditors();
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  m_grid = new ParameterGrid(this);
  m_grid->SetValidationFailureBehavior(wxPG_VFB_STAY_IN_PROPERTY | wxPG_VFB_MARK_CELL | wxPG_VFB_SHOW_MESSAGE);
  column->Add(m_grid, 1, wxEXPAND, 0);
  m_note = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1), wxST_NO_AUTORESIZE);
  column->Add(m_note, 0, wxTOP | wxEXPAND, 5);
  m_help = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1), wxST_NO_AUTORESIZE);
  column->Add(m_help, 0, wxTOP | wxEXPAND, 5);
  SetSizer(column);
  SetBackgroundStyle(wxBG_STYLE_SYSTEM);

  m_grid->Bind(wxEVT_PG_CHANGING, &ParameterPanel::OnChanging, this);
  m_grid->Bind(wxEVT_PG_CHANGED, &ParameterPanel::OnChanged, this);
  m_grid->Bind(wxEVT_PG_SELECTED, [this](wxPropertyGridEvent&) { ShowHelp(); });
  Rebuild();
}

void ParameterPanel::ShowSelection()
{
  if (m_rebuildPending) {
    return;
  }
  m_rebuildPending = true;
  CallAfter(&ParameterPanel::Rebuild);
}

void ParameterPanel::ShowRefusal(const wxString& why)
{
  const wxString text = why.empty() ? m_problems : why;
  if (m_note->GetLabel() != text) {
    m_note->SetLabel(text);
    m_note->SetToolTip(text);
    m_note->Wrap(m_note->GetClientSize().x > 0 ? m_note->GetClientSize().x : 260);
    Layout();
  }
}

void ParameterPanel::Rebuild()
{
  m_rebuildPending = false;
  // The row the user was on stays selected when the same module shows.
  const TreeItem before = m_shown.module;
  wxPGProperty* selected = m_grid->GetSelection();
  const wxString selectedName = selected != nullptr ? selected->GetName() : wxString();

  m_shown = ReadModuleParameters(m_project, m_project.GetSelection());
  m_grid->Clear();
  m_problems.clear();
  for (std::size_t n = 0; n < m_shown.rows.size(); ++n) {
    const ParameterRow& row = m_shown.rows[n];
    const wxString name = RowName(n);
    wxPGProperty* property = nullptr;
    if (!row.readable) {
      // Shown as typed; the user may fix it here or in the tree.
      property = new wxStringProperty(row.key, name, row.value);
      m_problems += (m_problems.empty() ? "" : "\n") + row.key + ": " + row.problem;
    } else {
      switch (row.param->kind) {
      case ParamKind::Real:
      case ParamKind::UpperBound:
        property = new RealProperty(row.key, name, row, m_decimalComma);
        property->SetAttribute(wxPG_ATTR_SPINCTRL_STEP, SpinStep(row.real));
        property->SetAttribute(wxPG_ATTR_SPINCTRL_MOTION, true);
        property->SetEditor(wxPGEditor_SpinCtrl);
        break;
      case ParamKind::Int:
        property = new wxIntProperty(row.key, name, row.integer);
        property->SetAttribute(wxPG_ATTR_MIN, row.param->lower);
        property->SetAttribute(wxPG_ATTR_MAX, row.param->upper);
        property->SetEditor(wxPGEditor_SpinCtrl);
        break;
      case ParamKind::Quality:
        property = new wxEnumProperty(row.key, name, QualityNames(), wxArrayInt(), row.integer);
        break;
      case ParamKind::Bool:
        property = new wxBoolProperty(row.key, name, row.boolean);
        property->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        break;
      case ParamKind::Source:
        property = new wxEnumProperty(row.key, name, m_shown.sourceChoices, wxArrayInt(), row.integer);
        break;
      case ParamKind::CurvePoints:
      case ParamKind::TerracePoints:
        property = new wxStringProperty(row.key, name, row.value);
        break;
      }
    }
    m_grid->Append(property);
    if (!row.readable) {
      property->SetBackgroundColour(wxColour(255, 220, 220));
    }
  }
  if (m_shown.module == before && !selectedName.empty()) {
    if (wxPGProperty* again = m_grid->GetPropertyByName(selectedName)) {
      m_grid->SelectProperty(again);
    }
  }
  m_note->SetLabel(wxString());
  ShowRefusal(wxString());
  ShowHelp();
}

void ParameterPanel::ShowHelp()
{
  wxString text;
  wxPGProperty* selected = m_grid->GetSelection();
  unsigned long n = 0;
  if (m_shown.type != nullptr && selected != nullptr && selected->GetName().Mid(3).ToULong(&n) &&
      n < m_shown.rows.size()) {
    text = m_shown.rows[n].key + ": " + ParameterHelp(*m_shown.type, *m_shown.rows[n].param) + "\n";
  }
  if (m_shown.type != nullptr) {
    text += wxString(m_shown.type->name) + ": " + ModuleTypeHelp(m_shown.type->name);
  }
  if (m_help->GetLabel() != text) {
    m_help->SetLabel(text);
    m_help->Wrap(m_help->GetClientSize().x > 0 ? m_help->GetClientSize().x : 260);
    Layout();
  }
}

const ParameterRow* ParameterPanel::RowOf(const wxPropertyGridEvent& event) const
{
  wxPGProperty* property = event.GetProperty();
  if (property == nullptr) {
    return nullptr;
  }
  unsigned long n = 0;
  if (!property->GetName().Mid(3).ToULong(&n) || n >= m_shown.rows.size()) {
    return nullptr;
  }
  return &m_shown.rows[n];
}

wxString ParameterPanel::ValueText(const ParameterRow& row, const wxVariant& value) const
{
  if (!row.readable || value.GetType() == "string") {
    return value.GetString();
  }
  switch (row.param->kind) {
  case ParamKind::Real:
  case ParamKind::UpperBound:
    return FormatReal(value.GetDouble(), m_decimalComma);
  case ParamKind::Int:
    return wxString::Format("%ld", value.GetLong());
  case ParamKind::Quality:
    return QualityNames()[static_cast<size_t>(value.GetLong())];
  case ParamKind::Bool:
    return value.GetBool() ? "true" : "false";
  case ParamKind::Source: {
    const long index = value.GetLong();
    return index >= 0 && static_cast<size_t>(index) < m_shown.sourceChoices.size()
             ? m_shown.sourceChoices[static_cast<size_t>(index)]
             : wxString();
  }
  case ParamKind::CurvePoints:
  case ParamKind::TerracePoints:
    break;
  }
  return value.GetString();
}

void ParameterPanel::OnChanging(wxPropertyGridEvent& event)
{
  const ParameterRow* row = RowOf(event);
  if (row == nullptr) {
    event.Veto();
    return;
  }
  // Checked as the label's reader and the module would check it: nothing
  // is written that the render would refuse.
  wxString why;
  if (!CheckTypedValue(*row, m_shown.sourceChoices, ValueText(*row, event.GetValue()), why)) {
    event.Veto();
    event.SetValidationFailureBehavior(wxPG_VFB_STAY_IN_PROPERTY | wxPG_VFB_MARK_CELL | wxPG_VFB_SHOW_MESSAGE);
    event.SetValidationFailureMessage(why);
  }
}

void ParameterPanel::OnChanged(wxPropertyGridEvent& event)
{
  const ParameterRow* row = RowOf(event);
  if (row == nullptr) {
    return;
  }
  const wxString label = ParameterLabel(*row, ValueText(*row, event.GetProperty()->GetValue()));
  if (label == m_project.GetLabel(row->item)) {
    return;
  }
  // The step selects the item it changed, which shows this module again.
  m_host.RecordStep(MakeLabelEdit(m_project, row->item, label), true);
  ShowSelection();
}

} // namespace texmill
