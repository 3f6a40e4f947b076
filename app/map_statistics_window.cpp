/*
 * Shows the figures of a rendered map as text above a histogram that scales with the window.
 * ShowReport is the one way in: it turns a report into summary lines and a HistogramLayout, hands
 * the layout to the panel and lays the window out again. The panel keeps its own copy, so later
 * paints do not need the report. Positions in the layout are fractions of the plot area, and
 * OnPaint turns them into pixels at whatever size the panel has by then.
 */
#include "app/map_statistics_window.h"

#include <wx/dcbuffer.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace texmill
{

namespace
{

wxColour ToColour(const noise::utils::Color& c)
{
  // Only red, green and blue are passed on, so the result is opaque.
  return wxColour(c.red, c.green, c.blue);
}

} // namespace

/// Draws the histogram of a HistogramLayout, scaled to its size.
class HistogramPanel : public wxPanel
{
public:
  explicit HistogramPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(520, 300))
  {
    // Every pixel is painted, through a buffer: no flicker on resizing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &HistogramPanel::OnPaint, this);
    // The whole plot depends on the client size, so a resize must repaint everything and not just
    // the newly exposed strip. Skip leaves the event to the toolkit's own handling.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      Refresh();
      event.Skip();
    });
  }

  // Copies both arguments and only schedules a paint; the drawing happens when the paint event
  // arrives. The text is drawn only when the layout is marked empty.
  void SetLayout(const HistogramLayout& layout, const wxString& emptyText)
  {
    m_layout = layout;
    m_emptyText = emptyText;
    Refresh();
  }

  const HistogramLayout& GetLayout() const { return m_layout; }

private:
  void OnPaint(wxPaintEvent&)
  {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    dc.SetTextForeground(ink);
    dc.SetFont(GetFont());

    if (m_layout.empty) {
      const wxSize text = dc.GetTextExtent(m_emptyText);
      dc.DrawText(m_emptyText, (size.x - text.x) / 2, (size.y - text.y) / 2);
      return;
    }

    const wxString valueTitle = _("Value");
    const wxString countTitle = _("Cells");
    const int lineHeight = dc.GetTextExtent("0").y;
    // The margins are measured from the labels in the current font. With a line height of 16 and
    // count labels up to 30 wide, left is 8+16+6+30+6 = 66 and bottom is 10+4+16+4+16+6 = 56.
    int countLabels = 0;
    for (const PlotTick& tick : m_layout.countTicks) {
      countLabels = std::max(countLabels, dc.GetTextExtent(tick.label).x);
    }
    int lastLabel = 0;
    if (!m_layout.valueTicks.empty()) {
      lastLabel = dc.GetTextExtent(m_layout.valueTicks.back().label).x;
    }
    const int markDepth = 10;
    const int left = 8 + lineHeight + 6 + countLabels + 6;
    // The last value label is centred on its tick, so half of it may reach past the plot's right
    // edge.
    const int right = std::max(16, lastLabel / 2 + 6);
    const int top = 10;
    const int bottom = markDepth + 4 + lineHeight + 4 + lineHeight + 6;
    const int width = size.x - left - right;
    const int height = size.y - top - bottom;
    // Too small a window leaves just the cleared background; this also keeps zero and negative
    // sizes out of the scaling below.
    if (width < 16 || height < 16) {
      return;
    }
    const int axisY = top + height;

    // Bars, outlined so that bars in the background's colour still show.
    dc.SetPen(wxPen(wxColour(120, 120, 120)));
    for (const PlotBar& bar : m_layout.bars) {
      // Adding 0.5 before the cast rounds to the nearest pixel. Bars that share an edge value get
      // the same x for it, so rounding opens no gap between them.
      const int x0 = left + static_cast<int>(bar.left * width + 0.5);
      const int x1 = left + static_cast<int>(bar.right * width + 0.5);
      const int h = static_cast<int>(bar.height * height + 0.5);
      // A bar that rounds to no height is left out: at a plot height of 234, a height of 0.001
      // gives 0.734, cut to 0.
      if (h <= 0) {
        continue;
      }
      dc.SetBrush(wxBrush(ToColour(bar.colour)));
      // A bar narrower than a pixel is still drawn one wide. The extra row of height takes the bar
      // down onto the axis line, which is drawn over it afterwards.
      dc.DrawRectangle(x0, axisY - h, std::max(1, x1 - x0), h + 1);
    }

    // Axes with their ticks and labels.
    dc.SetPen(wxPen(ink));
    // DrawLine leaves out its end point, hence the + 1 here and on the horizontal axis.
    dc.DrawLine(left, top, left, axisY + 1);
    dc.DrawLine(left, axisY, left + width + 1, axisY);
    const int valueLabelsY = axisY + markDepth + 4;
    for (const PlotTick& tick : m_layout.valueTicks) {
      const int x = left + static_cast<int>(tick.at * width + 0.5);
      dc.DrawLine(x, axisY, x, axisY + 4);
      const wxSize text = dc.GetTextExtent(tick.label);
      dc.DrawText(tick.label, x - text.x / 2, valueLabelsY);
    }
    for (const PlotTick& tick : m_layout.countTicks) {
      // Pixel rows grow downwards, so counts are subtracted from the axis row.
      const int y = axisY - static_cast<int>(tick.at * height + 0.5);
      dc.DrawLine(left - 4, y, left, y);
      const wxSize text = dc.GetTextExtent(tick.label);
      dc.DrawText(tick.label, left - 6 - text.x, y - text.y / 2);
    }
    const wxSize valueText = dc.GetTextExtent(valueTitle);
    dc.DrawText(valueTitle, left + (width - valueText.x) / 2, valueLabelsY + lineHeight + 4);
    const wxSize countText = dc.GetTextExtent(countTitle);
    // Text turned by 90 degrees runs upwards from its starting point, so the start lies half the
    // text's length below the middle. With top 10, height 234 and length 30 it starts at 142 and
    // ends at 112, around the middle at 127.
    dc.DrawRotatedText(countTitle, 8, top + (height + countText.x) / 2, 90.0);

    // The gradient points: a triangle in the point's colour under the axis.
    dc.SetPen(wxPen(ink));
    for (const PlotMark& mark : m_layout.marks) {
      const int x = left + static_cast<int>(mark.at * width + 0.5);
      // The tip sits one pixel below the axis and the base at markDepth. The value labels start 4
      // pixels lower, so marks and labels do not overlap.
      const wxPoint triangle[3] = {wxPoint(x, axisY + 1), wxPoint(x - 5, axisY + markDepth),
                                   wxPoint(x + 5, axisY + markDepth)};
      dc.SetBrush(wxBrush(ToColour(mark.colour)));
      dc.DrawPolygon(3, triangle);
    }
  }

  HistogramLayout m_layout;
  wxString m_emptyText;
};

