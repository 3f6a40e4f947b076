#include "render/render_runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace texmill
{

namespace
{

// How long the waiting thread sleeps between two calls of Yield while a
// step runs: short enough that a window answers at once to the eye, long
// enough that the calls take next to nothing from the workers.
const std::chrono::milliseconds kYieldInterval(10);

int AtLeastOne(int threads)
{
  return threads < 1 ? 1 : threads;
}

// Nice value a thread of WorkerPriority::Lower adds to its own.
const int kLowerPriorityStep = 5;

void LowerThreadPriority()
{
#ifdef __linux__
  // On Linux the nice value is the calling thread's own: the window's
  // thread keeps its priority. The threads the step starts or takes up
  // take this one's.
  const id_t thread = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, thread);
  if (errno == 0) {
    setpriority(PRIO_PROCESS, thread, std::min(nice + kLowerPriorityStep, 19));
  }
#endif
}

} // namespace

void RenderRunner::Run(const std::function<void()>& step)
{
  if (m_work.IsCancelled()) {
    ThrowCancelled();
  }
  // No count of the last step lingers until this one starts counting.
  m_work.Start(0);
  RunStep(step);
  if (m_work.IsCancelled()) {
    ThrowCancelled();
  }
}

void RenderRunner::ThrowCancelled()
{
  if (m_cancelExit) {
    m_cancelExit();
  }
  throw RenderCancelled();
}

DirectRunner::DirectRunner(int threads) : m_threads(AtLeastOne(threads))
{
}

void DirectRunner::SetThreadCount(int threads)
{
  m_threads = AtLeastOne(threads);
}

ThreadedRunner::ThreadedRunner(noise::utils::Progress& progress, int threads, WorkerPriority priority)
    : m_progress(&progress), m_threads(AtLeastOne(threads)), m_priority(priority)
{
}

ThreadedRunner::~ThreadedRunner()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  if (m_stepThread.joinable()) {
    m_stepThread.join();
  }
}

void ThreadedRunner::SetThreadCount(int threads)
{
  m_threads = AtLeastOne(threads);
}

void ThreadedRunner::ShowCount(int& shownTotal)
{
  const noise::utils::WorkControl& work = GetWorkControl();
  const int total = work.GetTotal();
  if (total == 0) {
    return; // the step has not started counting yet
  }
  if (total != shownTotal) {
    m_progress->SetValue(0);
    m_progress->SetRange(total);
    shownTotal = total;
  }
  const int done = work.GetDone();
  m_progress->SetValue(done < total ? done : total);
}

void ThreadedRunner::StepThread()
{
  if (m_priority == WorkerPriority::Lower) {
    LowerThreadPriority();
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || m_step != nullptr; });
    if (m_step == nullptr) {
      return; // stopping
    }
    const std::function<void()>& step = *m_step;
    lock.unlock();
    std::exception_ptr error;
    try {
      step();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    m_step = nullptr;
    m_error = error;
    m_finished = true;
    m_changed.notify_all();
  }
}

void ThreadedRunner::RunStep(const std::function<void()>& step)
{
  // A step asked for by a handler that runs while another step works has
  // no thread to go to.
  if (m_busy) {
    step();
    return;
  }
  struct Busy
  {
    explicit Busy(bool& busy) : m_flag(busy) { m_flag = true; }
    ~Busy() { m_flag = false; }
    bool& m_flag;
  } busy(m_busy);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_stepThread.joinable()) {
      try {
        // Kept for the next steps: starting a thread takes up to
        // milliseconds, a good part of a small render.
        m_stepThread = std::thread([this] { StepThread(); });
      } catch (const std::system_error&) {
        // no thread to be had: the step runs here
      }
    }
  }
  int shownTotal = -1;
  if (!m_stepThread.joinable()) {
    step();
    ShowCount(shownTotal);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_step = &step;
    m_finished = false;
    m_error = nullptr;
  }
  m_changed.notify_all();
  const auto waitForStep = [this] {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_finished; });
  };
  try {
    // The first turn of the loop comes one interval in: a short step runs
    // undisturbed, and a long one gets both processors at its start.
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_for(lock, kYieldInterval, [this] { return m_finished; })) {
          break;
        }
      }
      ShowCount(shownTotal);
      m_progress->Yield();
    }
  } catch (...) {
    GetWorkControl().Cancel();
    waitForStep();
    throw;
  }
  ShowCount(shownTotal);
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    error = m_error;
    m_error = nullptr;
  }
  if (error) {
    std::rethrow_exception(error);
  }
}

} // namespace texmill
