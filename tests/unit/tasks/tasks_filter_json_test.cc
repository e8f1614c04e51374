/*
 * Tests how the raw --filter-json text is parsed into the tasks filter model and written back as
 * the portal receives it. Accepted cases show that keys match without regard to case and are
 * written in canonical spelling and alphabetical order, that four defaults are filled in when
 * absent, that a later duplicate key wins, that enum values accept names or numeric strings, and
 * that GUIDs and dates are normalised. Refused cases pin the exact message for each key and
 * expected type, and malformed JSON is checked only by its fixed message prefix.
 */
#include "core/tasks/tasks_filter_json.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// The filter as the portal receives it, or the failure's message.
std::string FilterOutcome(const std::string& text) {
  try {
    // WriteModel yields the serialised filter, so a refusal and a success can both be compared as
    // strings.
    return models::WriteModel(TasksFilterJson::Parse(text));
  } catch (const QueryException& e) {
    return e.what();
  }
}

// The four fields that are written even for an empty object.
const std::string kDefaults = R"("noDeveloperAssigned":false,"showLinkedTasks":false,"type":"All","withoutTB":false)";

TEST(TasksFilterJson, AcceptedValues) {
  // "searcheverything" and "SearchInEverything" name the same field, and the later one wins with
  // ["b"]. Type "2" is read as AssignedToMe, a Z date is written as +00:00 with the plus escaped,
  // grouping strings keep their spaces, and -2147483648 is within range.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "{" + kDefaults + "}"},
      {R"({"Status":[10,20]})", R"({"noDeveloperAssigned":false,"showLinkedTasks":false,"status":[10,20],"type":"All","withoutTB":false})"},
      {R"({"status":[]})", R"({"noDeveloperAssigned":false,"showLinkedTasks":false,"status":[],"type":"All","withoutTB":false})"},
      {R"({"type":"assignedtome"})", R"({"noDeveloperAssigned":false,"showLinkedTasks":false,"type":"AssignedToMe","withoutTB":false})"},
      {R"({"TYPE":"2"})", R"({"noDeveloperAssigned":false,"showLinkedTasks":false,"type":"AssignedToMe","withoutTB":false})"},
      {R"({"activeModifyRequestType":"mustbein"})", R"({"activeModifyRequestType":"MustBeIn",)" + kDefaults + "}"},
      {R"({"noDeveloperAssigned":true,"regex":""})", R"({"noDeveloperAssigned":true,"regex":"","showLinkedTasks":false,"type":"All","withoutTB":false})"},
      {R"({"fromToSetFinal":"2026-06-01T00:00:00Z"})", R"({"fromToSetFinal":"2026-06-01T00:00:00\u002B00:00",)" + kDefaults + "}"},
      {R"({"searcheverything":["a"],"SearchInEverything":["b"]})", R"({"noDeveloperAssigned":false,"searchInEverything":["b"],"showLinkedTasks":false,"type":"All","withoutTB":false})"},
      {R"({"status":[1],"status":[2]})", R"({"noDeveloperAssigned":false,"showLinkedTasks":false,"status":[2],"type":"All","withoutTB":false})"},
      {R"({"creator":["0F8FAD5B-D9CB-469F-A165-70867728950E"],"taskBoard":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
       R"({"creator":["0f8fad5b-d9cb-469f-a165-70867728950e"],"noDeveloperAssigned":false,"showLinkedTasks":false,"taskBoard":"0f8fad5b-d9cb-469f-a165-70867728950e","type":"All","withoutTB":false})"},
      {R"({"grouping":[" x "],"tasknumberstartswith":-2147483648})", R"({"grouping":[" x "],"noDeveloperAssigned":false,"showLinkedTasks":false,"taskNumberStartsWith":-2147483648,"type":"All","withoutTB":false})"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(FilterOutcome(text), expected) << text;
}

TEST(TasksFilterJson, RefusedValuesWithTheirMessages) {
  const std::string object = "--filter-json must be a JSON object, for example {\"status\":[10],\"noDeveloperAssigned\":true}.";
  // Builds the per-key message; the key is quoted as the input spelled it, as "Status" shows.
  auto must = [](const std::string& key, const std::string& expected) {
    return "--filter-json: '" + key + "' must be " + expected + ".";
  };
  // A value outside int32 such as 2147483648, or a fraction, fails the number check. A numeric
  // type is refused unless it is given as a string. With several bad keys, the first in the text,
  // prio, is the one reported.
  const std::pair<std::string, std::string> cases[] = {
      {"[1]", object},
      {R"("status")", object},
      {"42", object},
      {"null", object},
      {R"({"status":[10,"20"]})", must("status", "a list of a number")},
      {R"({"status":10})", must("status", "a list of a number")},
      {R"({"status":[1.5]})", must("status", "a list of a number")},
      {R"({"Status":[2147483648]})", must("Status", "a list of a number")},
      {R"({"creator":["nobody"]})", must("creator", "a list of a GUID")},
      {R"({"grouping":[1]})", must("grouping", "a list of strings")},
      {R"({"grouping":null})", must("grouping", "a list of strings")},
      {R"({"type":2})", must("type", "one of Mine, All, AssignedToMe, Unassigned")},
      {R"({"type":"9"})", must("type", "one of Mine, All, AssignedToMe, Unassigned")},
      {R"({"activeModifyRequestType":"1"})", must("activeModifyRequestType", "one of MustBeIn")},
      {R"({"noDeveloperAssigned":"true"})", must("noDeveloperAssigned", "true or false")},
      {R"({"withoutTB":1})", must("withoutTB", "true or false")},
      {R"({"regex":null})", must("regex", "a text")},
      {R"({"taskBoard":"board"})", must("taskBoard", "a GUID")},
      {R"({"fromToSetFinal":"yesterday"})", must("fromToSetFinal", "a date such as 2026-06-01T00:00:00Z")},
      {R"({"fromVersion":"3"})", must("fromVersion", "a number")},
      {R"({"statuses":[1]})", "--filter-json: unknown property 'statuses'."},
      {R"({"status":[1],"prio":"x","type":1})", must("prio", "a list of a number")},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(FilterOutcome(text), expected) << text;

  // Each broken text is embedded as a value inside an object: empty, unclosed, single-quoted, and
  // nested 100 deep. Every one must start with the same prefix, and rfind from position 0 tests
  // that prefix.
  for (const std::string& text : std::vector<std::string>{"", "{", R"({"status":[1})", "{'a':1}", std::string(100, '[') + std::string(100, ']')}) {
    const std::string message = FilterOutcome("{\"x\":" + text + "}");
    EXPECT_EQ(message.rfind("--filter-json is not valid JSON: ", 0), 0u) << text << " -> " << message;
  }
  // Empty input counts as invalid JSON rather than a non-object.
  EXPECT_EQ(FilterOutcome("").rfind("--filter-json is not valid JSON: ", 0), 0u);
}

}  // namespace
}  // namespace zorv
