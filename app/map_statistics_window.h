// map_statistics_window.h: the "Map Statistics" window. Non-modal: it stays
// open beside the main window and shows the last rendered map's figures and
// histogram, following every render.

#ifndef TEXMILL_APP_MAP_STATISTICS_WINDOW_H
#define TEXMILL_APP_MAP_STATISTICS_WINDOW_H

#include "render/map_report.h"

#include <wx/frame.h>

class wxStaticText;

namespace texmill
{

class HistogramPanel;

class MapStatisticsWindow : public wxFrame
{
public:
  explicit MapStatisticsWindow(wxWindow* parent);

  /// Shows the report, or that there is nothing to show when it is null.
  /// The window keeps a copy.
  void ShowReport(const MapReport* report);

  /// The figures as shown above the plot, one per line.
  wxString GetSummaryText() const;
  /// What the plot draws.
  const HistogramLayout& GetLayout() const;
  wxWindow* GetPlot() const;

private:
  wxStaticText* m_summary;
  HistogramPanel* m_plot;
};

} // namespace texmill

#endif
