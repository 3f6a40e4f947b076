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

#include <memory>

namespace texmill
{

namespace
{

wxString RowName(std::size_t n) { return wxString::Format("row%zu", n); }

// The background of a row whose value cannot be read or breaks a limit.
wxColour ProblemColour() { return wxColour(255, 220, 220); }

bool HasProblem(const ParameterRow& row) { return !row.readable || !row.problem.empty(); }

TreeItem ShownItemOf(const ModuleParameters& shown)
{
  return shown.module.IsOk() ? shown.module : shown.renderer.IsOk() ? shown.renderer : shown.project;
}

// Whether the grid built for shown has the rows of next: the same items in
// the same kinds of property, so that next needs new values only.
bool SameRows(const ModuleParameters& shown, const ModuleParameters& next)
{
  if (shown.module != next.module || shown.renderer != next.renderer || shown.project != next.project ||
      shown.type != next.type || shown.rows.size() != next.rows.size() ||
      shown.sourceChoices != next.sourceChoices) {
    return false;
  }
  for (std::size_t n = 0; n < shown.rows.size(); ++n) {
    const ParameterRow& a = shown.rows[n];
    const ParameterRow& b = next.rows[n];
    // An unlinked source's row has a choice more.
    if (a.item != b.item || a.kind != b.kind || a.param != b.param || a.readable != b.readable ||
        a.name != b.name || a.group != b.group ||
        (a.kind == RowKind::Source && (a.integer < 0) != (b.integer < 0))) {
      return false;
    }
  }
  return true;
}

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
  ModuleParameters next = ReadParameters(m_project, m_project.GetSelection());
  const TreeItem treeSelection = m_project.GetSelection();
  // The row of the item selected in the tree; and the help line with it.
  wxString treeRow;
  for (std::size_t n = 0; n < next.rows.size() && treeRow.empty(); ++n) {
    if (next.rows[n].item == treeSelection && treeSelection != m_project.GetRoot()) {
      treeRow = RowName(n);
    }
  }
  // The row the user was on stays while the tree's selection does: another
  // item chosen in the tree brings its own help.
  const bool sameItem = ShownItemOf(next) == before && before.IsOk();
  if (treeRow.empty() && sameItem && treeSelection == m_treeSelection) {
    treeRow = selectedName;
  }
  m_treeSelection = treeSelection;

