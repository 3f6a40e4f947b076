// points_editor.h: the control points of a Curve or a Terrace as a table
// (add, remove, sort, edit a cell) with a small plot of the curve or the
// terraces the noise library makes of them.

#ifndef TEXMILL_APP_PANELS_POINTS_EDITOR_H
#define TEXMILL_APP_PANELS_POINTS_EDITOR_H

#include <wx/panel.h>

#include <functional>
#include <vector>

class wxButton;
class wxGrid;
class wxGridEvent;

namespace texmill
{

class PointsPlot;

class PointsEditor : public wxPanel
{
public:
  /// write is called with the values of every change (curve: input,
  /// output pairs); it returns false when it refused them.
  PointsEditor(wxWindow* parent, std::function<bool(const std::vector<double>&)> write);

  /// Shows the points of a curve (pairs) or of a terrace (one value each);
  /// decimalComma: how the cells show numbers.
  void ShowPoints(bool curve, const std::vector<double>& values, bool invert, bool decimalComma);

  /// The table's commands, as its buttons run them. Each writes once.
  bool AddPoint();
  bool RemovePoint();
  bool SortPoints();
  /// A cell typed: false, nothing written, when the text is no number or
  /// the points it makes are refused.
  bool SetCell(int row, int column, const wxString& text);

  wxGrid* GetTable() const { return m_table; }
  wxButton* GetRemoveButton() const { return m_remove; }
  wxWindow* GetPlot() const;
  const std::vector<double>& GetValues() const { return m_values; }
  /// The fewest points the type takes.
  int MinPoints() const { return m_curve ? 4 : 2; }

private:
  int Width() const { return m_curve ? 2 : 1; }
  int Count() const { return static_cast<int>(m_values.size()) / Width(); }
  void Fill();
  bool Write(const std::vector<double>& values);

  std::function<bool(const std::vector<double>&)> m_write;
  wxGrid* m_table;
  wxButton* m_add;
  wxButton* m_remove;
  wxButton* m_sort;
  PointsPlot* m_plot;
  bool m_curve = true;
  bool m_invert = false;
  bool m_decimalComma = false;
  std::vector<double> m_values;
};

} // namespace texmill

#endif
