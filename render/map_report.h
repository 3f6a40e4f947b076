// map_report.h: what the statistics view shows of the last rendered map,
// laid out without any widget, and the short number texts of the status
// lines.

#ifndef TEXMILL_RENDER_MAP_REPORT_H
#define TEXMILL_RENDER_MAP_REPORT_H

#include "noisemap/noiseutils.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace texmill
{

/// The statistics of a rendered map with the gradient the render used.
struct MapReport
{
  noise::utils::MapStatistics statistics;
  /// Sorted by increasing position; may hold fewer than two points (a
  /// height-field export renders without a usable gradient).
  std::vector<noise::utils::GradientPoint> gradient;
};

/// The value with at most decimals decimals, trailing zeros dropped, in the
/// process locale's number format: "-0.93", "1", "1040.5".
wxString FormatValue(double value, int decimals = 2);

/// Two ends of a range with two decimals, or more where two decimals would
/// show different values as the same text.
struct RangeTexts
{
  wxString low;
  wxString high;
};
RangeTexts FormatRange(double low, double high);

/// The statistics' histogram in fewer bins, each the sum of neighbouring
/// ones; bins must divide the statistics' bin count.
std::vector<std::int64_t> MergeHistogram(const noise::utils::MapStatistics& statistics, std::size_t bins);

/// The lines shown above the plot: minimum, maximum, mean, standard
/// deviation and the cell count.
std::vector<wxString> DescribeStatistics(const noise::utils::MapStatistics& statistics);

/// A tick on an axis: at runs from 0 (axis start) to 1 (axis end).
struct PlotTick
{
  double at = 0.0;
  wxString label;
};

/// One histogram bin: left and right along the value axis and height along
/// the count axis, all from 0 to 1.
struct PlotBar
{
  double left = 0.0;
  double right = 0.0;
  double height = 0.0;
  std::int64_t count = 0;
  noise::utils::Color colour;
};

/// A gradient point inside the value axis.
struct PlotMark
{
  double at = 0.0;
  double position = 0.0;
  noise::utils::Color colour;
};

/// The histogram plot in axis units; the window scales it to pixels.
struct HistogramLayout
{
  /// Nothing to plot: no map yet, or a map without a finite cell.
  bool empty = true;
  double axisLow = 0.0;
  double axisHigh = 0.0;
  std::vector<PlotBar> bars;
  std::vector<PlotTick> valueTicks;
  std::vector<PlotTick> countTicks;
  std::vector<PlotMark> marks;
};

/// Bars coloured with the gradient's colour at each bin's centre (grey
/// without a gradient of two points or more), ticks at round values, and
/// the gradient points that fall on the value axis. A flat map shows its one
/// bar in the middle of an axis around its value.
HistogramLayout LayoutHistogram(const MapReport& report);

} // namespace texmill

#endif
