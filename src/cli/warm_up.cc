#include "cli/warm_up.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "api/runtime/curl_loader.h"
#include "util/datetime.h"
#include "util/task_group.h"

namespace zorv::WarmUp {
namespace {

// The most loads one command starts at once (a task's detail page). Only the
// views start that many; for other commands starting the workers early would
// only take the processor from the work that matters.
constexpr std::size_t kWorkers = 16;

struct Holder {
  std::mutex mutex;
  bool planned = false;
  bool views = false;
  bool dates = false;
  std::thread thread;
  // Set when the command is done: what the warm-up has not started yet is skipped.
  std::atomic<bool> done{false};
  ~Holder() {
    if (thread.joinable()) thread.join();
  }
};

Holder& Instance() {
  static Holder holder;
  return holder;
}

void Work(bool views, bool dates, const std::atomic<bool>& done) {
  // The zone and the workers first: the main thread's first request, which
  // follows at once, loads libcurl itself meanwhile when it comes first.
  if (dates && !done.load()) DateTimeOffset::PrepareLocalZone();
  if (views && !done.load()) ReserveWorkers(kWorkers);
  if (done.load()) return;
  try {
    curl::Library();
  } catch (...) {
    // The command's own first request reports it.
  }
}

// The first word: the command group.
std::string GroupOf(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument == "--") break;
    if (!argument.empty() && argument[0] != '-') return argument;
  }
  return {};
}

}  // namespace

void PlanFor(const std::vector<std::string>& arguments) {
  Holder& holder = Instance();
  std::lock_guard lock(holder.mutex);
  holder.planned = true;
  bool json = false;
  for (const auto& argument : arguments) {
    if (argument == "--") break;
    holder.views = holder.views || argument == "view";
    json = json || argument == "--json";
  }
  // Only the tasks and errors groups show local times, and only as text.
  const std::string group = GroupOf(arguments);
  holder.dates = !json && (group == "tasks" || group == "errors");
}

void Start() {
  Holder& holder = Instance();
  std::lock_guard lock(holder.mutex);
  if (!holder.planned || holder.thread.joinable() || holder.done.load()) return;
  try {
    holder.thread = StartBackgroundThread(
        [views = holder.views, dates = holder.dates, &holder] { Work(views, dates, holder.done); });
  } catch (const std::system_error&) {
    // Without the thread everything is done when first needed.
  }
  holder.planned = false;  // once
}

void LoadLibrary() {
  Start();
  try {
    curl::Library();
  } catch (...) {
    // The request reports it.
  }
}

void Finish() {
  Holder& holder = Instance();
  std::thread thread;
  {
    std::lock_guard lock(holder.mutex);
    holder.done.store(true);
    thread = std::move(holder.thread);
  }
  if (thread.joinable()) thread.join();
}

}  // namespace zorv::WarmUp
