// parameter_panel.h: the selected module's parameters as typed fields.

#ifndef TEXMILL_APP_PANELS_PARAMETER_PANEL_H
#define TEXMILL_APP_PANELS_PARAMETER_PANEL_H

#include "app/panels/panel_host.h"
#include "app/panels/step_editor.h"
#include "app/parameter_values.h"

#include <wx/panel.h>
#include <wx/timer.h>

class wxPropertyGrid;
class wxPropertyGridEvent;
class wxStaticText;

namespace texmill
{

class PointsEditor;

/// Beside the tree: one row per parameter item of the selected module (or
/// of the module of a selected parameter item), in the module's order, each
/// with the editor of its kind; with the Renderer section or one of its
/// items selected, the light's items and each surface's bounds; with the
/// root selected, the project's name and size. A change writes the item's label as a typed
/// edit would, as one step of the history; a value the label's reader would
/// refuse, or one outside its range, is refused in the field and nothing is
/// written. A label that cannot be read shows as its text, with what is
/// wrong in the line under the grid.
class ParameterPanel : public wxPanel, public StepTarget
{
public:
  ParameterPanel(wxWindow* parent, PanelHost& host, ProjectTree& project, bool decimalComma);

  /// Shows the rows of the selected item's module (or of the Renderer
  /// section), once the current event
  /// is handled (the grid may be the one sending it).
  void ShowSelection();
  /// Whether the grid waits to show the selection again.
  bool IsShowPending() const { return m_rebuildPending || m_rebuildAfterGesture; }

  wxPropertyGrid* GetGrid() const { return m_grid; }
  /// The line under the grid: what is wrong with a row or a refused value.
  wxStaticText* GetNote() const { return m_note; }
  /// The help line: what the selected parameter does and the values it
  /// takes, and what the module's type does.
  wxStaticText* GetHelp() const { return m_help; }
  /// What the grid shows now.
  const ModuleParameters& GetShown() const { return m_shown; }
  /// Curve and Terrace: the table and plot of the control points, shown
  /// under the grid.
  PointsEditor* GetPoints() const { return m_points; }

  /// The grid's refusals go to the line under it.
  void ShowRefusal(const wxString& why);
  /// Why the property's field was refused, in the row's words: the grid's
  /// own message says only that the text is no value.
  wxString ExplainRefusal(wxPGProperty* property, const wxString& message) const;

  /// A step of a number row: written to the label at once, so that the
  /// live preview follows; the gesture's steps make one step of the
  /// history when it ends.
  void Step(wxPGProperty* property, int ticks, bool fine, bool held) override;
  void EndSteps() override;
  /// Seed's button: a new seed, one step of the history.
  void PressExtra(wxPGProperty* property) override;
  /// Whether a gesture's steps wait to become a step of the history.
  bool InGesture() const { return m_gesture.IsOk(); }
  /// Ends the gesture now (after a pause of this long, wheel steps end
  /// theirs).
  void EndGesture();
  static const int kGesturePauseMs = 700;

private:
  /// Shows the selection's rows again: in place, when the same rows show
  /// (a value changed), so that the field being typed in keeps the
  /// keyboard; else the grid is built anew.
  void Rebuild();
  /// The grid built anew for m_shown.
  void Fill();
  /// The values of next in the grid built for m_shown, which has the same
  /// rows; the selected row's field keeps its text when keepField.
  void Update(const ModuleParameters& next, bool keepField);
  /// A new property for the row.
  wxPGProperty* MakeProperty(const ParameterRow& row, const wxString& name) const;
  /// The module, the Renderer section or the root whose rows show.
  TreeItem ShownItem() const;
  void ShowHelp();
  void WrapHelp();
  void ShowPoints();
  /// Writes the points row's label from the table, as one step.
  bool WritePoints(const std::vector<double>& values);
  void OnChanging(wxPropertyGridEvent& event);
  void OnChanged(wxPropertyGridEvent& event);
  /// The row the property stands for, or null.
  const ParameterRow* RowOf(const wxPropertyGridEvent& event) const;
  const ParameterRow* RowOf(const wxPGProperty* property) const;
  /// The value the property's new value writes, in the program's format.
  wxString ValueText(const ParameterRow& row, const wxVariant& value) const;

  PanelHost& m_host;
  ProjectTree& m_project;
  bool m_decimalComma;
  wxPropertyGrid* m_grid;
  wxStaticText* m_note;
  wxStaticText* m_help;
  PointsEditor* m_points;
  ModuleParameters m_shown;
  /// The tree's selection when the grid was last shown.
  TreeItem m_treeSelection;
  /// The rows' problems, shown when no refusal is.
  wxString m_problems;
  bool m_rebuildPending = false;
  /// The value that asked for the pending rebuild was entered in the row's
  /// field.
  bool m_enteredInField = false;
  /// The item a gesture is stepping, and its label before the gesture.
  TreeItem m_gesture;
  wxString m_gestureBefore;
  bool m_rebuildAfterGesture = false;
  wxTimer m_gestureTimer;
  /// The help line's text before it is wrapped, and the width it was
  /// wrapped to.
  wxString m_helpText;
  int m_helpWidth = 0;
  static const int kHelpLines = 6;
};

} // namespace texmill

#endif
