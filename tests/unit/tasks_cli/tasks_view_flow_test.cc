/*
 * Tests TasksViewFlow::Prepare, which takes the --fields text, the --history-limit value, the
 * max-lines number and the JSON switch and returns a ViewInput. Limit overruns are reported as
 * warnings, and usage mistakes are thrown as QueryException. The three tests cover whether empty
 * sections hide and the order of fields, the entry limit with its warnings, and the exact text of
 * each usage error.
 */
#include <gtest/gtest.h>

#include "cli/tasks/tasks_view_flow.h"
#include "core/errors.h"

namespace zorv {
namespace {

using TasksViewFlow::Prepare;
using Text = std::optional<std::string>;

// Reduces a ViewInput to its field keys in order, so that field order can be compared as one
// vector.
std::vector<std::string> Keys(const TasksViewFlow::ViewInput& input) {
  std::vector<std::string> keys;
  for (const auto& field : input.Fields) keys.push_back(field.Key);
  return keys;
}

TEST(TasksViewFlowPrepare, FieldsDecideWhetherEmptySectionsHide) {
  // Per these rows, empty sections stay hidden for no fields, blank text, a '+' addition, or 'all'
  // in any case and spacing; only an explicit field list shows them.
  const std::pair<Text, bool> cases[] = {
      {std::nullopt, true}, {"", true}, {"  ", true}, {"+history", true}, {"ALL", true}, {" all ", true},
      {"description,comments", false}, {"history", false},
  };
  for (const auto& [fields, hide] : cases) {
    WarningList warnings;
    EXPECT_EQ(Prepare(fields, std::nullopt, 60, false, warnings).HideEmpty, hide) << fields.value_or("none");
  }
  WarningList warnings;
  // Fields come back in the table's order, not the order typed: "comments,description" yields
  // description first.
  EXPECT_EQ(Keys(Prepare("comments,description", std::nullopt, 60, false, warnings)),
            (std::vector<std::string>{"description", "comments"}))
      << "table order";
  // A '+' entry adds to the default set, so a default field such as status remains beside history.
  const auto plus = Keys(Prepare("+history", std::nullopt, 60, false, warnings));
  EXPECT_NE(std::find(plus.begin(), plus.end(), "history"), plus.end());
  EXPECT_NE(std::find(plus.begin(), plus.end(), "status"), plus.end());
  // One warnings list is shared by the calls above, so this checks that none of them warned.
  EXPECT_TRUE(warnings.Items.empty());
}

TEST(TasksViewFlowPrepare, EntryLimitsAndTheirWarnings) {
  struct Case {
    std::optional<int> requested;
    bool json;
    int limit;
    std::string warning;
  };
  // The default is 30 for text and 100 for JSON. Above the cap of 100 (text) or 1000 (JSON), the
  // limit is clamped and one warning names both the request and the cap. A max-lines of 7 leaves
  // the limit untouched.
  const Case cases[] = {
      {std::nullopt, false, 30, ""},
      {std::nullopt, true, 100, ""},
      {100, false, 100, ""},
      {150, false, 100, "--history-limit 150 is more than the maximum of 100; showing the last 100 entries."},
      {5000, true, 1000,
       "--history-limit 5000 is more than the maximum of 1000 for --json; showing the last 1000 entries."},
  };
  for (const auto& c : cases) {
    WarningList warnings;
    EXPECT_EQ(Prepare(std::nullopt, c.requested, 7, c.json, warnings).EntryLimit, c.limit);
    EXPECT_EQ(warnings.Items, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
}

TEST(TasksViewFlowPrepare, UsageErrors) {
  // Returns the QueryException text, or "(none)" when Prepare throws nothing; other exceptions
  // pass through.
  const auto message = [](const Text& fields, std::optional<int> limit, int max_lines) {
    WarningList warnings;
    try {
      Prepare(fields, limit, max_lines, false, warnings);
    } catch (const QueryException& e) {
      return std::string(e.what());
    }
    return std::string("(none)");
  };
  EXPECT_EQ(message(std::nullopt, std::nullopt, -1), "--max-lines must be 0 (no limit) or more.");
  EXPECT_EQ(message(std::nullopt, 0, 60), "--history-limit must be at least 1.");
  EXPECT_EQ(message(std::nullopt, -3, 60), "--history-limit must be at least 1.");
  // Only the start of the message is fixed, since the list of known fields goes on past priority.
  EXPECT_EQ(message("status,nothing", std::nullopt, 60).rfind("Unknown field 'nothing'. Known: status, priority,", 0),
            0u);
  EXPECT_EQ(message(",", std::nullopt, 60), "--fields needs at least one field name.");
  // A max-lines of 0 means no limit and is accepted.
  EXPECT_EQ(message(std::nullopt, std::nullopt, 0), "(none)");
}

}  // namespace
}  // namespace zorv
