// The statistics view's texts and plot layout, without a window.

#include "render/map_report.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace texmill;
using noise::utils::Color;
using noise::utils::GradientPoint;
using noise::utils::MapStatistics;

// Declared in wxString's own namespace, the global one, since googletest looks the overload up by
// argument type; failures then show readable text.
inline void PrintTo(const wxString& s, std::ostream* os)
{
  *os << '"' << s.utf8_str().data() << '"';
}

namespace
{

TEST(FormatValueTest, ShortTextsWithoutTrailingZeros)
{
  // The number of decimals is a target, not a limit: -0.001 keeps a third place, because two would
  // leave nothing but zeros, while -0.996 rounds to -1.00 and loses its zeros. Negative zero
  // prints without its sign.
  const struct
  {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {-0.93, 2, "-0.93"},    {1.04, 2, "1.04"},       {1.0, 2, "1"},           {-0.996, 2, "-1"},
      {1040.25, 2, "1040.25"}, {0.0, 2, "0"},          {-0.001, 2, "-0.001"},   {0.004, 2, "0.004"},
      {0.5, 4, "0.5"},         {-1.23456, 4, "-1.2346"}, {2.5e12, 2, "2.5e+12"}, {-0.0, 2, "0"},
      {200.0, 0, "200"},       {-3.0, 0, "-3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatValue(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
  }
}

TEST(FormatValueTest, WritesTheLocalesDecimalSeparator)
{
  // The locale belongs to the whole process, so the texts are made first and C is put back before
  // the checks, whatever their outcome.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  const wxString fraction = FormatValue(-0.93);
  const wxString whole = FormatValue(2.0);
  const wxString tenth = FormatValue(0.1, 4);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(fraction, "-0,93");
  EXPECT_EQ(whole, "2");
  EXPECT_EQ(tenth, "0,1");
}

TEST(FormatValueTest, RangeEndsGetDecimalsUntilTheyDiffer)
{
  // With two decimals 0.12341 and 0.12362 are both 0.12; with three they are 0.123 and 0.124, so
  // three are used. Equal ends cannot differ at any precision and come out alike, as 0.5.
  const struct
  {
    double low, high;
    const char* lowText;
    const char* highText;
  } cases[] = {
      {-0.93, 1.04, "-0.93", "1.04"},
      {0.12341, 0.12362, "0.123", "0.124"},
      {0.12341, 0.12349, "0.1234", "0.1235"},
      {5.0, 5.0001, "5", "5.0001"},
      {0.5, 0.5, "0.5", "0.5"},
      {-1.0, 1.0, "-1", "1"},
  };
  for (const auto& c : cases) {
    const RangeTexts texts = FormatRange(c.low, c.high);
    EXPECT_EQ(texts.low, c.lowText) << c.low << ".." << c.high;
    EXPECT_EQ(texts.high, c.highText) << c.low << ".." << c.high;
  }
}

// A triangular histogram: bin 0 is empty, bin 31 holds 31, bin 32 holds 32 and bin 63 holds 1. Bar
// heights are therefore checked as counts over 32.
MapStatistics SampleStatistics()
{
  MapStatistics s;
  s.cells = 1000;
  s.minimum = -1.0;
  s.maximum = 1.0;
  s.mean = 0.0625;
  s.standardDeviation = 0.3;
  for (int k = 0; k < 64; ++k) {
    s.histogram[k] = k < 32 ? k : 64 - k; // tallest: 32 at bin 32
  }
  return s;
}

TEST(MapReportTest, DescribesTheStatistics)
{
  MapStatistics s = SampleStatistics();
  const std::vector<wxString> expected = {"Minimum: -1", "Maximum: 1", "Mean: 0.0625", "Standard deviation: 0.3",
                                          "Cells: 1000"};
  EXPECT_EQ(DescribeStatistics(s), expected);

  // The skipped cells are named on the Cells line and do not change its count of 1000.
  s.nonFinite = 3;
  EXPECT_EQ(DescribeStatistics(s).back(), "Cells: 1000 (and 3 that are not a number or infinite, left out)");
}

TEST(MapReportTest, BarsTakeTheGradientsColourAtTheirCentre)
{
  MapReport report;
  report.statistics = SampleStatistics();
  // White at -1 to black at 1, with a point beyond the map's range.
  report.gradient = {{-1.0, Color(255, 255, 255, 255)}, {1.0, Color(0, 0, 0, 255)}, {3.0, Color(255, 0, 0, 255)}};
  const HistogramLayout layout = LayoutHistogram(report);

  ASSERT_FALSE(layout.empty);
  EXPECT_EQ(layout.axisLow, -1.0);
  EXPECT_EQ(layout.axisHigh, 1.0);
  ASSERT_EQ(layout.bars.size(), 64u);
  noise::utils::GradientColor gradient;
  gradient.AddPoint(-1.0, Color(255, 255, 255, 255));
  gradient.AddPoint(1.0, Color(0, 0, 0, 255));
  gradient.AddPoint(3.0, Color(255, 0, 0, 255));
  // The axis from -1 to 1 is 2 wide, so a bin spans 1/32 of a unit and bin 0 is coloured at -1 +
  // 0.5/32 = -0.984375. Edges are fractions of the plot width, with bin 0 running from 0 to 1/64.
  for (int k = 0; k < 64; ++k) {
    const PlotBar& bar = layout.bars[k];
    EXPECT_DOUBLE_EQ(bar.left, k / 64.0) << k;
    EXPECT_DOUBLE_EQ(bar.right, (k + 1) / 64.0) << k;
    EXPECT_EQ(bar.count, report.statistics.histogram[k]) << k;
    EXPECT_DOUBLE_EQ(bar.height, report.statistics.histogram[k] / 32.0) << k;
    EXPECT_TRUE(bar.colour == gradient.GetColor(-1.0 + (k + 0.5) / 32.0)) << k;
  }
  EXPECT_GT(layout.bars[0].colour.red, 240);
  EXPECT_LT(layout.bars[63].colour.red, 15);

  // Only the points on the axis are marked.
  ASSERT_EQ(layout.marks.size(), 2u);
  // Marks use plot fractions too: gradient position -1 lands at 0 and position 1 at 1.
  EXPECT_EQ(layout.marks[0].at, 0.0);
  EXPECT_EQ(layout.marks[1].at, 1.0);
  EXPECT_EQ(layout.marks[1].position, 1.0);

  std::vector<wxString> labels;
  std::vector<double> at;
  for (const PlotTick& t : layout.valueTicks) {
    labels.push_back(t.label);
    at.push_back(t.at);
  }
  EXPECT_EQ(labels, (std::vector<wxString>{"-1", "-0.5", "0", "0.5", "1"}));
  // The label -0.5 belongs a quarter of the way along: (-0.5 + 1) / 2.
  EXPECT_NEAR(at[1], 0.25, 1e-12);

  // Counts 0 to 32: whole numbers only.
  for (const PlotTick& t : layout.countTicks) {
    EXPECT_EQ(t.label.find_first_not_of("0123456789"), wxString::npos) << t.label;
    EXPECT_GE(t.at, 0.0);
    EXPECT_LE(t.at, 1.0);
  }
  ASSERT_FALSE(layout.countTicks.empty());
  EXPECT_EQ(layout.countTicks.front().label, "0");
}

TEST(MapReportTest, NoGradientGivesPlainBarsAndNoMarks)
{
  MapReport report;
  report.statistics = SampleStatistics();
  // A single point gives too little to colour by, so the bars compared share one colour with equal
  // red and blue, yet the point itself is still marked.
  report.gradient = {{0.0, Color(255, 0, 0, 255)}};
  const HistogramLayout layout = LayoutHistogram(report);
  ASSERT_EQ(layout.bars.size(), 64u);
  EXPECT_TRUE(layout.bars[10].colour == layout.bars[50].colour);
  EXPECT_EQ(layout.bars[10].colour.red, layout.bars[10].colour.blue);
  EXPECT_EQ(layout.marks.size(), 1u);
}

TEST(MapReportTest, FlatAndEmptyMaps)
{
  MapReport report;
  EXPECT_TRUE(LayoutHistogram(report).empty);

  // Equal ends leave no width to divide into bins. The layout answers with one full-height bar
  // across the middle and an axis that reaches past 0.25 on both sides.
  report.statistics.cells = 50;
  report.statistics.minimum = report.statistics.maximum = report.statistics.mean = 0.25;
  report.statistics.histogram[0] = 50;
  const HistogramLayout flat = LayoutHistogram(report);
  ASSERT_FALSE(flat.empty);
  ASSERT_EQ(flat.bars.size(), 1u);
  EXPECT_LT(flat.bars[0].left, 0.5);
  EXPECT_GT(flat.bars[0].right, 0.5);
  EXPECT_EQ(flat.bars[0].height, 1.0);
  EXPECT_LT(flat.axisLow, 0.25);
  EXPECT_GT(flat.axisHigh, 0.25);
  EXPECT_FALSE(flat.valueTicks.empty());

  // A count of 1: ticks at 0 and 1, none in between.
  report.statistics.cells = 1;
  report.statistics.histogram[0] = 1;
  const HistogramLayout one = LayoutHistogram(report);
  ASSERT_EQ(one.countTicks.size(), 2u);
  EXPECT_EQ(one.countTicks[1].label, "1");
  EXPECT_EQ(one.countTicks[1].at, 1.0);
}

} // namespace
