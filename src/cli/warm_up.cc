#include "cli/warm_up.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <string_view>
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

void Work(bool views, const std::atomic<bool>& done) {
  try {
    curl::Library();
  } catch (...) {
    // The command's own first request reports it.
  }
  if (done.load()) return;
  DateTimeOffset::PrepareLocalZone();
  if (views && !done.load()) ReserveWorkers(kWorkers);
}

bool NamesAView(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument == "--") break;
    if (argument == "view") return true;
  }
  return false;
}

}  // namespace

bool TalksToPortal(const std::vector<std::string>& arguments) {
  static constexpr std::array<std::string_view, 5> kGroups = {"auth", "products", "tasks", "errors", "api"};
  for (const auto& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "--version") return false;
  }
  for (const auto& argument : arguments) {
    if (argument == "--json") continue;
    if (argument.empty() || argument[0] == '-') return false;
    return std::find(kGroups.begin(), kGroups.end(), argument) != kGroups.end();
  }
  return true;  // the overview
}

void StartFor(const std::vector<std::string>& arguments) {
  if (!TalksToPortal(arguments)) return;
  try {
    const bool views = NamesAView(arguments);
    Holder& holder = Instance();
    holder.thread = StartBackgroundThread([views, &holder] { Work(views, holder.done); });
  } catch (const std::system_error&) {
    // Without the thread everything is done when first needed, as before.
  }
}

void Finish() {
  Holder& holder = Instance();
  holder.done.store(true);
  // A command that ended early (a usage error, say) still waits for a library
  // load in progress: it cannot be stopped halfway.
  if (holder.thread.joinable()) holder.thread.join();
}

}  // namespace zorv::WarmUp
