#include "app/panels/parameter_panel.h"

#include "app/panels/parameter_properties.h"
#include "app/panels/points_editor.h"

#include "project/catalogue.h"
#include "render/value_readers.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/propgrid/propgrid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace texmill
{

namespace
{

wxString RowName(std::size_t n) { return wxString::Format("row%zu", n); }

// A source's choice of the modules above; an unlinked one shows as such
// until another module is chosen.
wxPGProperty* SourceProperty(const ParameterRow& row, const wxString& name, const wxArrayString& choices)
{
  if (row.integer >= 0) {
    return new wxEnumProperty(row.name, name, choices, wxArrayInt(), row.integer);
  }
  wxArrayString labels = choices;
  wxArrayInt values;
  for (std::size_t n = 0; n < choices.size(); ++n) {
    values.Add(static_cast<int>(n));
  }
  labels.Add(kUnlinkedSource);
  values.Add(-1);
  return new wxEnumProperty(row.name, name, labels, values, -1);
}

} // namespace

ParameterPanel::ParameterPanel(wxWindow* parent, PanelHost& host, ProjectTree& project, bool decimalComma)
  : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PARAMETERPANEL"),
    m_host(host), m_project(project), m_decimalComma(decimalComma), m_gestureTimer(this)
{
  wxPropertyGrid::RegisterAdditionalEditors();
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  m_grid = new ParameterGrid(this);
  m_grid->SetValidationFailureBehavior(wxPG_VFB_STAY_IN_PROPERTY | wxPG_VFB_MARK_CELL | wxPG_VFB_SHOW_MESSAGE);
  column->Add(m_grid, 1, wxEXPAND, 0);
  m_points = new PointsEditor(this, [this](const std::vector<double>& values) { return WritePoints(values); });
  m_points->Hide();
  column->Add(m_points, 0, wxTOP | wxEXPAND, 5);
  m_note = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1), wxST_NO_AUTORESIZE);
  column->Add(m_note, 0, wxTOP | wxEXPAND, 5);
  // Tall enough for the parameter's meaning and range and the type's
  // purpose, wrapped to the panel's width.
  m_help = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1), wxST_NO_AUTORESIZE);
  m_help->SetMinSize(wxSize(260, kHelpLines * m_help->GetCharHeight()));
  column->Add(m_help, 0, wxTOP | wxEXPAND, 5);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    CallAfter([this] { WrapHelp(); });
  });
  SetSizer(column);
  SetBackgroundStyle(wxBG_STYLE_SYSTEM);

  m_grid->Bind(wxEVT_PG_CHANGING, &ParameterPanel::OnChanging, this);
  m_grid->Bind(wxEVT_PG_CHANGED, &ParameterPanel::OnChanged, this);
  // The wheel over the selected row's number field steps it: the toolkit
  // gives the turn to the grid, which would scroll.
  m_grid->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
    wxWindow* field = m_grid->GetEditorControl();
    wxPGProperty* property = m_grid->GetSelection();
    const RowKind kind = RowOf(property) != nullptr ? RowOf(property)->kind : RowKind::Bool;
    if (field == nullptr || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL ||
        (kind != RowKind::Real && kind != RowKind::Int) ||
        !field->GetScreenRect().Contains(wxGetMousePosition())) {
      event.Skip();
      return;
    }
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    int ticks = event.GetWheelRotation() / delta;
    if (ticks == 0 && event.GetWheelRotation() != 0) {
      ticks = event.GetWheelRotation() > 0 ? 1 : -1;
    }
    if (ticks != 0) {
      Step(property, ticks, event.ShiftDown(), false);
    }
  });
  m_grid->Bind(wxEVT_PG_SELECTED, [this](wxPropertyGridEvent&) {
    EndGesture();
    ShowHelp();
  });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndGesture(); }, m_gestureTimer.GetId());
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

wxString ParameterPanel::ExplainRefusal(wxPGProperty* property, const wxString& message) const
{
  const ParameterRow* row = RowOf(property);
  if (row == nullptr) {
    return message;
  }
  // What the row takes, in plain words, when the grid gives its own words
  // only (text that is no value of the row's kind).
  if (message.empty() || message.StartsWith(wxGetTranslation("You have entered invalid value."))) {
    return row->key + ": " + row->help;
  }
  return message;
}

