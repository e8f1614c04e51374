/*
 * Tests ErrorsFilterJson::Parse, which reads the --filter-json text into the error filter model.
 * Written serializes the parsed model with models::WriteModel, so each case compares the exact
 * body that would be sent, or "usage: " plus the QueryException message.
 */
#include "core/errors/errors_filter_json.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace zorv {
namespace {

using models::ApplicationErrorStatus;

std::string Written(std::string_view text) {
  try {
    return models::WriteModel(ErrorsFilterJson::Parse(text));
  } catch (const QueryException& e) {
    return std::string("usage: ") + e.what();
  }
}

// The status names in the form the filter message lists them, in enum order. This list has
// thirteen names, one more than the command-line list.
const std::string kStatuses =
    "New, Assigned, InProgress, CustomerActionRequired, Fixed, ErrorOnClientSide, NotReproducible, Tested, Archived, "
    "FixedOnClientSide, Open, Closed, OpenapiJsonNullSentinelValue2BF936000FE44250987AE5DDB203E464";

// The expected bodies list keys alphabetically and always include errorsListingType "All" and
// includeReportDebugVersions false. Property names match in any case, and the later of two
// duplicates wins (errorId 2). Status values normalize to canonical names. Unknown keys inside
// additionalInfoFilters are dropped, and a known name is canonicalized. Listing type "2" picks
// AssignedToMe, the third of All, Mine, AssignedToMe, Unassigned. Dates are rewritten with an
// offset and "+" escaped. GUIDs are lowercased, and an empty list stays.
TEST(ErrorsFilterJson, AcceptedFiltersAsTheyAreSent) {
  struct Case {
    std::string text;
    std::string body;
  } cases[] = {
      {R"({"status":["New"],"reportCountFrom":5})",
       R"({"errorsListingType":"All","includeReportDebugVersions":false,"reportCountFrom":5,"status":["New"]})"},
      {R"({"Status":["inprogress","FIXED"]})",
       R"({"errorsListingType":"All","includeReportDebugVersions":false,"status":["InProgress","Fixed"]})"},
      {R"({"errorId":1,"ErrorId":2})", R"({"errorId":2,"errorsListingType":"All","includeReportDebugVersions":false})"},
      {R"({"additionalInfoFilters":[{"name":"version","value":"5.2","extra":1}]})",
       R"({"additionalInfoFilters":[{"name":"Version","value":"5.2"}],"errorsListingType":"All","includeReportDebugVersions":false})"},
      {R"({"errorsListingType":"2","priority":[],"reportsFromDate":"2026-06-01T00:00:00Z","includeReportDebugVersions":true})",
       R"({"errorsListingType":"AssignedToMe","includeReportDebugVersions":true,"priority":[],"reportsFromDate":"2026-06-01T00:00:00\u002B00:00"})"},
      {R"({"customer":["B7E4C8A2-0D3E-4F5A-8B6C-7D8E9F0A1B2C"],"typeNot":["DatabaseError"],"regex":"a|b"})",
       R"({"customer":["b7e4c8a2-0d3e-4f5a-8b6c-7d8e9f0a1b2c"],"errorsListingType":"All","includeReportDebugVersions":false,"regex":"a|b","typeNot":["DatabaseError"]})"},
      {"{}", R"({"errorsListingType":"All","includeReportDebugVersions":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.text), c.body) << c.text;
}

// Messages quote the property as written, for example "ErrorID". Unlike the command-line status
// parser, "in-progress" is rejected here. 2147483648 overflows the 32-bit errorId. A value of the
// wrong kind, an unknown property or a non-object document each has its own message.
TEST(ErrorsFilterJson, EveryViolationNamesThePropertyAsWritten) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"status":["in-progress"]})", "--filter-json: 'status' must be one of " + kStatuses + "."},
      {R"({"status":"New"})", "--filter-json: 'status' must be a list of " + kStatuses + "."},
      {R"({"customer":"x"})", "--filter-json: 'customer' must be a list of a GUID."},
      {R"({"customer":["x"]})", "--filter-json: 'customer' must be a list of a GUID."},
      {R"({"priority":[1.5]})", "--filter-json: 'priority' must be a list of a number."},
      {R"({"errorId":null})", "--filter-json: 'errorId' must be a number."},
      {R"({"ErrorID":2147483648})", "--filter-json: 'ErrorID' must be a number."},
      {R"({"regex":5})", "--filter-json: 'regex' must be a text."},
      {R"({"includeReportDebugVersions":"true"})", "--filter-json: 'includeReportDebugVersions' must be true or false."},
      {R"({"reportsToDate":"yesterday"})", "--filter-json: 'reportsToDate' must be a date such as 2026-06-01T00:00:00Z."},
      {R"({"errorsListingType":"Everything"})",
       "--filter-json: 'errorsListingType' must be one of All, Mine, AssignedToMe, Unassigned."},
      {R"({"taskId":"9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d"})", "--filter-json: unknown property 'taskId'."},
      {R"({"report_count_from":1})", "--filter-json: unknown property 'report_count_from'."},
      {R"({"additionalInfoFilters":[{"Name":"Version","value":"5.2"}]})",
       R"(--filter-json: 'additionalInfoFilters' must be a list of {"name":...,"value":"text"}.)"},
      {R"({"additionalInfoFilters":[{"name":"Version","value":5}]})",
       "--filter-json: 'additionalInfoFilters' must be a text."},
      {"[1,2]", R"(--filter-json must be a JSON object, for example {"status":["New"],"reportCountFrom":5}.)"},
      {R"("text")", R"(--filter-json must be a JSON object, for example {"status":["New"],"reportCountFrom":5}.)"},
  };
  // Every message here must match exactly after the "usage: " prefix.
  for (const auto& c : cases) EXPECT_EQ(Written(c.text), "usage: " + c.message) << c.text;

  // Syntax errors carry the reader's own description.
  for (const char* text : {"", "{\"status\":", "{\"a\":1,}"}) {
    // An empty text, a cut-off object and a trailing comma must each carry the prefix plus a
    // non-empty description from the reader.
    const std::string outcome = Written(text);
    EXPECT_TRUE(outcome.starts_with("usage: --filter-json is not valid JSON: ")) << outcome;
    EXPECT_GT(outcome.size(), std::string("usage: --filter-json is not valid JSON: ").size()) << outcome;
  }
  // Balanced arrays nested 65 deep are still reported as invalid JSON.
  EXPECT_TRUE(Written(std::string(65, '[') + std::string(65, ']')).starts_with("usage: --filter-json is not valid JSON: "));
}

}  // namespace
}  // namespace zorv
