/*
 * Runs callables on a process-wide pool of detached threads and waits for groups of them. Run
 * wraps each callable so that its exception is stored in a heap-allocated slot, marked done under
 * the group's mutex. Wait blocks until every slot is done, then rethrows a stored error and clears
 * the slots. ForEachBounded shares indices among at most `limit` pool tasks and stops handing them
 * out after a failure.
 */
#include "util/task_group.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <system_error>
#include <thread>

namespace zorv {
namespace {

// Threads that finished a task wait for the next one until the process ends.
// The pool is never destroyed: idle workers only wait, and joining them one by
// one at exit would cost more than the whole pool saves.
class Workers {
 public:
  static Workers& Instance() {
    // Never deleted, so detached threads still waiting at exit never touch a destroyed mutex.
    static Workers* workers = new Workers;
    return *workers;
  }

  // Throws std::system_error when a needed thread cannot be started.
  void Post(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    // A job is queued only while idle threads outnumber waiting jobs, so each queued job has a
    // thread. Otherwise a new thread takes the job directly.
    if (idle_ > jobs_.size()) {
      jobs_.push_back(std::move(job));
      lock.unlock();
      wake_.notify_one();
      return;
    }
    Start(lock, std::move(job));
  }

  std::size_t Idle() {
    std::lock_guard lock(mutex_);
    return idle_;
  }

  void Reserve(std::size_t count) {
    std::unique_lock lock(mutex_);
    while (idle_ + starting_ < count) Start(lock, {});
  }

 private:
  Workers() = default;

  // Called with the lock held.
  void Start(std::unique_lock<std::mutex>&, std::function<void()> first) {
    const bool counted = !first;
    if (counted) ++starting_;
    try {
      StartBackgroundThread([this, counted, first = std::move(first)]() mutable { Loop(counted, std::move(first)); })
          .detach();
    } catch (...) {
      if (counted) --starting_;
      throw;
    }
  }

  void Loop(bool counted, std::function<void()> job) {
    std::unique_lock lock(mutex_);
    if (counted) --starting_;
    for (;;) {
      if (job) {
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
      }
      ++idle_;
      wake_.wait(lock, [&] { return !jobs_.empty(); });
      --idle_;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;
  std::size_t starting_ = 0;
};

}  // namespace

std::thread StartBackgroundThread(std::function<void()> body) {
  // A new thread takes its creator's signal mask.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGALRM);
  // The new thread inherits these signals blocked, so they go to other threads. The caller's mask
  // is restored on both paths.
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

TaskGroup::~TaskGroup() { WaitAll(); }

void TaskGroup::Run(std::function<void()> work) {
  // Heap-allocated so raw stays valid while slots_ grows.
  auto slot = std::make_unique<Slot>();
  Slot* raw = slot.get();
  slots_.push_back(std::move(slot));
  auto body = [this, raw, work = std::move(work)]() mutable {
    std::exception_ptr error;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    work = nullptr;  // what it captured goes before the caller may leave
    std::lock_guard lock(mutex_);
    raw->error = error;
    raw->done = true;
    // Notifies before the lock is released. Once it is released, the waiting owner may return and
    // destroy the group.
    finished_.notify_all();
  };
  try {
    Workers::Instance().Post(body);
  } catch (const std::system_error&) {
    body();
  }
}

// Also run by the destructor, so no running task ever reaches a freed slot or mutex.
void TaskGroup::WaitAll() noexcept {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] {
    return std::all_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->done; });
  });
}

void TaskGroup::Wait() {
  WaitAll();
  for (auto& slot : slots_) {
    if (slot->error) {
      auto error = slot->error;
      slots_.clear();
      std::rethrow_exception(error);
    }
  }
  slots_.clear();
}

void ReserveWorkers(std::size_t count) {
  try {
    Workers::Instance().Reserve(count);
  } catch (const std::system_error&) {
    // Fewer idle workers only means slower starts later.
  }
}

std::size_t IdleWorkers() { return Workers::Instance().Idle(); }

void ForEachBounded(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  std::vector<std::exception_ptr> errors(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto worker = [&]() {
    for (;;) {
      std::size_t i = next.fetch_add(1);
      // Once any index fails, the remaining ones are skipped, while running ones finish.
      if (i >= count || failed.load()) return;
      try {
        work(i);
      } catch (...) {
        errors[i] = std::current_exception();
        failed.store(true);
      }
    }
  };
  TaskGroup group;
  std::size_t threads = std::min(count, std::max<std::size_t>(limit, 1));
  for (std::size_t t = 0; t < threads; ++t) group.Run(worker);
  group.Wait();
  for (auto& error : errors) {
    // Rethrows the lowest failing index, which is not necessarily the first failure in time.
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace zorv
