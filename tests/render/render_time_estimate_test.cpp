// The expected time of a render, by a clock the test moves.

#include "render/render_time_estimate.h"

#include <gtest/gtest.h>

namespace
{

using texmill::RenderTimeEstimate;

TEST(RenderTimeEstimate, ExpectsTheFirstFigureUntilARenderIsTimed)
{
  double now = 0.0;
  RenderTimeEstimate estimate(2.0e6, [&] { return now; });
  EXPECT_DOUBLE_EQ(estimate.ExpectedSeconds(4000000), 2.0);
  EXPECT_FALSE(estimate.IsSlow(10000000)); // 5 s exactly
  EXPECT_TRUE(estimate.IsSlow(10000002));

  // 4 Mcells in half a second: 8 Mcells a second from now on.
  estimate.Start();
  now += 0.5;
  estimate.Finish(4000000);
  EXPECT_DOUBLE_EQ(estimate.GetCellsPerSecond(), 8.0e6);
  EXPECT_FALSE(estimate.IsSlow(40000000));
  EXPECT_TRUE(estimate.IsSlow(40000008));

  // A slower render (more modules) lowers it again.
  estimate.Start();
  now += 2.0;
  estimate.Finish(1000000);
  EXPECT_DOUBLE_EQ(estimate.GetCellsPerSecond(), 5.0e5);
}

TEST(RenderTimeEstimate, IgnoresWhatCannotBeTrusted)
{
  double now = 0.0;
  RenderTimeEstimate estimate(1.0e6, [&] { return now; });
  const struct
  {
    const char* what;
    bool start;
    double seconds;
    std::uint64_t cells;
  } cases[] = {
    {"a small render, all fixed costs", true, 1.0, texmill::kLeastTimedCells - 1},
    {"no time passed on the clock", true, 0.0, 1000000},
    {"a finish without a start", false, 1.0, 1000000},
  };
  for (const auto& c : cases) {
    if (c.start) {
      estimate.Start();
    }
    now += c.seconds;
    estimate.Finish(c.cells);
    EXPECT_DOUBLE_EQ(estimate.GetCellsPerSecond(), 1.0e6) << c.what;
  }
  // One finish per start.
  estimate.Start();
  now += 1.0;
  estimate.Finish(2000000);
  now += 1.0;
  estimate.Finish(9000000);
  EXPECT_DOUBLE_EQ(estimate.GetCellsPerSecond(), 2.0e6);
}

TEST(RenderTimeEstimate, FirstFigureIsConservative)
{
  // A 1024 x 1024 render, a second at most at the first figure, renders
  // without a word; a 4096 x 4096 one is asked about.
  const RenderTimeEstimate estimate;
  EXPECT_LE(estimate.ExpectedSeconds(1024u * 1024u), 1.1);
  EXPECT_TRUE(estimate.IsSlow(4096u * 4096u));
  // Without a clock nothing is timed.
  RenderTimeEstimate untimed;
  untimed.Start();
  untimed.Finish(texmill::kLeastTimedCells * 100);
  EXPECT_DOUBLE_EQ(untimed.GetCellsPerSecond(), texmill::kFirstCellsPerSecond);
  // The machine's clock runs on.
  const double before = RenderTimeEstimate::SteadySeconds();
  EXPECT_GE(RenderTimeEstimate::SteadySeconds(), before);
}

} // namespace