void ParameterPanel::Rebuild()
{
  m_rebuildPending = false;
  if (InGesture()) {
    // The grid's editor is the one stepping: it stays until the gesture
    // ends.
    m_rebuildAfterGesture = true;
    return;
  }
  // The row the user was on stays selected when the same module shows.
  const TreeItem before = ShownItem();
  wxPGProperty* selected = m_grid->GetSelection();
  const wxString selectedName = selected != nullptr ? selected->GetName() : wxString();
  // Keys typed in the row's field go on to its field in the rebuilt grid.
  wxWindow* focus = wxWindow::FindFocus();
  wxWindow* editor = m_grid->GetEditorControl();
  const bool editing = m_enteredInField ||
                       (focus != nullptr && editor != nullptr && (focus == editor || editor->IsDescendant(focus)));
  m_enteredInField = false;
  // And so does text typed there and not yet entered: a rebuild that the
  // last value's step asked for must not throw the next one away, however
  // quickly it follows.
  wxString typed;
  long typedFrom = 0;
  long typedTo = 0;
  bool keepTyped = false;
  if (editing && selected != nullptr) {
    if (const wxTextCtrl* text = dynamic_cast<const wxTextCtrl*>(editor)) {
      typed = text->GetValue();
      text->GetSelection(&typedFrom, &typedTo);
      keepTyped = m_grid->IsEditorsValueModified() && typed != selected->GetValueAsString();
    }
  }

  m_shown = ReadParameters(m_project, m_project.GetSelection());
  m_grid->Clear();
  m_problems.clear();
  wxString group;
  for (std::size_t n = 0; n < m_shown.rows.size(); ++n) {
    const ParameterRow& row = m_shown.rows[n];
    if (row.group != group) {
      group = row.group;
      m_grid->Append(new wxPropertyCategory(group, "group:" + group));
    }
    const wxString name = RowName(n);
    wxPGProperty* property = nullptr;
    if (!row.readable) {
      // Shown as typed; the user may fix it here or in the tree.
      property = new wxStringProperty(row.name, name, row.value);
    } else {
      switch (row.kind) {
      case RowKind::Real:
        property = new RealProperty(row.name, name, row, m_decimalComma);
        property->SetEditor(StepEditor::Get());
        break;
      case RowKind::ProjectName:
        property = new wxStringProperty(row.name, name, row.value);
        break;
      case RowKind::Int:
      case RowKind::ProjectSide:
        property = new wxIntProperty(row.name, name, row.integer);
        property->SetAttribute(wxPG_ATTR_MIN, row.param->lower);
        property->SetAttribute(wxPG_ATTR_MAX, row.param->upper);
        property->SetEditor(StepEditor::Get());
        if (wxString(row.param->key) == "Seed") {
          property->SetAttribute(StepEditor::kExtraAttribute, _("New"));
        }
        break;
      case RowKind::Quality:
        property = new wxEnumProperty(row.name, name, QualityNames(), wxArrayInt(), row.integer);
        break;
      case RowKind::Bool:
        property = new wxBoolProperty(row.name, name, row.boolean);
        property->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        break;
      case RowKind::Source:
        property = SourceProperty(row, name, m_shown.sourceChoices);
        break;
      case RowKind::CurvePoints:
      case RowKind::TerracePoints:
        property = new wxStringProperty(row.name, name, row.value);
        break;
      case RowKind::Colour:
        property = new ColourTextProperty(row.name, name, row);
        break;
      }
    }
    m_grid->Append(property);
    if (!row.readable || !row.problem.empty()) {
      m_problems += (m_problems.empty() ? "" : "\n") + row.name + ": " + row.problem;
      property->SetBackgroundColour(wxColour(255, 220, 220));
    }
  }
  const TreeItem shown = ShownItem();
  // The row of the item selected in the tree; and the help line with it.
  const TreeItem treeSelection = m_project.GetSelection();
  wxPGProperty* again = nullptr;
  for (std::size_t n = 0; n < m_shown.rows.size() && again == nullptr; ++n) {
    if (m_shown.rows[n].item == treeSelection && treeSelection != m_project.GetRoot()) {
      again = m_grid->GetPropertyByName(RowName(n));
    }
  }
  // The row the user was on stays while the tree's selection does: another
  // item chosen in the tree brings its own help.
  if (again == nullptr && shown.IsOk() && shown == before && !selectedName.empty() &&
      treeSelection == m_treeSelection) {
    again = m_grid->GetPropertyByName(selectedName);
  }
  m_treeSelection = treeSelection;
  if (again != nullptr) {
    const bool sameRow = editing && shown == before && again->GetName() == selectedName;
    m_grid->SelectProperty(again, sameRow);
    wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(m_grid->GetEditorControl());
    if (sameRow && keepTyped && text != nullptr && text->GetValue() != typed) {
      text->ChangeValue(typed);
      text->SetSelection(typedFrom, typedTo);
      m_grid->EditorsValueWasModified();
    }
  }
  m_note->SetLabel(wxString());
  ShowPoints();
  ShowRefusal(wxString());
  ShowHelp();
}

TreeItem ParameterPanel::ShownItem() const
{
  return m_shown.module.IsOk() ? m_shown.module : m_shown.renderer.IsOk() ? m_shown.renderer : m_shown.project;
}

void ParameterPanel::ShowPoints()
{
  const ParameterRow* points = nullptr;
  bool invert = false;
  for (const ParameterRow& row : m_shown.rows) {
    if (row.kind == RowKind::CurvePoints || row.kind == RowKind::TerracePoints) {
      points = &row;
    } else if (row.kind == RowKind::Bool && row.readable) {
      invert = row.boolean;
    }
  }
  wxString why;
  const std::vector<double> values = points != nullptr ? ReadPointValues(points->value) : std::vector<double>();
  // A list the table cannot show stays for the grid's text row to fix.
  const bool show = points != nullptr && points->readable && CheckPoints(points->kind, values, why);
  if (show) {
    m_points->ShowPoints(points->kind == RowKind::CurvePoints, values, invert, m_decimalComma);
  }
  if (m_points->IsShown() != show) {
    m_points->Show(show);
    Layout();
  }
}

