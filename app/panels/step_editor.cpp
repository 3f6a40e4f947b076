/*
 * Builds the in-cell controls with which a property grid row changes a number by steps, and turns
 * mouse and key input into calls on a StepTarget, looked up as the grid's parent window. No value
 * is computed here: signed tick counts go out, and the target applies them to the property. Wheel
 * and key steps are sent with held false. The button's press, repeats and drag are sent with held
 * true, and one EndSteps closes them on release or lost capture.
 */
#include "app/panels/step_editor.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdlib>

namespace texmill
{

namespace
{

// Null when the grid's parent is no StepTarget; CreateControls then leaves a plain text field over
// the whole cell.
StepTarget* TargetOf(wxPropertyGrid* grid)
{
  return grid != nullptr ? dynamic_cast<StepTarget*>(grid->GetParent()) : nullptr;
}

/// Wheel notches as steps: one per notch, up is up.
int WheelTicks(const wxMouseEvent& event)
{
  const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
  int ticks = event.GetWheelRotation() / delta;
  // A fine-grained wheel may turn less than a notch per event, which the division makes 0. It
  // still counts as one step: with a delta of 120, a rotation of 240 gives 2 and one of -40 gives
  // -1.
  if (ticks == 0 && event.GetWheelRotation() != 0) {
    ticks = event.GetWheelRotation() > 0 ? 1 : -1;
  }
  return ticks;
}

// The handler keeps the target by reference and the property by pointer, so both must outlive the
// window. A vertical turn is not skipped, so it goes no further than this window.
void BindWheel(wxWindow* window, StepTarget& target, wxPGProperty* property)
{
  window->Bind(wxEVT_MOUSEWHEEL, [&target, property](wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
      event.Skip();
      return;
    }
    const int ticks = WheelTicks(event);
    if (ticks != 0) {
      target.Step(property, ticks, event.ShiftDown(), false);
    }
  });
}

/// Up and Down in the field step, Shift for finer; taken before the grid
/// sees the key, which would move to the row above or below.
void BindKeys(wxWindow* window, StepTarget& target, wxPGProperty* property)
{
  window->Bind(wxEVT_CHAR_HOOK, [&target, property](wxKeyEvent& event) {
    int ticks = 0;
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      ticks = 1;
      break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      ticks = -1;
      break;
    default:
      break;
    }
    if (ticks == 0 || event.ControlDown() || event.AltDown()) {
      event.Skip();
      return;
    }
    target.Step(property, ticks, event.ShiftDown(), false);
  });
}

} // namespace

const char* const StepEditor::kExtraAttribute = "TexmillExtraButton";

StepButton::StepButton(wxWindow* parent, const wxPoint& pos, const wxSize& size, StepTarget& target,
                       wxPGProperty* property)
  : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE, "StepButton"), m_target(target), m_property(property),
    m_repeat(this)
{
  // wxAutoBufferedPaintDC needs this style; OnPaint fills the whole background itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetCursor(wxCursor(wxCURSOR_SIZENS));
  SetToolTip(_("Click or hold to step, drag up or down, turn the mouse wheel or press Up or Down in the field; "
                "Shift for finer steps"));
  Bind(wxEVT_PAINT, &StepButton::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &StepButton::OnMouse, this);
  // The second of two quick presses comes as a double click instead of a press; without this, fast
  // clicking would lose steps.
  Bind(wxEVT_LEFT_DCLICK, &StepButton::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &StepButton::OnMouse, this);
  Bind(wxEVT_MOTION, &StepButton::OnMouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { Finish(); });
  Bind(wxEVT_TIMER, &StepButton::OnRepeat, this);
  BindWheel(this, m_target, m_property);
}

StepButton::~StepButton()
{
  m_repeat.Stop();
  if (HasCapture()) {
    ReleaseMouse();
  }
}

void StepButton::OnPaint(wxPaintEvent&)
{
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  const int half = size.y / 2;
  wxRendererNative& renderer = wxRendererNative::Get();
  const int upFlags = m_down && m_direction > 0 && !m_dragging ? static_cast<int>(wxCONTROL_PRESSED) : 0;
  const int downFlags = m_down && m_direction < 0 && !m_dragging ? static_cast<int>(wxCONTROL_PRESSED) : 0;
  renderer.DrawPushButton(this, dc, wxRect(0, 0, size.x, half), upFlags);
  renderer.DrawPushButton(this, dc, wxRect(0, half, size.x, size.y - half), downFlags);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  const int cx = size.x / 2;
  // For an 18 x 24 button, half is 12 and w is 4: the up arrow has its base at y 8 and its tip at
  // y 3, the down arrow 16 and 21.
  const int w = wxMax(2, wxMin(size.x / 4, half / 2));
  const wxPoint up[] = {{cx - w, half / 2 + w / 2}, {cx + w, half / 2 + w / 2}, {cx, half / 2 - w / 2 - 1}};
  const int dm = half + (size.y - half) / 2;
  const wxPoint down[] = {{cx - w, dm - w / 2}, {cx + w, dm - w / 2}, {cx, dm + w / 2 + 1}};
  dc.DrawPolygon(3, up);
  dc.DrawPolygon(3, down);
}

