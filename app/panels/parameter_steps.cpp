// The parameter panel's steps: the step button, the wheel and the keys,
// one history step a gesture, and the row's extra button (Seed's "New").

#include "app/panels/parameter_panel.h"
#include "project/values.h"

#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include <charconv>
#include <cmath>
#include <random>

namespace texmill
{

namespace
{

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

} // namespace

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
    if (wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(m_grid->GetEditorControl())) {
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
    value = NumberFormat::FromComma(m_decimalComma).Real(stepped);
    break;
  }
  case RowKind::Int:
  case RowKind::ProjectSide: {
    long v = 0;
    if (!shown.ToLong(&v)) {
      ShowRefusal(_("Enter a number first: the field holds no number."));
      return;
    }
    // Held to its bounds.
    const long stepped =
      wxMax(static_cast<long>(row->param->lower), wxMin(static_cast<long>(row->param->upper), v + ticks));
    value = IntText(static_cast<int>(stepped));
    break;
  }
  default:
    return;
  }
  if (m_grid->GetSelection() == property) {
    if (wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(m_grid->GetEditorControl())) {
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
  m_host.RecordStep(MakeLabelEdit(m_project, row->item, ParameterLabel(*row, IntText(seed))), true);
  ShowSelection();
}

} // namespace texmill
