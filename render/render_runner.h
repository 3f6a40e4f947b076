// render_runner.h: how the long steps of a render (building the map, making
// the picture) are run, on how many threads, and how they are cancelled.

#ifndef TEXMILL_RENDER_RENDER_RUNNER_H
#define TEXMILL_RENDER_RENDER_RUNNER_H

#include "noisemap/noiseutils.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace texmill
{

/// A render stopped by a cancel request.
struct RenderCancelled
{
};

/// Runs the long steps of a render. Each step counts its cells in the
/// runner's WorkControl and stops early when that is cancelled.
class RenderRunner
{
public:
  virtual ~RenderRunner() {}

  /// Threads a step may use; at least 1. One thread is the single-threaded
  /// path: the step starts no thread of its own.
  virtual int GetThreadCount() const = 0;
  noise::utils::WorkControl& GetWorkControl() { return m_work; }

  /// Runs step and returns once it has ended, throwing what it threw.
  /// Throws RenderCancelled (see ThrowCancelled) when a cancel request came
  /// before or during it.
  void Run(const std::function<void()>& step);

  /// What is done at a cancel before RenderCancelled is thrown, while the
  /// render's maps and pictures are still held and the stopped step has
  /// cleaned up after itself (its temporary file is gone). A program that
  /// ends at a cancel ends there, so that it never waits for its memory to
  /// be given back piece by piece; none by default.
  void SetCancelExit(std::function<void()> exit) { m_cancelExit = std::move(exit); }
  /// Calls the cancel exit, if any, then throws RenderCancelled.
  [[noreturn]] void ThrowCancelled();

protected:
  virtual void RunStep(const std::function<void()>& step) = 0;

private:
  noise::utils::WorkControl m_work;
  std::function<void()> m_cancelExit;
};

/// Runs each step on the calling thread, which works as the first of the
/// step's threads.
class DirectRunner : public RenderRunner
{
public:
  explicit DirectRunner(int threads = noise::utils::HardwareThreadCount());
  int GetThreadCount() const override { return m_threads; }
  void SetThreadCount(int threads);

protected:
  void RunStep(const std::function<void()>& step) override { step(); }

private:
  int m_threads;
};

/// How the threads of a ThreadedRunner's steps stand to the calling thread.
enum class WorkerPriority
{
  Same,
  /// A little below, so that a window's thread gets the processor at once
  /// whenever it has something to do, however busy the workers are.
  Lower
};

/// Runs each step on a thread of its own (the first of the step's
/// threads, kept from one step to the next) while the calling thread
/// waits: every 10 ms while the step runs (a step that ends sooner has
/// none), it puts the count into the progress (SetRange, SetValue) and
/// calls its Yield, which may run an event loop; the count goes in once
/// more at the end. When Yield throws, the step is cancelled and waited
/// for, and the exception goes on.
class ThreadedRunner : public RenderRunner
{
public:
  explicit ThreadedRunner(noise::utils::Progress& progress, int threads = noise::utils::HardwareThreadCount(),
                          WorkerPriority priority = WorkerPriority::Same);
  ~ThreadedRunner() override;
  ThreadedRunner(const ThreadedRunner&) = delete;
  ThreadedRunner& operator=(const ThreadedRunner&) = delete;

  int GetThreadCount() const override { return m_threads; }
  void SetThreadCount(int threads);
  void SetProgress(noise::utils::Progress& progress) { m_progress = &progress; }

protected:
  void RunStep(const std::function<void()>& step) override;

private:
  void ShowCount(int& shownTotal);
  void StepThread();

  noise::utils::Progress* m_progress;
  int m_threads;
  WorkerPriority m_priority;

  // The step thread and what it is given; all under m_mutex.
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::thread m_stepThread;
  const std::function<void()>* m_step = nullptr;
  std::exception_ptr m_error;
  bool m_finished = false;
  bool m_stopping = false;
  // RunStep is running (on the calling thread).
  bool m_busy = false;
};

} // namespace texmill

#endif
