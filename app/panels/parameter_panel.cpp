#include "app/panels/parameter_panel.h"

#include "app/panels/points_editor.h"

#include "render/value_readers.h"

#include <wx/colordlg.h>
#include <wx/dc.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <wx/textctrl.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <random>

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

  void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&) override
  {
    // The renderer uses the colour without its alpha: so does the swatch.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(static_cast<unsigned char>(m_colour.red), static_cast<unsigned char>(m_colour.green),
                                 static_cast<unsigned char>(m_colour.blue))));
    dc.DrawRectangle(rect);
  }

protected:
  bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override
  {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetChooseAlpha(true);
    data.SetColour(wxColour(static_cast<unsigned char>(m_colour.red), static_cast<unsigned char>(m_colour.green),
                            static_cast<unsigned char>(m_colour.blue), static_cast<unsigned char>(m_colour.alpha)));
    wxColourDialog dialog(grid, &data);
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
    value = FormatRgba(picked);
    return true;
  }

private:
  RgbaValues m_colour;
};

/// About a tenth of the value's order of magnitude, as a power of ten: -1
/// (0.1) for 1.0, 1 (10) for 250.
int SpinStepExponent(double value)
{
  const double size = std::fabs(value);
  if (!(size > 0.0) || !std::isfinite(size)) {
    return -1;
  }
  return static_cast<int>(std::floor(std::log10(size))) - 1;
}

/// value stepped by ticks steps of 10^exponent, without the binary noise
/// of the sum (0.3, not 0.30000000000000004): twelve significant digits.
double StepReal(double value, int ticks, int exponent)
{
  const double stepped = value + ticks * std::pow(10.0, exponent);
  char buffer[64];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, stepped, std::chars_format::general, 12);
  double exact = stepped;
  std::from_chars(buffer, end.ptr, exact);
  return exact;
}

wxString RowName(std::size_t n) { return wxString::Format("row%zu", n); }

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
  const TreeItem before = m_shown.module.IsOk() ? m_shown.module : m_shown.renderer;
  wxPGProperty* selected = m_grid->GetSelection();
  const wxString selectedName = selected != nullptr ? selected->GetName() : wxString();
  // Keys typed in the row's field go on to its field in the rebuilt grid.
  wxWindow* focus = wxWindow::FindFocus();
  wxWindow* editor = m_grid->GetEditorControl();
  const bool editing = focus != nullptr && editor != nullptr && (focus == editor || editor->IsDescendant(focus));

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
      property = new wxStringProperty(row.key, name, row.value);
    } else {
      switch (row.kind) {
      case RowKind::Real:
        property = new RealProperty(row.key, name, row, m_decimalComma);
        property->SetEditor(StepEditor::Get());
        break;
      case RowKind::Int:
        property = new wxIntProperty(row.key, name, row.integer);
        property->SetAttribute(wxPG_ATTR_MIN, row.param->lower);
        property->SetAttribute(wxPG_ATTR_MAX, row.param->upper);
        property->SetEditor(StepEditor::Get());
        if (wxString(row.param->key) == "Seed") {
          property->SetAttribute(StepEditor::kExtraAttribute, _("New"));
        }
        break;
      case RowKind::Quality:
        property = new wxEnumProperty(row.key, name, QualityNames(), wxArrayInt(), row.integer);
        break;
      case RowKind::Bool:
        property = new wxBoolProperty(row.key, name, row.boolean);
        property->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        break;
      case RowKind::Source:
        property = new wxEnumProperty(row.key, name, m_shown.sourceChoices, wxArrayInt(), row.integer);
        break;
      case RowKind::CurvePoints:
      case RowKind::TerracePoints:
        property = new wxStringProperty(row.key, name, row.value);
        break;
      case RowKind::Colour:
        property = new ColourTextProperty(row.key, name, row);
        break;
      }
    }
    m_grid->Append(property);
    if (!row.readable || !row.problem.empty()) {
      m_problems += (m_problems.empty() ? "" : "\n") + row.key + ": " + row.problem;
      property->SetBackgroundColour(wxColour(255, 220, 220));
    }
  }
  const TreeItem shown = m_shown.module.IsOk() ? m_shown.module : m_shown.renderer;
  wxPGProperty* again = nullptr;
  if (m_shown.renderer.IsOk()) {
    // The row of the item selected in the tree.
    for (std::size_t n = 0; n < m_shown.rows.size() && again == nullptr; ++n) {
      if (m_shown.rows[n].item == m_project.GetSelection()) {
        again = m_grid->GetPropertyByName(RowName(n));
      }
    }
  }
  if (again == nullptr && shown.IsOk() && shown == before && !selectedName.empty()) {
    again = m_grid->GetPropertyByName(selectedName);
  }
  if (again != nullptr) {
    m_grid->SelectProperty(again, editing && shown == before && again->GetName() == selectedName);
  }
  m_note->SetLabel(wxString());
  ShowPoints();
  ShowRefusal(wxString());
  ShowHelp();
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
  const wxString text = row != nullptr ? row->key + ": " + row->help + "\n" + row->about : m_shown.about;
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
    return wxString::Format("%ld", value.GetLong());
  case RowKind::Quality:
    return QualityNames()[static_cast<size_t>(value.GetLong())];
  case RowKind::Bool:
    return value.GetBool() ? "true" : "false";
  case RowKind::Source: {
    const long index = value.GetLong();
    return index >= 0 && static_cast<size_t>(index) < m_shown.sourceChoices.size()
             ? m_shown.sourceChoices[static_cast<size_t>(index)]
             : wxString();
  }
  case RowKind::CurvePoints:
  case RowKind::TerracePoints:
  case RowKind::Colour:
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
  // The step selects the item it changed, which shows this module again.
  m_host.RecordStep(MakeLabelEdit(m_project, row->item, label), true);
  ShowSelection();
}

