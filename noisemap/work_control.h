// work_control.h: how the loops of the noise-map layer report progress, share out
// their work over threads and are asked to stop.

#ifndef TEXMILL_NOISEMAP_WORK_CONTROL_H
#define TEXMILL_NOISEMAP_WORK_CONTROL_H

#include <libnoise/exception.h>

#include <atomic>
#include <functional>

namespace noise
{
namespace utils
{

/// Receives the progress of a long loop. The window implements it with its
/// gauge and the event loop; tests record the calls.
///
/// Protocol: SetValue(0), SetRange(cells), then per cell exactly one of
/// SetValue(k) (every period-th cell) or Yield() (every other cell).
class Progress
{
public:
  virtual ~Progress() {}
  virtual void SetValue(int value) = 0;
  virtual void SetRange(int range) = 0;
  /// Lets pending user-interface events run.
  virtual void Yield() = 0;
};

/// A Progress that does nothing.
class NullProgress : public Progress
{
public:
  void SetValue(int) override {}
  void SetRange(int) override {}
  void Yield() override {}
};

/// Shared by the caller and the worker threads of a parallel loop: how many
/// cells the loop has finished out of how many, and a request to stop it.
/// Every member may be called from any thread at any time.
class WorkControl
{
public:
  virtual ~WorkControl() = default;

  /// Asks the running loop, and every later one, to stop: each worker
  /// finishes the span of cells it is on and takes no other.
  void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
  /// Looked at once per span of cells, band of rows or written row, so
  /// that a cancel is seen within milliseconds whatever the map's size.
  /// Virtual so that a test can stand in a request that comes at a chosen
  /// point of a loop.
  virtual bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
  /// Clears the cancel request and the counts, for the next piece of work.
  void Reset();

  int GetDone() const { return m_done.load(std::memory_order_relaxed); }
  int GetTotal() const { return m_total.load(std::memory_order_relaxed); }

  /// For the loops: a new loop over total cells starts.
  void Start(int total);
  /// For the loops: cells more are done.
  void Add(int cells) { m_done.fetch_add(cells, std::memory_order_relaxed); }

private:
  std::atomic<bool> m_cancelled{false};
  std::atomic<int> m_done{0};
  std::atomic<int> m_total{0};
};

/// Thrown by a writer given a WorkControl that was cancelled before the
/// file was complete: the file then holds a part of the map only, and the
/// caller must not keep it. The writer leaves it where it is, as it cannot
/// tell a file it may remove from a device or pipe it was handed.
class ExceptionCancelled : public noise::Exception
{
};

/// The number of threads the processor runs at once; at least 1.
int HardwareThreadCount();

/// Runs task(i) for every i from 0 to count - 1 and returns once all have
/// returned: task(0) on the calling thread, the others on threads kept for
/// the purpose, which are started when first needed and then wait for the
/// next call (starting a thread takes up to milliseconds, a good part of a
/// small render). Each task runs at the caller's priority, as on a thread
/// the caller started (where the system gives threads priorities of their
/// own; one that a kept thread gave up for an earlier call may not be had
/// back, and it then runs lower). Several calls may run at once, from any
/// threads; a caller does what no kept thread has taken up, so a call never
/// waits on another. task must not throw.
void RunOnThreads(int count, const std::function<void(int)>& task);

} // namespace utils
} // namespace noise

#endif
