#include "util/task_group.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>

namespace zorv {

TaskGroup::~TaskGroup() { JoinAll(); }

void TaskGroup::Run(std::function<void()> work) {
  auto slot = std::make_unique<Slot>();
  Slot* raw = slot.get();
  slots_.push_back(std::move(slot));
  auto body = [raw, work = std::move(work)]() {
    try {
      work();
    } catch (...) {
      raw->error = std::current_exception();
    }
  };
  try {
    raw->thread = std::thread(body);
  } catch (const std::system_error&) {
    body();
  }
}

void TaskGroup::JoinAll() noexcept {
  for (auto& slot : slots_) {
    if (slot->thread.joinable()) slot->thread.join();
  }
}

void TaskGroup::Wait() {
  JoinAll();
  for (auto& slot : slots_) {
    if (slot->error) {
      auto error = slot->error;
      slots_.clear();
      std::rethrow_exception(error);
    }
  }
  slots_.clear();
}

void ForEachBounded(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  std::vector<std::exception_ptr> errors(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto worker = [&]() {
    for (;;) {
      std::size_t i = next.fetch_add(1);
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
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace zorv