void ParameterPanel::Step(wxPGProperty* property, int ticks, bool fine, bool held)
{
  const ParameterRow* row = RowOf(property);
  if (row == nullptr || !row->readable || ticks == 0) {
    return;
  }
  if (m_gesture.IsOk() && m_gesture != row->item) {
    EndGesture();
  }
  // Steps go on from what the field shows, a value typed but not yet
  // entered included.
  wxString shown = property->GetValueAsString();
  if (m_grid->GetSelection() == property) {
    if (wxTextCtrl* text = wxDynamicCast(m_grid->GetEditorControl(), wxTextCtrl)) {
      shown = text->GetValue();
    }
  }
  shown.Trim(true).Trim(false);
  wxString value;
  wxString why;
  switch (row->kind) {
  case RowKind::Real: {
    double v = 0.0;
    if (!ConvertNumber(shown, v)) {
      ShowRefusal(_("Enter a number first: the field holds no number."));
      return;
    }
    const double stepped = StepReal(v, ticks, SpinStepExponent(v) - (fine ? 1 : 0));
    if (!CheckNumber(*row, stepped, why)) {
      ShowRefusal(why);
      return;
    }
    value = FormatReal(stepped, m_decimalComma);
    break;
  }
  case RowKind::Int: {
    long v = 0;
    if (!shown.ToLong(&v)) {
      ShowRefusal(_("Enter a number first: the field holds no number."));
      return;
    }
    // Held to its bounds.
    const long stepped =
      wxMax(static_cast<long>(row->param->lower), wxMin(static_cast<long>(row->param->upper), v + ticks));
    value = wxString::Format("%ld", stepped);
    break;
  }
  default:
    return;
  }
  if (m_grid->GetSelection() == property) {
    if (wxTextCtrl* text = wxDynamicCast(m_grid->GetEditorControl(), wxTextCtrl)) {
      text->ChangeValue(value);
    }
  }
  const wxString label = ParameterLabel(*row, value);
  if (!m_gesture.IsOk()) {
    m_gesture = row->item;
    m_gestureBefore = m_project.GetLabel(row->item);
  }
  ShowRefusal(wxString());
  if (label != m_project.GetLabel(row->item)) {
    // Written now for the live preview; kept in the history at the end.
    m_project.SetLabel(row->item, label);
    m_host.ProjectChanged();
  }
  if (held) {
    m_gestureTimer.Stop();
  } else {
    m_gestureTimer.StartOnce(kGesturePauseMs);
  }
}

void ParameterPanel::EndSteps() { EndGesture(); }

void ParameterPanel::EndGesture()
{
  m_gestureTimer.Stop();
  if (!m_gesture.IsOk()) {
    return;
  }
  const TreeItem item = m_gesture;
  m_gesture = TreeItem();
  const wxString after = m_project.GetLabel(item);
  if (after != m_gestureBefore) {
    // One step from the label before the gesture to the last one.
    m_project.SetLabel(item, m_gestureBefore);
    m_host.RecordStep(MakeLabelEdit(m_project, item, after), true);
  }
  if (m_rebuildAfterGesture || after != m_gestureBefore) {
    m_rebuildAfterGesture = false;
    ShowSelection();
  }
}

void ParameterPanel::PressExtra(wxPGProperty* property)
{
  EndGesture();
  const ParameterRow* row = RowOf(property);
  if (row == nullptr || row->kind != RowKind::Int) {
    return;
  }
  // Any seed of the range, never the one it holds.
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> seeds(row->param->lower, row->param->upper);
  int seed = seeds(random);
  while (row->readable && seed == row->integer) {
    seed = seeds(random);
  }
  m_host.RecordStep(MakeLabelEdit(m_project, row->item, ParameterLabel(*row, wxString::Format("%d", seed))), true);
  ShowSelection();
}

} // namespace texmill
