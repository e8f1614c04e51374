/*
 * Checks that TasksCommand::ParseScope maps each of the four accepted scope texts to its listing
 * type, and maps an absent text to no scope at all rather than to a default.
 */
#include <gtest/gtest.h>

#include "cli/tasks/tasks_command.h"

namespace zorv {
namespace {

TEST(TasksCommand, ParseScopeTakesTheFourAcceptedTexts) {
  using models::TasksListingType;
  const std::pair<std::optional<std::string>, std::optional<TasksListingType>> cases[] = {
      {std::nullopt, std::nullopt},
      {"mine", TasksListingType::Mine},
      {"all", TasksListingType::All},
      {"assigned-to-me", TasksListingType::AssignedToMe},
      {"unassigned", TasksListingType::Unassigned},
  };
  // The streamed text names the failing row, with "none" labelling the absent case.
  for (const auto& [text, scope] : cases) EXPECT_EQ(TasksCommand::ParseScope(text), scope) << text.value_or("none");
}

}  // namespace
}  // namespace zorv
