// The parallel loop shared by the map builders and the renderers, and the
// progress they report through WorkControl.

#include "noisemap/work_control.h"
#include "noisemap/noisemap_internal.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

namespace
{

const int kNoNice = 100;

// The calling thread's nice value; kNoNice where threads have none of
// their own or it cannot be read.
int ThreadNice()
{
#ifdef __linux__
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  return errno == 0 ? nice : kNoNice;
#else
  return kNoNice;
#endif
}

bool SetThreadNice(int nice)
{
#ifdef __linux__
  return setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice) == 0;
#else
  (void)nice;
  return false;
#endif
}

// The kept threads of RunOnThreads. Each call is a batch of tasks; the
// kept threads take the next task of the oldest batch that has one left.
class KeptThreads
{
public:
  static KeptThreads& Get()
  {
    static KeptThreads threads;
    return threads;
  }

  KeptThreads() = default;
  KeptThreads(const KeptThreads&) = delete;
  KeptThreads& operator=(const KeptThreads&) = delete;

  ~KeptThreads()
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
      thread.join();
    }
  }

  void Run(int count, const std::function<void(int)>& task)
  {
    if (count <= 1) {
      if (count == 1) {
        task(0);
      }
      return;
    }
    Batch batch{&task, 1, count, count - 1, ThreadNice()};
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_batches.push_back(&batch);
      const std::size_t wanted = static_cast<std::size_t>(std::min(count - 1, kMaxThreads));
      while (m_threads.size() < wanted) {
        try {
          m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
          break; // the threads there are, and this one, share the work
        }
      }
    }
    m_wake.notify_all();
    task(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Whatever no kept thread has taken up yet is done here.
    int index = 0;
    while (Take(batch, index)) {
      lock.unlock();
      task(index);
      lock.lock();
      --batch.unfinished;
    }
    m_done.wait(lock, [&batch] { return batch.unfinished == 0; });
  }

private:
  struct Batch
  {
    const std::function<void(int)>* task;
    int next;       ///< the next task to take
    int count;      ///< tasks in all
    int unfinished; ///< tasks from 1 on not yet returned
    int nice;       ///< the caller's nice value
  };

  static constexpr int kMaxThreads = 1023;

  // Takes the batch's next task; needs the lock.
  bool Take(Batch& batch, int& index)
  {
    if (batch.next >= batch.count) {
      return false;
    }
    index = batch.next++;
    if (batch.next >= batch.count) {
      m_batches.erase(std::find(m_batches.begin(), m_batches.end(), &batch));
    }
    return true;
  }

  void Work()
  {
    int nice = ThreadNice();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_stopping || !m_batches.empty(); });
      if (m_batches.empty()) {
        return; // stopping
      }
      Batch& batch = *m_batches.front();
      int index = 0;
      Take(batch, index);
      lock.unlock();
      // As a thread the caller started would, the task runs at the
      // caller's priority; one given up before may not be had back.
      if (batch.nice != kNoNice && batch.nice != nice && SetThreadNice(batch.nice)) {
        nice = batch.nice;
      }
      (*batch.task)(index);
      lock.lock();
      if (--batch.unfinished == 0) {
        m_done.notify_all();
      }
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::deque<Batch*> m_batches;
  std::vector<std::thread> m_threads;
  bool m_stopping = false;
};

} // namespace

void RunOnThreads(int count, const std::function<void(int)>& task)
{
  KeptThreads::Get().Run(count, task);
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

  RunOnThreads(workers, run);
  if (failed.load()) {
    std::rethrow_exception(error);
  }
  return !stopped.load();
}

} // namespace detail
} // namespace utils
} // namespace noise
