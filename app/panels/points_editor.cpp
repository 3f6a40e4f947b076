/*
 * Edits the control points of Curve and Terrace in a table and plots the shape they give by
 * running the noise library's own modules. The points lie in one flat list, two numbers a point
 * for a curve and one for terraces, and the table and the plot are both filled from it. A button
 * or a typed cell makes a changed copy, offers it to the write callback and adopts it when that
 * accepts. Fill then brings the table, the Remove button and the plot into line, at once for the
 * buttons and after the event for a typed cell.
 */
#include "app/panels/points_editor.h"

#include "app/parameter_values.h"
#include "render/value_readers.h"

#include <libnoise/noise.h>

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

namespace texmill
{

/// The curve or the terraces over the span of the points, as the noise
/// library computes them.
class PointsPlot : public wxWindow
{
public:
  explicit PointsPlot(wxWindow* parent) : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 90), wxBORDER_SUNKEN, "PointsPlot")
  {
    // wxAutoBufferedPaintDC needs this style: OnPaint clears the background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PointsPlot::OnPaint, this);
    // The whole plot is scaled to the window, so a new size repaints all of it, not just the
    // uncovered strip.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      Refresh();
      event.Skip();
    });
  }

  void SetPoints(bool curve, const std::vector<double>& values, bool invert)
  {
    m_curve = curve;
    m_values = values;
    m_invert = invert;
    Refresh();
  }

private:
  /// The library's output for each input; empty when it cannot make one
  /// (too few or repeated points: it would abort).
  std::vector<double> Evaluate(const std::vector<double>& inputs) const
  {
    std::vector<double> outputs;
    // Numbers per point: the input comes first, and for a curve its output follows.
    const std::size_t width = m_curve ? 2 : 1;
    std::vector<double> keys;
    for (std::size_t i = 0; i < m_values.size(); i += width) {
      keys.push_back(m_values[i]);
    }
    // Sorting brings equal inputs side by side for adjacent_find. The keys are a copy, so the
    // order of m_values stays; the library sorts the points it is given itself.
    std::sort(keys.begin(), keys.end());
    // The curve's cubic needs four points and the terraces two. The remainder test also guards the
    // loop below, which reads m_values[i + 1] for each curve point.
    if (keys.size() < (m_curve ? 4u : 2u) || std::adjacent_find(keys.begin(), keys.end()) != keys.end() ||
        m_values.size() % width != 0) {
      return outputs;
    }
    noise::module::Const input;
    noise::module::Curve curve;
    noise::module::Terrace terrace;
    noise::module::Module* shaper = m_curve ? static_cast<noise::module::Module*>(&curve) : &terrace;
    // The shaper keeps a reference to input, so changing the constant below is enough to ask for
    // another output; the coordinates given to GetValue don't matter.
    shaper->SetSourceModule(0, input);
    for (std::size_t i = 0; i < m_values.size(); i += width) {
      if (m_curve) {
        curve.AddControlPoint(m_values[i], m_values[i + 1]);
      } else {
        terrace.AddControlPoint(m_values[i]);
      }
    }
    terrace.InvertTerraces(m_invert);
    for (double x : inputs) {
      input.SetConstValue(x);
      outputs.push_back(shaper->GetValue(0.0, 0.0, 0.0));
    }
    return outputs;
  }

  void OnPaint(wxPaintEvent&)
  {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const wxSize size = GetClientSize();
    if (m_values.empty() || size.x < 4 || size.y < 4) {
      return;
    }
    const std::size_t width = m_curve ? 2 : 1;
    double low = m_values[0];
    double high = m_values[0];
    for (std::size_t i = 0; i < m_values.size(); i += width) {
      low = std::min(low, m_values[i]);
      high = std::max(high, m_values[i]);
    }
    // Equal inputs, or a single point, leave no span to divide by in the scaling below.
    if (!(high > low)) {
      return;
    }
    // A little past the outer points: the curve goes on beyond them.
    const double margin = (high - low) * 0.1;
    low -= margin;
    high += margin;
    // One input for each pixel column, the first at low and the last at high. Points from -1 to 1
    // get a margin of 0.2, so the columns run from -1.2 to 1.2.
    std::vector<double> inputs(static_cast<std::size_t>(size.x));
    for (int px = 0; px < size.x; ++px) {
      inputs[static_cast<std::size_t>(px)] = low + (high - low) * px / (size.x - 1);
    }
    const std::vector<double> outputs = Evaluate(inputs);
    if (outputs.empty()) {
      return;
    }
    double bottom = *std::min_element(outputs.begin(), outputs.end());
    double top = *std::max_element(outputs.begin(), outputs.end());
    // A control point can lie between two sampled columns, so its output may be missing from the
    // samples; counting it here keeps its dot inside the plot.
    for (std::size_t i = 0; m_curve && i + 1 < m_values.size(); i += 2) {
      bottom = std::min(bottom, m_values[i + 1]);
      top = std::max(top, m_values[i + 1]);
    }
    // A flat shape gets a height of one unit, which avoids dividing by zero and draws it along the
    // bottom.
    if (!(top > bottom)) {
      top = bottom + 1.0;
    }
    // Pixel rows count downwards, so the values are turned over. At a height of 90, bottom falls
    // on row 85 and top on row 4, which leaves room for dots of radius 3.
    auto yOf = [&](double v) { return static_cast<int>(std::lround((size.y - 5) - (v - bottom) / (top - bottom) * (size.y - 9))); };
    auto xOf = [&](double v) { return static_cast<int>(std::lround((v - low) / (high - low) * (size.x - 1))); };
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)));
    if (bottom < 0.0 && top > 0.0) {
      dc.DrawLine(0, yOf(0.0), size.x, yOf(0.0));
    }
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), 2));
    for (int px = 1; px < size.x; ++px) {
      dc.DrawLine(px - 1, yOf(outputs[static_cast<std::size_t>(px - 1)]), px, yOf(outputs[static_cast<std::size_t>(px)]));
    }
    // The points themselves.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    for (std::size_t i = 0; i < m_values.size(); i += width) {
      // A terrace point has no output of its own, so its dot takes the sampled output of its
      // column. The margin keeps that column within 0 and size.x - 1.
      const double out = m_curve ? m_values[i + 1] : outputs[static_cast<std::size_t>(xOf(m_values[i]))];
      dc.DrawCircle(xOf(m_values[i]), yOf(out), 3);
    }
  }

  bool m_curve = true;
  bool m_invert = false;
  std::vector<double> m_values;
};

