// The "Map Statistics" window: opened before and after a render, following
// the renders that come after, beside a main window that keeps working.

#include "app/map_statistics_window.h"
#include "noisemap/noiseutils.h"
#include "tests/app/render/render_test_util.h"

#include <wx/listbox.h>

#include <algorithm>
#include <memory>

using texmill_test::Click;
using texmill_test::InLocale;
using texmill_test::SendMenuCommand;
using texmill_test::WaitFor;

namespace
{

// The map the default project's Perlin gives over the default plane.
noise::utils::MapStatistics ExpectedStatistics(int width, int height, int seed)
{
  noise::module::Perlin perlin;
  perlin.SetNoiseQuality(noise::QUALITY_BEST);
  perlin.SetSeed(seed);
  noise::utils::NoiseMap map;
  noise::utils::NullProgress progress;
  noise::utils::NoiseMapBuilderPlane builder;
  builder.SetSource(perlin);
  builder.SetTarget(map);
  builder.SetTargetSize(width, height);
  builder.SetArea(-1.0, 1.0, -1.0, 1.0);
  builder.BuildMap(progress);
  return noise::utils::ComputeMapStatistics(map);
}

wxString Lines(const noise::utils::MapStatistics& statistics)
{
  wxString text;
  for (const wxString& line : texmill::DescribeStatistics(statistics)) {
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

class StatisticsWindow : public texmill_test::LocaleFrameTest
{
protected:
  texmill::MapStatisticsWindow* Open()
  {
    EXPECT_TRUE(SendMenuCommand(frame, ID_MENUMAPSTATISTICS));
    texmill::MapStatisticsWindow* window = frame->GetStatisticsWindow();
    EXPECT_NE(window, nullptr);
    if (window != nullptr) {
      EXPECT_TRUE(WaitFor([window] { return window->IsShownOnScreen(); }));
    }
    return window;
  }

  void SetSeed(const char* label)
  {
    Project().SetLabel(Project().GetChild(FirstModule(), 5), label);
  }
};

TEST_F(StatisticsWindow, BeforeAnyRenderSaysThereIsNothingToShowThenFollowsTheRender)
{
  texmill::MapStatisticsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTitle(), "Map Statistics");
  EXPECT_EQ(window->GetSummaryText(), "Nothing to show yet: render a map to see its statistics here.");
  EXPECT_TRUE(window->GetLayout().empty);

  // Not modal: the main window renders while it stays open, and it follows.
  SetRootLabel("Project Default 24x16");
  Click(texmill_test::RenderButton(frame));
  ASSERT_EQ(Status(), "Done.");
  EXPECT_EQ(frame->GetStatisticsWindow(), window);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetSummaryText(), Lines(ExpectedStatistics(24, 16, 0)));
  EXPECT_FALSE(window->GetLayout().empty);
  EXPECT_EQ(window->GetLayout().bars.size(), 64u);
}

TEST_F(StatisticsWindow, OpenedAfterARenderShowsItAndFollowsTheNext)
{
  SetRootLabel("Project Default 32x20");
  // A gradient point in the middle of the map's values, marked on the axis.
  frame->GetColourPanel().GetListBox()->Insert(InLocale("0.0=rgba(255,0,0,255)"), 1);
  Click(texmill_test::RenderButton(frame));
  ASSERT_EQ(Status(), "Done.");

  texmill::MapStatisticsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const noise::utils::MapStatistics first = ExpectedStatistics(32, 20, 0);
  EXPECT_EQ(window->GetSummaryText(), Lines(first));
  const texmill::HistogramLayout& layout = window->GetLayout();
  // The marks are the gradient points within the map's range.
  int inside = 0;
  for (double position : {-1.0, 0.0, 1.0}) {
    inside += position >= first.minimum && position <= first.maximum;
  }
  ASSERT_EQ(layout.marks.size(), static_cast<std::size_t>(inside));
  const auto middle = std::find_if(layout.marks.begin(), layout.marks.end(),
                                   [](const texmill::PlotMark& mark) { return mark.position == 0.0; });
  ASSERT_NE(middle, layout.marks.end());
  EXPECT_EQ(middle->colour.red, 255);
  EXPECT_EQ(middle->colour.green, 0);
  EXPECT_DOUBLE_EQ(middle->at, -first.minimum / (first.maximum - first.minimum));
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(layout.bars[k].count, first.histogram[k]) << k;
  }

  // A second render, of another map, in another mode: the window follows.
  SetSeed("Seed=7");
  SendMenuCommand(frame, ID_MENURENDERGRAYSCALE);
  ASSERT_EQ(Status(), "Done.");
  const noise::utils::MapStatistics second = ExpectedStatistics(32, 20, 7);
  ASSERT_NE(Lines(second), Lines(first));
  EXPECT_EQ(window->GetSummaryText(), Lines(second));
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(window->GetLayout().bars[k].count, second.histogram[k]) << k;
  }
}

TEST_F(StatisticsWindow, OneWindowRaisedAgainAndOpenedAnewAfterClosing)
{
  texmill::MapStatisticsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Open(), window);

  window->Close();
  ASSERT_TRUE(WaitFor([this] { return frame->GetStatisticsWindow() == nullptr; }));

  SetRootLabel("Project Default 16x16");
  Click(texmill_test::RenderButton(frame));
  texmill::MapStatisticsWindow* again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSummaryText(), Lines(ExpectedStatistics(16, 16, 0)));
  // The plot draws itself at its size without complaint.
  again->GetPlot()->Refresh();
  again->GetPlot()->Update();
}

} // namespace