  if (SameRows(m_shown, next)) {
    // A value changed (by a step made here, in the tree, or undone): the
    // grid, its selection and the field being typed in stay, so that keys
    // typed at once go on to the field, however quickly they come.
    // The field keeps its text when its own value was entered, or while
    // the user types a new one there.
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* editor = m_grid->GetEditorControl();
    const bool typing = focus != nullptr && editor != nullptr && (focus == editor || editor->IsDescendant(focus)) &&
                        m_grid->IsEditorsValueModified();
    Update(next, m_enteredInField || typing);
    m_enteredInField = false;
    if (treeRow.empty()) {
      if (m_grid->GetSelection() != nullptr) {
        m_grid->ClearSelection();
      }
    } else if (m_grid->GetSelection() == nullptr || m_grid->GetSelection()->GetName() != treeRow) {
      m_grid->SelectProperty(treeRow, false);
    }
  } else {
    // Keys typed in the row's field go on to its field in the rebuilt grid.
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* editor = m_grid->GetEditorControl();
    const bool editing =
      m_enteredInField || (focus != nullptr && editor != nullptr && (focus == editor || editor->IsDescendant(focus)));
    m_enteredInField = false;
    // And so does text typed there and not yet entered.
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
    m_shown = std::move(next);
    Fill();
    wxPGProperty* again = treeRow.empty() ? nullptr : m_grid->GetPropertyByName(treeRow);
    if (again != nullptr) {
      const bool sameRow = editing && sameItem && again->GetName() == selectedName;
      m_grid->SelectProperty(again, sameRow);
      wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(m_grid->GetEditorControl());
      if (sameRow && keepTyped && text != nullptr && text->GetValue() != typed) {
        text->ChangeValue(typed);
        text->SetSelection(typedFrom, typedTo);
        m_grid->EditorsValueWasModified();
      }
    }
  }
  m_note->SetLabel(wxString());
  ShowPoints();
  ShowRefusal(wxString());
  ShowHelp();
}

wxPGProperty* ParameterPanel::MakeProperty(const ParameterRow& row, const wxString& name) const
{
  if (!row.readable) {
    // Shown as typed; the user may fix it here or in the tree.
    return new wxStringProperty(row.name, name, row.value);
  }
  wxPGProperty* property = nullptr;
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
  return property;
}

void ParameterPanel::Fill()
{
  m_grid->Clear();
  m_problems.clear();
  wxString group;
  for (std::size_t n = 0; n < m_shown.rows.size(); ++n) {
    const ParameterRow& row = m_shown.rows[n];
    if (row.group != group) {
      group = row.group;
      m_grid->Append(new wxPropertyCategory(group, "group:" + group));
    }
    wxPGProperty* property = m_grid->Append(MakeProperty(row, RowName(n)));
    if (HasProblem(row)) {
      m_problems += (m_problems.empty() ? "" : "\n") + row.name + ": " + row.problem;
      property->SetBackgroundColour(ProblemColour());
    }
  }
}

void ParameterPanel::Update(const ModuleParameters& next, bool keepField)
{
  m_shown.sourceChoices = next.sourceChoices;
  m_shown.about = next.about;
  m_shown.index = next.index;
  m_problems.clear();
  for (std::size_t n = 0; n < next.rows.size(); ++n) {
    const ParameterRow& row = next.rows[n];
    const bool hadProblem = HasProblem(m_shown.rows[n]);
    const bool changed = m_shown.rows[n].value != row.value;
    m_shown.rows[n] = row;
    wxPGProperty* property = m_grid->GetPropertyByName(RowName(n));
    if (property == nullptr) {
      continue;
    }
    if (auto* real = dynamic_cast<RealProperty*>(property)) {
      real->Reread(row);
    } else if (auto* colour = dynamic_cast<ColourTextProperty*>(property)) {
      colour->Reread(row);
    }
    // The value as a new property of the row would hold it.
    std::unique_ptr<wxPGProperty> fresh(MakeProperty(row, RowName(n)));
    const wxVariant value = fresh->GetValue();
    if (property != m_grid->GetSelection()) {
      property->SetValue(value);
    } else if (keepField) {
      // The field's own value, or the user typing another there: its text
      // stays.
      if (changed) {
        property->SetValue(value, nullptr, 0);
      }
    } else {
      // The field shows the new value; steps may have left other text in
      // it.
      property->SetValue(value, nullptr, 0);
      const wxTextCtrl* text = dynamic_cast<const wxTextCtrl*>(m_grid->GetEditorControl());
      if (changed || (text != nullptr && text->GetValue() != property->GetValueAsString())) {
        m_grid->RefreshEditor();
      }
    }
    if (HasProblem(row)) {
      m_problems += (m_problems.empty() ? "" : "\n") + row.name + ": " + row.problem;
      if (!hadProblem) {
        property->SetBackgroundColour(ProblemColour());
      }
    } else if (hadProblem) {
      property->SetDefaultColours();
    }
  }
  m_grid->Refresh();
}

TreeItem ParameterPanel::ShownItem() const
{
  return ShownItemOf(m_shown);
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
  // A value entered in the field: the field keeps the keyboard, for the
  // next value typed at once.
  wxWindow* focus = wxWindow::FindFocus();
  wxWindow* editor = m_grid->GetEditorControl();
  m_enteredInField = focus != nullptr && editor != nullptr && (focus == editor || editor->IsDescendant(focus));
  if (m_enteredInField) {
    static_cast<ParameterGrid*>(m_grid)->KeepFieldFocus();
  }
  // The step selects the item it changed, which shows this module again.
  m_host.RecordStep(MakeLabelEdit(m_project, row->item, label), true);
  ShowSelection();
}

} // namespace texmill
