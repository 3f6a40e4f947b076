// The parallel loop shared by the map builders and the renderers, and the
// progress they report through WorkControl.

#include "noisemap/noiseutils.h"
#include "noisemap/noisemap_internal.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace noise
{
namespace utils
{

void WorkControl::Reset()
{
  m_cancelled.store(false, std::memory_order_relaxed);
  m_done.store(0, std::memory_order_relaxed);
  m_total.store(0, std::memory_order_relaxed);
}

void WorkControl::Start(int total)
{
  m_done.store(0, std::memory_order_relaxed);
  m_total.store(total, std::memory_order_relaxed);
}

int HardwareThreadCount()
{
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(n, 1024u));
}

namespace detail
{

bool ForEachSpan(int width, int height, int threads, WorkControl& work,
                 const std::function<void(int worker, int y, int x0, int x1)>& span)
{
  work.Start(width * height);
  const int spansPerRow = (width + kSpanCells - 1) / kSpanCells;
  const long long spanCount = static_cast<long long>(spansPerRow) * height;
  const int workers = static_cast<int>(std::max(1LL, std::min<long long>(threads, spanCount)));

  std::atomic<long long> next{0};
  std::atomic<bool> stopped{false}; // a cancel was seen or a span failed
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::exception_ptr error;

  auto run = [&](int worker) {
    try {
      for (;;) {
        if (stopped.load(std::memory_order_relaxed)) {
          return;
        }
        if (work.IsCancelled()) {
          stopped.store(true, std::memory_order_relaxed);
          return;
        }
        const long long s = next.fetch_add(1, std::memory_order_relaxed);
        if (s >= spanCount) {
          return;
        }
        const int y = static_cast<int>(s / spansPerRow);
        const int x0 = static_cast<int>(s % spansPerRow) * kSpanCells;
        const int x1 = std::min(width, x0 + kSpanCells);
        span(worker, y, x0, x1);
        work.Add(x1 - x0);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(errorMutex);
      if (!error) {
        error = std::current_exception();
      }
      failed.store(true, std::memory_order_relaxed);
      stopped.store(true, std::memory_order_relaxed);
    }
  };

  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(workers));
  for (int worker = 1; worker < workers; ++worker) {
    try {
      helpers.emplace_back(run, worker);
    } catch (const std::system_error&) {
      break; // the threads already running share the work
    }
  }
  run(0);
  for (std::thread& t : helpers) {
    t.join();
  }
  if (failed.load()) {
    std::rethrow_exception(error);
  }
  return !stopped.load();
}

} // namespace detail
} // namespace utils
} // namespace noise
