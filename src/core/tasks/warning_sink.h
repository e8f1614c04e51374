// The warnings of one command. Parallel loads append through the callback;
// the command reads the list once they have all ended.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zorv {

// Takes one warning text.
using WarningCallback = std::function<void(const std::string&)>;

struct WarningList {
  std::mutex Mutex;
  std::vector<std::string> Items;  // in the order the appends got the lock
};

namespace WarningSink {

// A callback that appends to `list` under its lock; `list` must outlive it.
WarningCallback For(WarningList& list);

}  // namespace WarningSink
}  // namespace zorv