PointsEditor::PointsEditor(wxWindow* parent, std::function<bool(const std::vector<double>&)> write)
  : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "PointsEditor"),
    m_write(std::move(write))
{
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  m_table = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxSize(260, 120));
  m_table->CreateGrid(0, 2);
  m_table->SetRowLabelSize(30);
  m_table->SetColLabelSize(m_table->GetCharHeight() + 6);
  m_table->DisableDragRowSize();
  column->Add(m_table, 1, wxEXPAND);
  wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_add = new wxButton(this, wxID_ANY, _("Add Point"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  m_remove = new wxButton(this, wxID_ANY, _("Remove Point"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  m_sort = new wxButton(this, wxID_ANY, _("Sort"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  buttons->Add(m_add, 1, wxRIGHT, 2);
  buttons->Add(m_remove, 1, wxRIGHT, 2);
  buttons->Add(m_sort, 1);
  column->Add(buttons, 0, wxEXPAND | wxTOP, 2);
  m_plot = new PointsPlot(this);
  column->Add(m_plot, 0, wxEXPAND | wxTOP, 2);
  SetSizer(column);

  m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddPoint(); });
  m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemovePoint(); });
  m_sort->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SortPoints(); });
  m_table->Bind(wxEVT_GRID_CELL_CHANGING, [this](wxGridEvent& event) {
    // Written from the typed text; the table is filled again from the
    // label once it is.
    if (!SetCell(event.GetRow(), event.GetCol(), event.GetString())) {
      // SetCell also returns false for an unchanged number, so retyping 0.5 as 0.50 puts the
      // cell's former text back.
      event.Veto();
    }
  });
}

wxWindow* PointsEditor::GetPlot() const { return m_plot; }

// Fill reads all four members, so they are set together before it runs.
void PointsEditor::ShowPoints(bool curve, const std::vector<double>& values, bool invert, bool decimalComma)
{
  m_curve = curve;
  m_values = values;
  m_invert = invert;
  m_decimalComma = decimalComma;
  Fill();
}

void PointsEditor::Fill()
{
  const int columns = Width();
  // Going between a curve and terraces changes the column count; the columns are then made anew,
  // and the labels are set below in either case.
  if (m_table->GetNumberCols() != columns) {
    m_table->DeleteCols(0, m_table->GetNumberCols());
    m_table->AppendCols(columns);
  }
  if (m_curve) {
    m_table->SetColLabelValue(0, _("Input"));
    m_table->SetColLabelValue(1, _("Output"));
  } else {
    m_table->SetColLabelValue(0, _("Value"));
  }
  const int rows = Count();
  // Rows are added or taken away at the end, and the loop below writes over those that stay.
  if (m_table->GetNumberRows() > rows) {
    m_table->DeleteRows(rows, m_table->GetNumberRows() - rows);
  } else if (m_table->GetNumberRows() < rows) {
    m_table->AppendRows(rows - m_table->GetNumberRows());
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // The points lie row after row in the list: with two columns, the output of row 2 is value
      // 5.
      m_table->SetCellValue(r, c, FormatReal(m_values[static_cast<std::size_t>(r * columns + c)], m_decimalComma));
    }
  }
  // The columns share the width left beside the row labels, but none gets narrower than 60 pixels.
  const int colWidth = (m_table->GetClientSize().x - m_table->GetRowLabelSize()) / columns - 1;
  for (int c = 0; c < columns; ++c) {
    m_table->SetColSize(c, wxMax(60, colWidth));
  }
  m_remove->Enable(rows > MinPoints());
  m_plot->SetPoints(m_curve, m_values, m_invert);
}