void StepButton::OnMouse(wxMouseEvent& event)
{
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    if (m_down) {
      return;
    }
    m_down = true;
    m_dragging = false;
    m_pressY = event.GetY();
    m_dragTicks = 0;
    m_fine = event.ShiftDown();
    m_direction = event.GetY() < GetClientSize().y / 2 ? 1 : -1;
    // Captured, so that a drag and its release still arrive here once the pointer has left the
    // small button.
    if (!HasCapture()) {
      CaptureMouse();
    }
    Refresh();
    m_target.Step(m_property, m_direction, m_fine, true);
    // Held, it repeats after a pause, then faster.
    m_repeat.StartOnce(400);
  } else if (type == wxEVT_MOTION && m_down) {
    // Window y grows downwards, so a move up counts as positive.
    const int moved = m_pressY - event.GetY();
    if (!m_dragging && std::abs(moved) >= kDragPixels) {
      // A drag: the click's step is taken back into the drag's count.
      m_dragging = true;
      m_repeat.Stop();
      m_dragTicks = m_direction;
      Refresh();
    }
    if (m_dragging) {
      // Counted from the press, not from the last event, so dragging back undoes the drag's steps.
      // Pressed in the upper half and moved up 9 pixels, ticks is 1 + 9 / 4 = 3; the click already
      // made one, so 2 more are sent.
      const int ticks = m_direction + moved / kDragPixels;
      if (ticks != m_dragTicks) {
        m_target.Step(m_property, ticks - m_dragTicks, m_fine || event.ShiftDown(), true);
        m_dragTicks = ticks;
      }
    }
  } else if (type == wxEVT_LEFT_UP) {
    Finish();
  } else {
    event.Skip();
  }
}

void StepButton::OnRepeat(wxTimerEvent&)
{
  // A timer event already under way may still come after the release or the start of a drag.
  if (!m_down || m_dragging) {
    return;
  }
  m_target.Step(m_property, m_direction, m_fine, true);
  // Started again after the step rather than run periodically, so a slow step delays the next one
  // instead of letting them pile up.
  m_repeat.StartOnce(60);
}

void StepButton::Finish()
{
  m_repeat.Stop();
  if (HasCapture()) {
    ReleaseMouse();
  }
  // Also reached by a release with no press before it; returning here keeps EndSteps to one call
  // per press.
  if (!m_down) {
    return;
  }
  m_down = false;
  m_dragging = false;
  Refresh();
  m_target.EndSteps();
}

wxPGWindowList StepEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                          const wxSize& size) const
{
  StepTarget* target = TargetOf(grid);
  const wxString extra = property->GetAttribute(kExtraAttribute).IsNull()
                           ? wxString()
                           : property->GetAttribute(kExtraAttribute).GetString();
  const int stepWidth = wxMax(14, size.y * 3 / 4);
  int extraWidth = 0;
  wxButton* button = nullptr;
  wxWindow* secondary = nullptr;
  if (target != nullptr) {
    wxWindow* holder = grid->GetPanel();
    if (!extra.empty()) {
      // The extra button beside the step button, both in one window.
      wxPanel* both = new wxPanel(holder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "StepAndExtra");
      button = new wxButton(both, wxID_ANY, extra, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator,
                            "ExtraButton");
      extraWidth = button->GetBestSize().x;
      StepButton* step = new StepButton(both, wxDefaultPosition, wxSize(stepWidth, size.y), *target, property);
      wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
      row->Add(step, 0, wxEXPAND);
      row->Add(button, 0, wxEXPAND);
      both->SetSizer(row);
      // Flush with the cell's right edge: in a cell at x 100, 200 wide, with buttons of 18 and 40,
      // the pair starts at 242 and the text field takes the 142 before it.
      both->SetSize(pos.x + size.x - stepWidth - extraWidth, pos.y, stepWidth + extraWidth, size.y);
      both->Layout();
      button->Bind(wxEVT_BUTTON, [target, property](wxCommandEvent&) { target->PressExtra(property); });
      secondary = both;
    } else {
      secondary = new StepButton(holder, wxPoint(pos.x + size.x - stepWidth, pos.y), wxSize(stepWidth, size.y),
                                 *target, property);
    }
  }
  const int used = secondary != nullptr ? stepWidth + extraWidth : 0;
  wxWindow* text = wxPGTextCtrlEditor::CreateControls(grid, property, pos, wxSize(size.x - used, size.y)).m_primary;
  if (target != nullptr && text != nullptr) {
    BindWheel(text, *target, property);
    BindKeys(text, *target, property);
  }
  return wxPGWindowList(text, secondary);
}

wxPGEditor* StepEditor::Get()
{
  // Created and registered once, on the first call; the grid library then owns the editor, so
  // nothing here deletes it.
  static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new StepEditor());
  return editor;
}

} // namespace texmill
