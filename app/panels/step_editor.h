// step_editor.h: the grid's editor of numbers that step: a text field with
// a step button beside it that steps on a click, repeats while held and
// follows a vertical drag; the mouse wheel and the Up and Down keys in the
// field step too.
// The steps go to a StepTarget, which tells one gesture from the next.

#ifndef TEXMILL_APP_PANELS_STEP_EDITOR_H
#define TEXMILL_APP_PANELS_STEP_EDITOR_H

#include <wx/propgrid/editors.h>
#include <wx/timer.h>
#include <wx/window.h>

namespace texmill
{

/// Where the steps of the editor go.
class StepTarget
{
public:
  virtual ~StepTarget() {}
  /// Steps the property's value by ticks steps (negative: down), a finer
  /// step when fine is set. Steps until EndSteps are one gesture; held says
  /// that a held button will call EndSteps, else (wheel, keys) a pause
  /// ends the gesture.
  virtual void Step(wxPGProperty* property, int ticks, bool fine, bool held) = 0;
  /// The held button was released.
  virtual void EndSteps() = 0;
  /// The property's extra button was clicked (Seed: a new seed).
  virtual void PressExtra(wxPGProperty* property) = 0;
};

/// The step button: the upper half steps up, the lower half down; held, it
/// repeats; dragged up or down, it steps once per few pixels.
class StepButton : public wxWindow
{
public:
  StepButton(wxWindow* parent, const wxPoint& pos, const wxSize& size, StepTarget& target, wxPGProperty* property);
  ~StepButton() override;

  /// Pixels of vertical drag per step.
  static const int kDragPixels = 4;

private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnRepeat(wxTimerEvent& event);
  void Finish();

  StepTarget& m_target;
  wxPGProperty* m_property;
  wxTimer m_repeat;
  bool m_down = false;
  bool m_dragging = false;
  int m_direction = 0;
  int m_pressY = 0;
  int m_dragTicks = 0;
  bool m_fine = false;
};

/// A text field and a step button; with the "extra" attribute set on the
/// property, also a button that calls StepTarget::PressExtra.
class StepEditor : public wxPGTextCtrlEditor
{
public:
  /// The property attribute that adds the extra button, its value the
  /// button's text.
  static const char* const kExtraAttribute;

  wxString GetName() const override { return "TexmillStep"; }
  wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                const wxSize& size) const override;

  /// The editor, registered with the grid on first use.
  static wxPGEditor* Get();
};

} // namespace texmill

#endif
