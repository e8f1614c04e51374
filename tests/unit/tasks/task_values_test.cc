// References, detail fields and list columns of tasks: pure functions over values.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/tasks/task_columns.h"
#include "core/tasks/task_detail_columns.h"
#include "core/tasks/task_reference.h"
#include "core/tasks/time_entry.h"

namespace zorv {
namespace {

// The canonical lowercase, dashed form that the other GUID spellings below must normalise to.
const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// r.Number tells which kind was parsed; ToString prints a number with a T prefix and an id as the
// canonical GUID.
std::string Outcome(const std::string& text) {
  try {
    TaskReference r = TaskReference::Parse(text);
    return (r.Number ? "number " : "id ") + r.ToString();
  } catch (const QueryException& e) {
    return e.what();
  }
}

// A number may have a T prefix in either case, surrounding whitespace and leading zeros, and must
// lie between 1 and 2147483647. Zero, a sign, inner spaces, decimals, 2147483648 and a T before a
// GUID are refused. GUIDs are accepted without dashes or in braces.
TEST(TaskReference, ParseTable) {
  // Every refusal carries the same message apart from the quoted text.
  auto refused = [](const std::string& text) {
    return "'" + text + "' is not a task. Use the task number (10211 or T10211) or the id of the task.";
  };
  const std::pair<std::string, std::string> cases[] = {
      {"10211", "number T10211"},
      {"T10211", "number T10211"},
      {"t10211", "number T10211"},
      {"  T10211 \t", "number T10211"},
      {"007", "number T7"},
      {"2147483647", "number T2147483647"},
      {kId, std::string("id ") + kId},
      {"0F8FAD5BD9CB469FA16570867728950E", std::string("id ") + kId},
      {"{0f8fad5b-d9cb-469f-a165-70867728950e}", std::string("id ") + kId},
      {"T0", refused("T0")},
      {"0", refused("0")},
      {"-5", refused("-5")},
      {"+5", refused("+5")},
      {"T", refused("T")},
      {"TT12", refused("TT12")},
      {"T 12", refused("T 12")},
      {"12.0", refused("12.0")},
      {"2147483648", refused("2147483648")},
      {std::string("T") + kId, refused(std::string("T") + kId)},
      {" x ", refused(" x ")},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Outcome(text), expected) << text;
}

TEST(TaskReference, EqualityKeepsNumberAndIdApart) {
  // "T42" and "42" parse to equal references, while a number reference and an id reference compare
  // unequal.
  EXPECT_EQ(TaskReference::Parse("T42"), TaskReference::Parse("42"));
  EXPECT_NE(TaskReference::ForNumber(42), TaskReference::ForId(*Guid::Parse(kId)));
  EXPECT_EQ(TaskReference::ForNumber(42).ToString(), "T42");
}

TEST(TaskDetailRecords, ComputedMembers) {
  // Label joins number and board with " - " and drops the number when it is empty.
  EXPECT_EQ((TaskBoardPlacement{"TB3", "Sprint", "Doing"}).Label(), "TB3 - Sprint");
  EXPECT_EQ((TaskBoardPlacement{"", "Sprint", "Doing"}).Label(), "Sprint");
  EXPECT_TRUE((TaskHistoryEntry{.Kind = "Comment"}).IsComment());
  // IsComment matches "Comment" and "PublicComment" exactly; a lowercase kind does not count.
  EXPECT_TRUE((TaskHistoryEntry{.Kind = "PublicComment"}).IsComment());
  EXPECT_FALSE((TaskHistoryEntry{.Kind = "comment"}).IsComment());
  EXPECT_FALSE((TaskHistoryEntry{.Kind = "StatusChanged"}).IsComment());
}

TEST(TaskDetailColumns, FormattingFunctions) {
  // HoursText rounds to two decimals and strips trailing zeros: 0.125 gives 0.13, 1.005 gives
  // 1.01, 0.004 gives 0 and 99.999 gives 100. A missing value gives empty text.
  const std::pair<std::optional<double>, std::string> hours[] = {
      {1.5, "1.5 h"}, {0.333, "0.33 h"}, {2.0, "2 h"}, {8, "8 h"},       {0.125, "0.13 h"},
      {1.005, "1.01 h"}, {0.004, "0 h"}, {99.999, "100 h"}, {std::nullopt, ""}, {1234.5, "1234.5 h"}};
  for (const auto& [value, text] : hours) EXPECT_EQ(TaskDetailColumns::HoursText(value), text) << text;

  // The priority name is matched without regard to case, and NoPriority is shown as None.
  EXPECT_EQ(TaskDetailColumns::PriorityText("nopriority"), "None");
  EXPECT_EQ(TaskDetailColumns::PriorityText("Prio2"), "Prio2");
  const auto morning = DateTimeOffset::Parse("2026-06-01T09:30:00+02:00");
  // Iso writes seven fractional digits and keeps the offset; a Z input comes out as +00:00.
  EXPECT_EQ(TaskDetailColumns::Iso(morning), "2026-06-01T09:30:00.0000000+02:00");
  EXPECT_EQ(TaskDetailColumns::Iso(DateTimeOffset::Parse("2026-06-01T07:30:00Z")), "2026-06-01T07:30:00.0000000+00:00");
  EXPECT_EQ(TaskDetailColumns::DateText(morning), "2026-06-01 09:30");  // the unit tests' zone is Berlin
  EXPECT_EQ(TaskDetailColumns::DateText(std::nullopt), "");
  // Empty text becomes JSON null, not an empty string.
  EXPECT_TRUE(TaskDetailColumns::Text("").is_null());
  // The empty author becomes null in the entry, the same rule as Text.
  EXPECT_EQ(TaskDetailColumns::Entry({"Comment", morning, "", "Hi", true, false}).dump(),
            R"({"kind":"Comment","time":"2026-06-01T09:30:00.0000000+02:00","author":null,"text":"Hi","public":true,)"
            R"("aiGenerated":false})");
}

TEST(TaskDetailColumns, TableAndNeeds) {
  const auto& set = TaskDetailColumns::Set();
  // 46 columns exist, of which 28 are selected when no field list is given.
  ASSERT_EQ(set.Columns().size(), 46u);
  EXPECT_EQ(set.Select(std::nullopt).size(), 28u);
  std::string keys;
  for (const auto& c : set.Columns()) keys += c.Key + ",";
  EXPECT_EQ(keys,
            "status,priority,type,component,department,creator,supporter,developer,responsible,customers,created,"
            "modified,deadline,version,closed-in,implement-in,estimate,worked,pull-request,reference,ticket,grouping,"
            "taskboards,attributes,modifier,internal,severity,order-number,order-position,depends-on,estimate-comment,"
            "operating-system,reproduction-component,reproduction-database,reproduction-element,"
            "reproduction-sql-server,url,id,description,comments,links,attachments,history,changelogs,billing,time,");
  // The expected strings list each need once, in alphabetical order, even when two columns need
  // things.
  auto needs = [&](const char* fields) {
    std::string out;
    for (const auto& n : ColumnSet<TaskDetail>::NeedsOf(set.Select(fields))) out += n + " ";
    return out;
  };
  EXPECT_EQ(needs("created"), "");
  EXPECT_EQ(needs("comments"), "history ");
  EXPECT_EQ(needs("links"), "links statuses ");
  EXPECT_EQ(needs("attributes,creator"), "attribute-names people task-attributes ");
}

TEST(TaskDetailColumns, FieldValues) {
  TaskDetail d;
  d.Priority = "NoPriority";
  d.EstimatedHours = 8;
  d.Internal = false;
  d.Taskboards = {{"TB3", "Sprint", ""}, {"", "Backlog", "Ideas"}};
  // The note's CRLF becomes a space in the text cell but is kept in the JSON.
  d.Attributes = {{"Urgent", "call\r\nback", "Ada", std::nullopt}};
  d.Customers = {"Cu12 - Acme", "Cu13 - Labs"};
  d.TimeEntries = {TimeEntry{.Number = 7, .Start = DateTimeOffset::Parse("2026-06-01T08:00:00Z"),
                             .Type = models::BillingHourType::InternalWork}};
  d.AsOf = DateTimeOffset::Parse("2026-06-01T09:30:00Z");
  auto field = [&](const char* key) {
    for (const auto& c : TaskDetailColumns::Set().Columns())
      if (c.Key == key) return std::make_pair(c.Text(d), c.Json(d).dump());
    return std::make_pair(std::string("?"), std::string("?"));
  };
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(field("priority"), (P{"None", R"("None")"}));
  EXPECT_EQ(field("estimate"), (P{"8 h", "8"}));
  EXPECT_EQ(field("worked"), (P{"", "null"}));
  EXPECT_EQ(field("internal"), (P{"no", "false"}));
  // A missing number leaves only the board, and a present column is added in parentheses; in JSON,
  // an empty column and number become null.
  EXPECT_EQ(field("taskboards").first, "TB3 - Sprint\nBacklog (Ideas)");
  EXPECT_EQ(field("taskboards").second,
            R"([{"number":"TB3","board":"Sprint","column":null},{"number":null,"board":"Backlog","column":"Ideas"}])");
  EXPECT_EQ(field("attributes"), (P{"Urgent: call back",
                                   R"([{"name":"Urgent","note":"call\r\nback","setBy":"Ada","created":null}])"}));
  EXPECT_EQ(field("customers"), (P{"Cu12 - Acme\nCu13 - Labs", R"(["Cu12 - Acme","Cu13 - Labs"])"}));
  EXPECT_EQ(field("id"), (P{"", "null"}));
  // Unset values give empty text, and JSON gives null for a single value and [] for a list.
  EXPECT_EQ(field("comments"), (P{"", "[]"}));
  // A running record measured up to AsOf: 1.5 hours.
  EXPECT_NE(field("time").second.find(R"("hours":1.5,"running":true)"), std::string::npos) << field("time").second;
}

// Cell text and JSON are built from a row and its shared names. An id with no loaded name gives an
// empty cell (status 2) or is left out of a list (attribute 9).
TEST(TaskColumns, CellsOfOneRow) {
  auto names = std::make_shared<TaskNames>();
  names->Statuses = {{1, "New"}};
  names->Attributes = {{3, "Urgent"}};
  TaskRow row;
  row.Task.TaskNumber = 10211;
  row.Task.Status = 2;  // no name loaded for it
  row.Task.AttributeIDs = std::vector<int32_t>{3, 9};
  row.Task.Priority = models::UserPriority::NoPriority;
  row.Task.Created = DateTimeOffset::Parse("2026-06-01T08:00:00+02:00");
  row.Names = names;
  auto cell = [&](const char* key) {
    for (const auto& c : TaskColumns::Set().Columns())
      if (c.Key == key) return c.Text(row) + " | " + c.Json(row).dump();
    return std::string("?");
  };
  EXPECT_EQ(cell("number"), "T10211 | 10211");
  EXPECT_EQ(cell("status"), " | null");
  EXPECT_EQ(cell("priority"), "None | \"None\"");
  EXPECT_EQ(cell("attributes"), "Urgent | [\"Urgent\"]");
  EXPECT_EQ(cell("created"), "2026-06-01 08:00 | \"2026-06-01T08:00:00.0000000+02:00\"");
  EXPECT_EQ(cell("creator"), " | null");
  EXPECT_EQ(cell("estimate"), " | null");
  // After resetting the task, unset fields give null, or an empty list for attributes.
  row.Task = {};
  EXPECT_EQ(cell("number"), " | null");
  EXPECT_EQ(cell("attributes"), " | []");
  EXPECT_EQ(cell("priority"), " | null");

  const auto& set = TaskColumns::Set();
  ASSERT_EQ(set.Columns().size(), 23u);
  auto needs = [&](std::optional<std::string> value) {
    std::string out;
    for (const auto& n : ColumnSet<TaskRow>::NeedsOf(set.Select(value))) out += n + " ";
    return out;
  };
  // The default columns need statuses and users, while number and name need nothing, as in the
  // listing test.
  EXPECT_EQ(needs(std::nullopt), "statuses users ");
  EXPECT_EQ(needs("number,name"), "");
  EXPECT_EQ(TaskColumns::SortKeys().size(), 13u);
}

}  // namespace
}  // namespace zorv