MapStatisticsWindow::MapStatisticsWindow(wxWindow* parent)
  : wxFrame(parent, wxID_ANY, _("Map Statistics"), wxDefaultPosition, wxDefaultSize,
            wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "ID_MAPSTATISTICS")
{
  wxPanel* panel = new wxPanel(this);
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  m_summary = new wxStaticText(panel, wxID_ANY, wxEmptyString);
  column->Add(m_summary, 0, wxALL | wxEXPAND, 8);
  m_plot = new HistogramPanel(panel);
  column->Add(m_plot, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 8);
  panel->SetSizer(column);
  wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(panel, 1, wxEXPAND);
  SetSizer(outer);
  // Needs both child controls and the frame's sizer in place, since ShowReport uses all three. It
  // runs before SetSizeHints so that the starting text counts in the window's minimum size.
  ShowReport(nullptr);
  outer->SetSizeHints(this);
}

void MapStatisticsWindow::ShowReport(const MapReport* report)
{
  wxString summary;
  wxString emptyText;
  HistogramLayout layout;
  if (report == nullptr) {
    summary = _("Nothing to show yet: render a map to see its statistics here.");
  } else {
    for (const wxString& line : DescribeStatistics(report->statistics)) {
      // The line break goes before each line but the first, so the label does not end in an empty
      // line.
      summary += (summary.empty() ? "" : "\n") + line;
    }
    layout = LayoutHistogram(*report);
    emptyText = _("The map holds no finite value.");
  }
  m_summary->SetLabel(summary);
  m_plot->SetLayout(layout, emptyText);
  GetSizer()->Layout();
  // The number of summary lines may have changed while the panel's size did not. The frame's
  // layout alone would then not rearrange the panel's children, so the panel is laid out too.
  if (wxWindow* panel = m_summary->GetParent()) {
    panel->Layout();
  }
}

wxString MapStatisticsWindow::GetSummaryText() const
{
  return m_summary->GetLabel();
}

// Refers to the panel's own copy, so the contents change with the next ShowReport.
const HistogramLayout& MapStatisticsWindow::GetLayout() const
{
  return m_plot->GetLayout();
}

wxWindow* MapStatisticsWindow::GetPlot() const
{
  return m_plot;
}

} // namespace texmill
