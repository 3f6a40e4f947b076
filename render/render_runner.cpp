#include "render/render_runner.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace texmill
{

namespace
{

// How long the waiting thread sleeps between two calls of Yield while a
// step runs: short enough that a window answers at once to the eye, long
// enough that the calls take next to nothing from the workers.
const std::chrono::milliseconds kYieldInterval(5);

int AtLeastOne(int threads)
{
  return threads < 1 ? 1 : threads;
}

} // namespace

void RenderRunner::Run(const std::function<void()>& step)
{
  if (m_work.IsCancelled()) {
    throw RenderCancelled();
  }
  // No count of the last step lingers until this one starts counting.
  m_work.Start(0);
  RunStep(step);
  if (m_work.IsCancelled()) {
    throw RenderCancelled();
  }
}

DirectRunner::DirectRunner(int threads) : m_threads(AtLeastOne(threads))
{
}

void DirectRunner::SetThreadCount(int threads)
{
  m_threads = AtLeastOne(threads);
}

ThreadedRunner::ThreadedRunner(noise::utils::Progress& progress, int threads)
    : m_progress(&progress), m_threads(AtLeastOne(threads))
{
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

void ThreadedRunner::RunStep(const std::function<void()>& step)
{
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  std::exception_ptr error;
  auto run = [&] {
    try {
      step();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    ended.notify_one();
  };

  std::thread thread;
  try {
    thread = std::thread(run);
  } catch (const std::system_error&) {
    run(); // no thread to be had: the step runs here
  }
  int shownTotal = -1;
  try {
    for (;;) {
      ShowCount(shownTotal);
      m_progress->Yield();
      std::unique_lock<std::mutex> lock(mutex);
      if (ended.wait_for(lock, kYieldInterval, [&finished] { return finished; })) {
        break;
      }
    }
  } catch (...) {
    GetWorkControl().Cancel();
    if (thread.joinable()) {
      thread.join();
    }
    throw;
  }
  if (thread.joinable()) {
    thread.join();
  }
  ShowCount(shownTotal);
  if (error) {
    std::rethrow_exception(error);
  }
}

} // namespace texmill