bool PointsEditor::Write(const std::vector<double>& values)
{
  // The callback decides first: when it refuses, the list, the table and the plot stay as they
  // were.
  if (!m_write(values)) {
    return false;
  }
  m_values = values;
  Fill();
  return true;
}

bool PointsEditor::AddPoint()
{
  // After the selected point (else the last): halfway to the next one, or
  // as far past the last as the last lies past the one before.
  const int width = Width();
  const int count = Count();
  // With no points there is nothing to measure a new one from.
  if (count < 1) {
    return false;
  }
  int at = m_table->GetGridCursorRow();
  // The cursor's row is -1 when no cell is current, and the last point then stands in.
  if (at < 0 || at >= count) {
    at = count - 1;
  }
  auto value = [&](int point, int c) { return m_values[static_cast<std::size_t>(point * width + c)]; };
  std::vector<double> added;
  // Each number of the point is worked out by itself, so a curve's output follows the same rule as
  // its input. After the first of (0, 0) and (1, 2) comes (0.5, 1); after the last comes (2, 4).
  for (int c = 0; c < width; ++c) {
    double v = 0.0;
    if (at + 1 < count) {
      v = (value(at, c) + value(at + 1, c)) / 2.0;
    } else if (count > 1) {
      v = value(at, c) + (value(at, c) - value(at - 1, c));
    } else {
      v = value(at, c) + 1.0;
    }
    added.push_back(v);
  }
  std::vector<double> values = m_values;
  values.insert(values.begin() + (at + 1) * width, added.begin(), added.end());
  if (!Write(values)) {
    return false;
  }
  // The row exists only once Write has filled the table. With the cursor on the new point, another
  // press goes on from there.
  m_table->SetGridCursor(at + 1, 0);
  return true;
}

bool PointsEditor::RemovePoint()
{
  const int count = Count();
  const int at = m_table->GetGridCursorRow();
  // The minimum is checked here as well as by the disabled button, since the method can be called
  // without it.
  if (count <= MinPoints() || at < 0 || at >= count) {
    return false;
  }
  std::vector<double> values = m_values;
  // Takes out the whole point: for a curve with the cursor on row 1, values 2 and 3.
  values.erase(values.begin() + at * Width(), values.begin() + (at + 1) * Width());
  return Write(values);
}

bool PointsEditor::SortPoints()
{
  const int width = Width();
  std::vector<std::vector<double>> points;
  // The list is cut into whole points, so that each output moves along with its input.
  for (std::size_t i = 0; i + static_cast<std::size_t>(width) <= m_values.size(); i += static_cast<std::size_t>(width)) {
    points.emplace_back(m_values.begin() + static_cast<long>(i), m_values.begin() + static_cast<long>(i) + width);
  }
  // Compares the inputs alone; points with equal inputs keep their order.
  std::stable_sort(points.begin(), points.end(), [](const std::vector<double>& a, const std::vector<double>& b) { return a[0] < b[0]; });
  std::vector<double> values;
  for (const std::vector<double>& p : points) {
    values.insert(values.end(), p.begin(), p.end());
  }
  // Points already in order write nothing.
  if (values == m_values) {
    return false;
  }
  return Write(values);
}

bool PointsEditor::SetCell(int row, int column, const wxString& text)
{
  double v = 0.0;
  // The range is tested before the text is read, so the index below is valid. Text that reads as
  // an infinity or not-a-number is refused too.
  if (row < 0 || row >= Count() || column < 0 || column >= Width() || !ConvertNumber(text.Strip(wxString::both), v) ||
      !std::isfinite(v)) {
    return false;
  }
  std::vector<double> values = m_values;
  values[static_cast<std::size_t>(row * Width() + column)] = v;
  if (values == m_values) {
    return false;
  }
  // The table is filled again after the grid has taken the text.
  if (!m_write(values)) {
    return false;
  }
  m_values = values;
  CallAfter([this] { Fill(); });
  return true;
}

} // namespace texmill
