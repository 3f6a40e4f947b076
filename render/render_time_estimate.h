// render_time_estimate.h: how long a render of so many cells is expected to
// take, from the speed of the renders done so far.

#ifndef TEXMILL_RENDER_RENDER_TIME_ESTIMATE_H
#define TEXMILL_RENDER_RENDER_TIME_ESTIMATE_H

#include <cstdint>
#include <functional>

namespace texmill
{

/// A render expected to take longer than this is asked about first.
constexpr double kSlowRenderSeconds = 5.0;
/// The speed assumed before any render has been timed: a slow machine's,
/// so that the first large render of a session is asked about rather than
/// started blind.
constexpr double kFirstCellsPerSecond = 1.0e6;
/// Renders of fewer cells are not timed: their fixed costs would make the
/// machine look slower than it is.
constexpr std::uint64_t kLeastTimedCells = 250000;

class RenderTimeEstimate
{
public:
  /// Seconds from any fixed point.
  using Clock = std::function<double()>;

  /// Without a clock no render is timed and the first figure stays (for
  /// renders whose speed says nothing about the next, as in tests).
  explicit RenderTimeEstimate(double firstCellsPerSecond = kFirstCellsPerSecond, Clock clock = Clock());
  /// The machine's steady clock.
  static double SteadySeconds();

  double GetCellsPerSecond() const { return m_cellsPerSecond; }
  double ExpectedSeconds(std::uint64_t cells) const;
  /// Expected to take longer than kSlowRenderSeconds.
  bool IsSlow(std::uint64_t cells) const { return ExpectedSeconds(cells) > kSlowRenderSeconds; }

  /// A render starts now.
  void Start();
  /// The render started last made cells and is done: its speed is the
  /// estimate from now on (the latest render is the best guide to the
  /// next, which mostly renders the same modules).
  void Finish(std::uint64_t cells);

private:
  double m_cellsPerSecond;
  Clock m_clock;
  double m_started = -1.0;
};

} // namespace texmill

#endif
