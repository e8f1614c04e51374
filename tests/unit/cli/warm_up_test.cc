/*
 * Checks WarmUp::TalksToPortal on argument lists. It is true for the bare invocation, --json alone
 * and commands such as tasks, errors, api, auth and products. It is false for skill, config, help
 * and version flags, unknown options and misspelled commands, while a --help after -- counts as an
 * argument.
 */
#include "cli/warm_up.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(WarmUp, OnlyCommandsThatTalkToThePortalWarmUp) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{}, true},  // the overview
      {{"--json"}, true},
      {{"tasks", "view", "T1"}, true},
      {{"--json", "errors", "list"}, true},
      {{"api", "GET", "/api/auth/me"}, true},
      {{"auth", "status"}, true},
      {{"products", "list"}, true},
      {{"skill", "show"}, false},
      {{"config", "list"}, false},
      {{"tasks", "--help"}, false},
      {{"--version"}, false},
      {{"-h"}, false},
      {{"tasks", "list", "--", "--help"}, true},
      {{"--unknown"}, false},
      {{"taks"}, false},
  };
  for (const auto& [arguments, talks] : cases) {
    std::string line;
    for (const auto& a : arguments) line += a + " ";
    EXPECT_EQ(WarmUp::TalksToPortal(arguments), talks) << line;
  }
}

}  // namespace
}  // namespace zorv