bool ParameterPanel::WritePoints(const std::vector<double>& values)
{
  EndGesture();
  const ParameterRow* points = nullptr;
  for (const ParameterRow& row : m_shown.rows) {
    if (row.kind == RowKind::CurvePoints || row.kind == RowKind::TerracePoints) {
      points = &row;
    }
  }
  wxString why;
  const wxString text = FormatPoints(values, m_decimalComma);
  if (points == nullptr || !CheckPoints(points->kind, values, why) ||
      !CheckTypedValue(*points, m_shown.sourceChoices, text, why)) {
    ShowRefusal(why);
    return false;
  }
  ShowRefusal(wxString());
  const wxString label = ParameterLabel(*points, text);
  if (label == m_project.GetLabel(points->item)) {
    return true;
  }
  m_host.RecordStep(MakeLabelEdit(m_project, points->item, label), true);
  ShowSelection();
  return true;
}

void ParameterPanel::ShowHelp()
{
  // The selected row's item, then what holds it.
  const ParameterRow* row = RowOf(m_grid->GetSelection());
  const wxString text = row != nullptr ? row->name + ": " + row->help + "\n" + row->about : m_shown.about;
  if (m_helpText != text) {
    m_helpText = text;
    m_helpWidth = 0;
    WrapHelp();
  }
}

void ParameterPanel::WrapHelp()
{
  const int width = m_help->GetClientSize().x > 0 ? m_help->GetClientSize().x : 260;
  if (m_helpWidth == width) {
    return;
  }
  m_helpWidth = width;
  m_help->SetLabel(m_helpText);
  m_help->Wrap(width);
  // Grows for a text longer than the lines it keeps.
  const int lines = static_cast<int>(m_help->GetLabel().Freq('\n')) + 1;
  const int height = wxMax(kHelpLines, lines) * m_help->GetCharHeight();
  if (m_help->GetMinSize().y != height) {
    m_help->SetMinSize(wxSize(260, height));
    Layout();
  }
  m_help->Refresh();
}

const ParameterRow* ParameterPanel::RowOf(const wxPropertyGridEvent& event) const
{
  return RowOf(event.GetProperty());
}

const ParameterRow* ParameterPanel::RowOf(const wxPGProperty* property) const
{
  if (property == nullptr) {
    return nullptr;
  }
  wxString number;
  unsigned long n = 0;
  if (!property->GetName().StartsWith("row", &number) || !number.ToULong(&n) || n >= m_shown.rows.size()) {
    return nullptr;
  }
  return &m_shown.rows[n];
}

wxString ParameterPanel::ValueText(const ParameterRow& row, const wxVariant& value) const
{
  if (!row.readable || value.GetType() == "string") {
    if (row.kind == RowKind::Source) {
      // As in the tree: an index or a label alone is completed.
      return CompleteSourceLabel(m_project, row.item, ParameterLabel(row, value.GetString())).AfterFirst('=');
    }
    return value.GetString();
  }
  switch (row.kind) {
  case RowKind::Real:
    return FormatReal(value.GetDouble(), m_decimalComma);
  case RowKind::Int:
  case RowKind::ProjectSide:
    return wxString::Format("%ld", value.GetLong());
  case RowKind::Quality:
    return QualityNames()[static_cast<size_t>(value.GetLong())];
  case RowKind::Bool:
    return value.GetBool() ? "true" : "false";
  case RowKind::Source: {
    const long index = value.GetLong();
    if (index < 0) {
      return kUnlinkedSource;
    }
    return index >= 0 && static_cast<size_t>(index) < m_shown.sourceChoices.size()
             ? m_shown.sourceChoices[static_cast<size_t>(index)]
             : wxString();
  }
  case RowKind::CurvePoints:
  case RowKind::TerracePoints:
  case RowKind::Colour:
  case RowKind::ProjectName:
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
  // A typed value after steps: the steps are a step of their own.
  EndGesture();
  const ParameterRow* row = RowOf(event);
  if (row == nullptr) {
    return;
  }
  const wxString label = ParameterLabel(*row, ValueText(*row, event.GetProperty()->GetValue()));
  if (label == m_project.GetLabel(row->item)) {
    return;
  }
  // A value entered in the field: the field keeps the keyboard in the
  // rebuilt grid, for the next value typed at once.
  wxWindow* focus = wxWindow::FindFocus();
  wxWindow* editor = m_grid->GetEditorControl();
  m_enteredInField = focus != nullptr && editor != nullptr && (focus == editor || editor->IsDescendant(focus));
  // The step selects the item it changed, which shows this module again.
  m_host.RecordStep(MakeLabelEdit(m_project, row->item, label), true);
  ShowSelection();
}

} // namespace texmill
