/*
 * Measures a render between Start and Finish and keeps its cells per second, from which the
 * duration of the next one is predicted.
 */
#include "render/render_time_estimate.h"

#include <chrono>
#include <utility>

namespace texmill
{

RenderTimeEstimate::RenderTimeEstimate(double firstCellsPerSecond, Clock clock)
  : m_cellsPerSecond(firstCellsPerSecond > 0.0 ? firstCellsPerSecond : kFirstCellsPerSecond), m_clock(std::move(clock))
{
}

double RenderTimeEstimate::SteadySeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double RenderTimeEstimate::ExpectedSeconds(std::uint64_t cells) const
{
  return static_cast<double>(cells) / m_cellsPerSecond;
}

void RenderTimeEstimate::Start()
{
  if (m_clock) {
    m_started = m_clock();
  }
}

void RenderTimeEstimate::Finish(std::uint64_t cells)
{
  // A negative m_started means that no Start is pending, so a second Finish in a row leaves the
  // speed as it is.
  if (m_started < 0.0 || !m_clock) {
    return;
  }
  const double seconds = m_clock() - m_started;
  m_started = -1.0;
  if (cells >= kLeastTimedCells && seconds > 0.0) {
    m_cellsPerSecond = static_cast<double>(cells) / seconds;
  }
}

} // namespace texmill
