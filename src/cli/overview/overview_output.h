// The overview that `zorv` without a command shows: version, host, whether the
// portal answers, the stored sign-in, the command areas and what to do next.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/record.h"

namespace zorv {

struct OverviewHost {
  std::optional<std::string> Url;  // none when the setting is invalid
  std::string Source;              // "environment", "config", "default" or "invalid"

  bool operator==(const OverviewHost&) const = default;
};

struct OverviewRemote {
  bool Checked = false;
  bool Reachable = false;
  std::optional<int> LatencyMs;  // only when the portal answered
  std::optional<std::string> Detail;

  bool operator==(const OverviewRemote&) const = default;
};

struct OverviewSession {
  std::string State;  // "valid", "invalid", "unknown" or "none"
  std::optional<std::string> Username;
  std::optional<std::string> DisplayName;
  std::optional<std::string> Detail;

  bool operator==(const OverviewSession&) const = default;
};

struct OverviewArea {
  std::string Name;
  std::string Description;
  std::string Commands;

  bool operator==(const OverviewArea&) const = default;
};

struct OverviewOutput {
  std::string Version;
  std::string Build;
  OverviewHost Host;
  OverviewRemote Remote;
  OverviewSession Session;
  std::vector<OverviewArea> Areas;
  std::vector<std::string> NextSteps;

  bool operator==(const OverviewOutput&) const = default;
};

}  // namespace zorv

ZORV_RECORD(zorv::OverviewHost, Url, Source);
ZORV_RECORD(zorv::OverviewRemote, Checked, Reachable, LatencyMs, Detail);
ZORV_RECORD(zorv::OverviewSession, State, Username, DisplayName, Detail);
ZORV_RECORD(zorv::OverviewArea, Name, Description, Commands);
ZORV_RECORD(zorv::OverviewOutput, Version, Build, Host, Remote, Session, Areas, NextSteps);
