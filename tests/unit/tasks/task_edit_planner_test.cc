/*
 * Checks the task edit planner and its property table: how one key and its text become a raw value
 * plus a display text, how unknown keys are refused, how raw values turn into JSON nodes, which
 * view fields a set of requests touches, and how planning resolves names through a lookup service
 * over a fake portal session. Pure conversions go through Converted, which folds a result or a
 * QueryException into one comparable string. Planning goes through the TaskEditPlanning fixture,
 * which builds its LookupService only after the base session is ready. Failures are compared by
 * their full message, so any change of wording shows up here.
 */
#include "core/tasks/task_edit_planner.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/lookup/lookup_service.h"
#include "core/tasks/task_detail.h"
#include "unit/lookup/portal_session.h"

namespace zorv {
namespace {

// "raw | display" of a conversion, or "usage: <message>".
std::string Converted(const std::string& key, const std::string& value) {
  // Find runs before Convert, so an unknown key throws from Find and ends in the same catch as a
  // refused value. The structured binding splits the pair that Convert returns into the raw value
  // and the display text.
  try {
    auto [raw, display] = TaskEditPlanner::Convert(TaskEditPlanner::Find(key), value);
    // Dumping the node shows the kind of the value: strings keep their quotes and numbers and
    // booleans do not, so 3 and "3" stay apart in the expected strings.
    return TaskEditPlanner::ToNode(raw).dump() + " | " + display;
  } catch (const QueryException& e) {
    // Only QueryException is caught; any other exception escapes and fails the test instead of
    // becoming a message.
    return std::string("usage: ") + e.what();
  }
}

// Pins the size and both ends of the property table, so adding or reordering a property is
// noticed. ClearableKeys is joined to compare the whole sequence and its order at once.
TEST(TaskEditProperties, TableAndClearableKeys) {
  const auto& all = TaskEditProperties::All();
  // ASSERT stops the test if the count is off, because front() and back() would then check
  // unexpected entries.
  ASSERT_EQ(all.size(), 29u);
  EXPECT_EQ(all.front().Key, "name");
  EXPECT_FALSE(all.front().ViewField);
  EXPECT_EQ(all.back().Key, "reproduction-sql-server");
  EXPECT_EQ(all.back().ValueType, models::CustomValueType::RepdocuctionSqlServer);
  EXPECT_EQ(TaskEditPlanner::Find("ticket").MaxLength, 100);
  EXPECT_EQ(TaskEditPlanner::Find("closed-in").ZorvName, "ClosedWithVersion");
  // The option form, the key with two leading dashes, is what every usage message below quotes.
  EXPECT_EQ(TaskEditPlanner::Find("closed-in").Option(), "--closed-in");

  std::string keys;
  // The ternary puts a comma before every key but the first, so the joined text has no leading or
  // trailing separator.
  for (const auto& key : TaskEditProperties::ClearableKeys()) keys += (keys.empty() ? "" : ",") + key;
  // name, type, priority and internal are absent here, which matches their messages below: a blank
  // name or type gets no "Use --clear" hint, while reference, component and developer do.
  EXPECT_EQ(keys,
            "component,department,severity,developer,supporter,responsible,deadline,version,closed-in,implement-in,"
            "reference,ticket,grouping,order-number,order-position,depends-on,estimate,estimate-comment,worked,"
            "pull-request,operating-system,reproduction-component,reproduction-database,reproduction-element,"
            "reproduction-sql-server,customers,description");
}

// Values are trimmed before any check, so "  Fix it " becomes "Fix it" and blank text counts as
// missing. Estimates accept an optional h in either case but no sign, fraction or overflowing
// number. A deadline is read as local time and sent as UTC with milliseconds: a winter 14:00
// becomes 13:00Z, a summer 09:30:15 becomes 07:30:15Z, and a bare date means local midnight,
// 23:00Z the day before. Its display drops the seconds.
TEST(TaskEditPlanner, ConvertsEveryKindWithTheExactMessages) {
  // Unit tests run in Europe/Berlin: 2026-11-30 is at UTC+1, 2026-07-01 at UTC+2.
  const std::string ticket100(100, 'x');
  // The ticket case counts characters: 50 x plus one two-byte UTF-8 letter is 51 characters but 52
  // bytes, and either way it stays within the limit of 100.
  struct Case {
    std::string key, value, expected;
  } cases[] = {
      {"name", "  Fix it ", "\"Fix it\" | Fix it"},
      {"name", "   ", "usage: --name needs a value."},
      {"name", "Say \"hi\"", "usage: The task name must not contain quotation marks."},
      {"reference", "  ", "usage: --reference needs a value. Use --clear reference to remove it."},
      {"ticket", " " + ticket100 + " ", "\"" + ticket100 + "\" | " + ticket100},
      {"ticket", ticket100 + "yyyy", "usage: --ticket is too long: 104 characters, at most 100 are allowed."},
      {"ticket", std::string(50, 'x') + "\xC3\xA4", "\"" + std::string(50, 'x') + "\xC3\xA4\" | " +
                                                        std::string(50, 'x') + "\xC3\xA4"},  // characters, not bytes
      {"grouping", "a,b,,c", "\"a, b, c\" | a, b, c"},
      {"grouping", " x , y ", "\"x, y\" | x, y"},
      {"grouping", " , ,", "usage: --grouping needs at least one word. Use --clear grouping to remove it."},
      {"estimate", "3", "3 | 3 h"},
      {"estimate", "3h", "3 | 3 h"},
      {"estimate", " 3 H", "3 | 3 h"},
      {"estimate", "0", "0 | 0 h"},
      {"estimate", "-1", "usage: '-1' is not a whole number of hours for --estimate. Use 3 or 3h."},
      {"estimate", "3.5", "usage: '3.5' is not a whole number of hours for --estimate. Use 3 or 3h."},
      {"estimate", "+3", "usage: '+3' is not a whole number of hours for --estimate. Use 3 or 3h."},
      {"worked", "3 hours", "usage: '3 hours' is not a whole number of hours for --worked. Use 3 or 3h."},
      {"worked", "h", "usage: 'h' is not a whole number of hours for --worked. Use 3 or 3h."},
      {"worked", "99999999999", "usage: '99999999999' is not a whole number of hours for --worked. Use 3 or 3h."},
      {"pull-request", "12", "12 | 12"},
      {"pull-request", "0", "usage: '0' is not a number for --pull-request. Use a positive whole number."},
      {"pull-request", "1e3", "usage: '1e3' is not a number for --pull-request. Use a positive whole number."},
      {"internal", "YES", "true | yes"},
      {"internal", "True", "true | yes"},
      {"internal", "0", "false | no"},
      {"internal", "no", "false | no"},
      {"internal", "y", "usage: 'y' is not true or false for --internal."},
      {"internal", "", "usage: '' is not true or false for --internal."},
      {"deadline", "2026-11-30T14:00", "\"2026-11-30T13:00:00.000Z\" | 2026-11-30 14:00"},
      {"deadline", "2026-11-30 14:00", "\"2026-11-30T13:00:00.000Z\" | 2026-11-30 14:00"},
      {"deadline", "2026-07-01T09:30:15", "\"2026-07-01T07:30:15.000Z\" | 2026-07-01 09:30"},
      {"deadline", "2026-11-30", "\"2026-11-29T23:00:00.000Z\" | 2026-11-30 00:00"},
      {"deadline", "30.11.2026",
       "usage: '30.11.2026' is not a date for --deadline. Use 2026-11-30 or 2026-11-30T14:00 (local time)."},
      {"deadline", "2026-11-30T14",
       "usage: '2026-11-30T14' is not a date for --deadline. Use 2026-11-30 or 2026-11-30T14:00 (local time)."},
      {"deadline", "2026-11-30T14:00Z",
       "usage: '2026-11-30T14:00Z' is not a date for --deadline. Use 2026-11-30 or 2026-11-30T14:00 (local time)."},
      {"deadline", "2026-02-30",
       "usage: '2026-02-30' is not a date for --deadline. Use 2026-11-30 or 2026-11-30T14:00 (local time)."},
      {"priority", "1", "\"Prio1\" | Prio1"},
      {"priority", "prio5", "\"Prio5\" | Prio5"},
      {"priority", "none", "\"NoPriority\" | None"},
      {"priority", "6", "usage: Invalid priority '6' for --priority. Use 0 to 5 (or Prio0 to Prio5) or none."},
      {"type", " Bug ", "\"Bug\" | Bug"},
      {"type", " ", "usage: --type needs a value."},
      {"component", "", "usage: --component needs a value. Use --clear component to remove it."},
      {"developer", "@me", "\"@me\" | @me"},
      {"developer", "\t", "usage: --developer needs a value. Use --clear developer to remove it."},
  };
  // Key and value are streamed into the failure message because one loop covers every case.
  for (const auto& c : cases) EXPECT_EQ(Converted(c.key, c.value), c.expected) << c.key << " = '" << c.value << "'";
}

// Lookup is exact, so the capitalised key, a prefix and the empty key are refused. 'customers' is
// refused by Find too, even though ClearableKeys lists it and PlanAsync accepts it.
TEST(TaskEditPlanner, UnknownKeysAreCaseSensitive) {
  for (const char* key : {"Priority", "prio", "customers", ""}) {
    try {
      TaskEditPlanner::Find(key);
      // ADD_FAILURE records the miss without stopping, so the remaining keys are still checked.
      ADD_FAILURE() << key;
    } catch (const QueryException& e) {
      EXPECT_EQ(std::string(e.what()), "Unknown property '" + std::string(key) + "'.");
    }
  }
}

// Each alternative of TaskEditValue must map to the matching JSON kind, and an empty optional maps
// to null; the int 7 and the string "7" must not collapse into one.
TEST(TaskEditPlanner, ToNodeKeepsTheKindOfTheValue) {
  EXPECT_EQ(TaskEditPlanner::ToNode(std::nullopt), Json());
  EXPECT_EQ(TaskEditPlanner::ToNode(TaskEditValue(true)), Json(true));
  EXPECT_EQ(TaskEditPlanner::ToNode(TaskEditValue(7)), Json(7));
  EXPECT_EQ(TaskEditPlanner::ToNode(TaskEditValue(std::string("7"))), Json("7"));
}

TEST(TaskEditPlanner, ViewFieldsInDetailOrderEachOnce) {
  // Requests in the order worked, name, append-description, customers, priority, estimate,
  // description come out as priority, customers, estimate, worked, description. The output follows
  // detail order, not request order. name is dropped as a non-view field, a clear of estimate
  // still counts, and description is listed once.
  std::vector<TaskEditRequest> requests = {{"worked", "3"},     {"name", "x"},     {"append-description", "a"},
                                           {"customers", "Acme"}, {"priority", "1"}, {"estimate", std::nullopt},
                                           {"description", "d"}};
  std::string keys;
  for (const auto& field : TaskEditPlanner::ViewFields(requests)) keys += field.Key + ",";
  EXPECT_EQ(keys, "priority,customers,estimate,worked,description,");
}

// Adds a LookupService to the portal session fixture. SetUp must run the base first, so that
// session exists before the service is built on it for the desktop product id.
class TaskEditPlanning : public test_support::PortalSessionTest {
 protected:
  void SetUp() override {
    PortalSessionTest::SetUp();
    lookups = std::make_unique<LookupService>(session, *Guid::Parse(fake::lookup::kDesktop));
  }
  // Flattens a PlannedChange into "key | label | display | value", then the customer ids and the
  // priority reason when they are present. "-" marks a change that carries no property value.
  std::string Plan(const TaskEditRequest& request, const std::optional<std::string>& reason = std::nullopt) {
    try {
      PlannedChange c = TaskEditPlanner::PlanAsync(*lookups, request, reason, {});
      std::string out = c.Key + " | " + c.Label + " | " + c.Display + " | ";
      out += c.Property ? c.Property->Value->dump() : std::string("-");
      if (c.Customers) {
        out += " | customers";
        // Ids are printed in the order the change stores them, which the last expectation below
        // uses to check first-occurrence order.
        for (const auto& id : *c.Customers) out += " " + id->ToString();
      }
      if (c.PriorityReason) out += " | reason " + *c.PriorityReason;
      return out;
    } catch (const QueryException& e) {
      return std::string("usage: ") + e.what();
    }
  }
  std::unique_ptr<LookupService> lookups;
};

// A clear yields a null property and an empty display, and it sends no portal request, which
// Requests() counts. Named values are resolved through lookups: " front " is trimmed and matched
// to Frontend, so the raw value is its numeric id 11, and an unknown name lists the known ones.
TEST_F(TaskEditPlanning, ResolvesNamesAndLeavesClearsWithoutLookups) {
  EXPECT_EQ(Plan({"deadline", std::nullopt}), "deadline | Deadline |  | null");
  EXPECT_EQ(Plan({"developer", std::nullopt}), "developer | Developer |  | null");
  EXPECT_EQ(Requests(), 0u) << "a clear looks nothing up";

  // A priority reason is trimmed, dropped when blank, and ignored on a key other than priority.
  EXPECT_EQ(Plan({"priority", "1"}, "  customer call "), "priority | Priority | Prio1 | \"Prio1\" | reason customer call");
  EXPECT_EQ(Plan({"priority", "1"}, "  "), "priority | Priority | Prio1 | \"Prio1\"");
  EXPECT_EQ(Plan({"estimate", "3"}, "ignored"), "estimate | Estimate | 3 h | 3");
  EXPECT_EQ(Plan({"component", " front "}), "component | Component | Frontend | 11");
  EXPECT_EQ(Plan({"component", "Nope"}), "usage: No value 'Nope' for --component. Known: Backend, Frontend, Installer.");
  EXPECT_EQ(Plan({"name", "x"}), "name | Name | x | \"x\"");
  EXPECT_EQ(Plan({"developer", "@me"}),
            "developer | Developer | Ada Lovelace | \"" + std::string(fake::lookup::kAda) + "\"");
  // Description plans with a trimmed display but no property value, like customers below.
  EXPECT_EQ(Plan({"description", "  text  "}), "description | Description | text | -");
  EXPECT_EQ(Plan({"customers", " , "}),
            "usage: --customers needs at least one customer. Use --clear customers to remove them all.");
  // Clearing customers gives an empty customer list, which prints " | customers" with no ids; that
  // is distinct from a change that has no list at all.
  EXPECT_EQ(Plan({"customers", std::nullopt}), "customers | Customers |  | - | customers");
  // Repeated customers once, ids in first-occurrence order, labels sorted.
  EXPECT_EQ(Plan({"customers", "Acme Labs, acme corp,,acme labs"}),
            "customers | Customers | Cu12 - Acme Corp, Cu13 - Acme Labs | - | customers "
            "c0ffee00-0000-4000-8000-000000000013 c0ffee00-0000-4000-8000-000000000012");
}

}  // namespace
}  // namespace zorv
