/*
 * Turns a map's statistics into lines of text and into a histogram layout of bars, ticks and
 * marks. The layout settles the value axis first and then gives horizontal places as fractions of
 * it, 0 at the low end and 1 at the high end, with bar heights as fractions of the tallest bar.
 * Value labels and statistics go through FormatValue, which sets how numbers read. Maps without
 * finite cells and maps of a single height take their own branches, since neither has a span to
 * serve as an axis.
 */
#include "render/map_report.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace texmill
{

namespace
{

using noise::utils::Color;
using noise::utils::GradientColor;
using noise::utils::GradientPoint;
using noise::utils::MapStatistics;

const Color kPlainBar(150, 150, 150, 255);
const int kMostDecimals = 9;

/// A round step (1, 2 or 5 times a power of ten) that cuts span into about
/// parts pieces, and the decimals its multiples need.
struct Step
{
  double size;
  int decimals;
};

Step RoundStep(double span, int parts)
{
  const double raw = span / parts;
  const double power = std::floor(std::log10(raw));
  const double magnitude = std::pow(10.0, power);
  const double normal = raw / magnitude;
  const double factor = normal < 1.5 ? 1.0 : normal < 3.0 ? 2.0 : normal < 7.0 ? 5.0 : 10.0;
  // Factor 10 lifts the step to the next power of ten, which needs one decimal fewer: raw 0.08
  // becomes a step of 0.1 with one decimal, not two.
  const int decimals = factor < 10.0 ? static_cast<int>(-power) : static_cast<int>(-power) - 1;
  return Step{factor * magnitude, std::min(std::max(decimals, 0), kMostDecimals)};
}

/// Ticks at the multiples of a round step within low..high.
std::vector<PlotTick> RoundTicks(double low, double high, int parts)
{
  std::vector<PlotTick> ticks;
  const double span = high - low;
  // The negated test also catches a NaN span.
  if (!(span > 0.0) || !std::isfinite(span)) {
    return ticks;
  }
  const Step step = RoundStep(span, parts);
  const double slack = step.size * 1e-9;
  // Each value is a product, not a running sum, so rounding errors do not pile up. With low -0.93
  // and step 0.5 the first k is ceil(-1.86) = -1. The slack keeps a tick that rounding puts just
  // past an end.
  for (double k = std::ceil((low - slack) / step.size);; k += 1.0) {
    double value = k * step.size;
    if (value > high + slack || ticks.size() > 100) {
      break;
    }
    if (std::fabs(value) < slack) {
      value = 0.0;
    }
    ticks.push_back(PlotTick{(value - low) / span, FormatValue(value, step.decimals)});
  }
  return ticks;
}

/// Ticks on the count axis, 0 to the tallest bar; counts are whole
/// numbers, so no tick falls between two of them.
std::vector<PlotTick> CountTicks(std::int64_t tallest)
{
  std::vector<PlotTick> ticks;
  if (tallest <= 0) {
    return ticks;
  }
  const double top = static_cast<double>(tallest);
  // A tallest bar of 2 would get steps of 0.5; raising them to 1 gives ticks at 0, 1 and 2.
  const double step = std::max(1.0, RoundStep(top, 4).size);
  for (double count = 0.0; count <= top; count += step) {
    ticks.push_back(PlotTick{count / top, wxString::Format("%.0f", count)});
  }
  return ticks;
}

} // namespace

wxString FormatValue(double value, int decimals)
{
  decimals = std::min(std::max(decimals, 0), kMostDecimals);
  if (!std::isfinite(value)) {
    return wxString::Format("%g", value);
  }
  // Fixed decimals read badly far from 1; such values keep six digits.
  if (value != 0.0 && (std::fabs(value) >= 1e9 || std::fabs(value) < std::pow(10.0, -decimals) / 2)) {
    // At two decimals 0.004 would print as zero; here it stays 0.004.
    return wxString::Format("%.6g", value);
  }
  wxString text = wxString::Format("%.*f", decimals, value);
  // Without decimals there is nothing to strip, and 100 must keep its zeros. Otherwise 1.50
  // becomes 1.5, and 2.00 becomes "2." and then 2.
  if (decimals > 0) {
    // Whatever the locale's decimal separator, it is the last character
    // that is not a digit.
    while (text.EndsWith("0")) {
      text.RemoveLast();
    }
    if (!text.empty() && !wxIsdigit(text.Last())) {
      text.RemoveLast();
    }
  }
  if (text == "-0") {
    text = "0";
  }
  return text;
}

RangeTexts FormatRange(double low, double high)
{
  RangeTexts texts;
  // Adds decimals until the two ends read differently: 1.001 and 1.002 are both 1 at two decimals
  // but distinct at three. Equal ends stop at the first pass.
  for (int decimals = 2; decimals <= kMostDecimals; ++decimals) {
    texts.low = FormatValue(low, decimals);
    texts.high = FormatValue(high, decimals);
    if (texts.low != texts.high || low == high) {
      break;
    }
  }
  return texts;
}

std::vector<wxString> DescribeStatistics(const MapStatistics& s)
{
  std::vector<wxString> lines;
  wxString cells = wxString::Format(_("Cells: %lld"), static_cast<long long>(s.cells));
  if (s.nonFinite > 0) {
    cells += wxString::Format(_(" (and %lld that are not a number or infinite, left out)"),
                              static_cast<long long>(s.nonFinite));
  }
  if (s.IsEmpty()) {
    lines.push_back(cells);
    return lines;
  }
  const int decimals = 4;
  lines.push_back(_("Minimum: ") + FormatValue(s.minimum, decimals));
  lines.push_back(_("Maximum: ") + FormatValue(s.maximum, decimals));
  lines.push_back(_("Mean: ") + FormatValue(s.mean, decimals));
  lines.push_back(_("Standard deviation: ") + FormatValue(s.standardDeviation, decimals));
  lines.push_back(cells);
  return lines;
}

std::vector<std::int64_t> MergeHistogram(const noise::utils::MapStatistics& statistics, std::size_t bins)
{
  std::vector<std::int64_t> merged(bins, 0);
  // bins must be above zero. Each merged bin sums the same whole number of neighbours, such as 4
  // for 256 into 64; entries past bins * each are not read.
  const std::size_t each = statistics.histogram.size() / bins;
  for (std::size_t k = 0; k < bins * each; ++k) {
    merged[k / each] += statistics.histogram[k];
  }
  return merged;
}

HistogramLayout LayoutHistogram(const MapReport& report)
{
  HistogramLayout layout;
  const MapStatistics& s = report.statistics;
  if (s.IsEmpty()) {
    return layout;
  }
  layout.empty = false;

  const int bins = noise::utils::MAP_HISTOGRAM_BINS;
  const double span = s.maximum - s.minimum;
  if (s.IsFlat()) {
    // The half width grows with the height, so the ends stay distinct even where adding 0.5 would
    // be lost to rounding. Height 10 gives an axis of 5 to 15, height 0 one of -0.5 to 0.5.
    const double half = 0.5 * std::max(1.0, std::fabs(s.minimum));
    layout.axisLow = s.minimum - half;
    layout.axisHigh = s.minimum + half;
  } else {
    layout.axisLow = s.minimum;
    layout.axisHigh = s.maximum;
  }
  const double axisSpan = layout.axisHigh - layout.axisLow;

  GradientColor gradient;
  for (const GradientPoint& p : report.gradient) {
    try {
      gradient.AddPoint(p.pos, p.color);
    } catch (const noise::ExceptionInvalidParam&) {
      // A repeated position: the first one stands, as in the render.
    }
  }
  const bool coloured = gradient.GetPointCount() >= 2;

  std::int64_t tallest = 0;
  for (std::int64_t count : s.histogram) {
    tallest = std::max(tallest, count);
  }
  for (int k = 0; k < bins; ++k) {
    const std::int64_t count = s.histogram[static_cast<std::size_t>(k)];
    // A flat map shows bin 0 alone, as one bar of the usual width in the middle of the axis.
    if (s.IsFlat() && k > 0) {
      break;
    }
    PlotBar bar;
    double centre;
    if (s.IsFlat()) {
      centre = s.minimum;
      bar.left = 0.5 - 0.5 / bins;
      bar.right = 0.5 + 0.5 / bins;
    } else {
      // The bar takes the gradient's colour at the middle of its bin, hence the half.
      centre = s.minimum + (k + 0.5) * span / bins;
      bar.left = static_cast<double>(k) / bins;
      bar.right = static_cast<double>(k + 1) / bins;
    }
    bar.count = count;
    bar.height = tallest > 0 ? static_cast<double>(count) / static_cast<double>(tallest) : 0.0;
    bar.colour = coloured ? gradient.GetColor(centre) : kPlainBar;
    layout.bars.push_back(bar);
  }

  layout.valueTicks = RoundTicks(layout.axisLow, layout.axisHigh, 5);
  layout.countTicks = CountTicks(tallest);

  for (const GradientPoint& p : report.gradient) {
    // On an axis of -1 to 1, a point at 0.5 is marked at 0.75. Points beyond the axis get no mark,
    // and repeated positions are each marked, since this walks the report's own list.
    const double at = (p.pos - layout.axisLow) / axisSpan;
    if (at >= 0.0 && at <= 1.0) {
      layout.marks.push_back(PlotMark{at, p.pos, p.color});
    }
  }
  return layout;
}

} // namespace texmill
