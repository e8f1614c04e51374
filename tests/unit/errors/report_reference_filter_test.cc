/*
 * Tests parsing of error report references (a number with optional R, or a GUID) and the strict
 * reader for the --filter-json option, including its exact error messages.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/errors/report_filter_json.h"
#include "core/errors/report_reference.h"
#include "api/generated/models.h"
#include "unit/usage_of.h"
#include "util/json.h"

namespace zorv {
namespace {

using testing::UsageOf;

// A leading R is optional and case-insensitive, and surrounding spaces are trimmed. Leading zeros
// are dropped ("R0012" gives "R12"), and 2147483647 is the largest number. A braced, upper-case
// GUID prints lower-case without braces.
TEST(ErrorReportReferenceTest, AcceptsNumbersWithOptionalRAndIds) {
  struct Case {
    std::string text;
    std::string form;
  } accepted[] = {{"1234", "R1234"}, {"R1234", "R1234"}, {"r1234", "R1234"}, {"  R7 ", "R7"}, {"R0012", "R12"},
                  {"2147483647", "R2147483647"},
                  {"{F0E1D2C3-B4A5-4968-8776-655443322110}", "f0e1d2c3-b4a5-4968-8776-655443322110"}};
  for (const auto& c : accepted) EXPECT_EQ(ErrorReportReference::Parse(c.text).ToString(), c.form) << c.text;
  // A number reference carries no Id.
  EXPECT_FALSE(ErrorReportReference::Parse("R1").Id);
  // Zero, signs, a doubled R, another letter, inner spaces or commas, empty text and 2147483648
  // (one past the int32 maximum) are all refused with the same message.
  for (std::string bad : {"0", "R", "RR12", "+12", "R-5", "E12", "2147483648", "R 5", "1,234", ""})
    EXPECT_EQ(UsageOf([&] { ErrorReportReference::Parse(bad); }),
              "'" + bad + "' is not an error report. Use the report number (1234 or R1234) or the id of the report.");
}

// An empty object still writes the two defaults, listing type All and showOrvaneErrors false.
TEST(ErrorReportsFilterJsonTest, ReadsTheWireFieldsStrictly) {
  EXPECT_EQ(models::WriteModel(ErrorReportsFilterJson::Parse("{}")),
            R"({"reportsListingType":"All","showOrvaneErrors":false})");
  // Property names match ignoring case. "REGEX" and "regex" both map to Regex and the later one
  // wins ("b"). The listing type text also matches ignoring case.
  const models::ErrorReportsFilter filter = ErrorReportsFilterJson::Parse(
      R"({"ErrorNumber": 90, "REGEX": "a", "regex": "b", "reportsListingType": "assignedtome",
          "customer": ["c0ffee00-0000-4000-8000-000000000012"], "notCustomer": [], "reportsStateType": [20, 30],
          "showOrvaneErrors": true, "ticketIdStartsWith": 12,
          "applicationErrorId": "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c"})");
  EXPECT_EQ(filter.ErrorNumber, 90);
  EXPECT_EQ(filter.Regex, "b");
  EXPECT_EQ(filter.ReportsListingType, models::ReportListingType::AssignedToMe);
  EXPECT_EQ(filter.Customer->size(), 1u);
  EXPECT_TRUE(filter.NotCustomer->empty());
  EXPECT_EQ(filter.ReportsStateType, (std::vector<int32_t>{20, 30}));
  EXPECT_TRUE(filter.ShowOrvaneErrors);
  EXPECT_EQ(filter.TicketIdStartsWith, 12);
  // A numeric string selects a listing type, while a JSON number 2 is refused in the cases below.
  EXPECT_EQ(ErrorReportsFilterJson::Parse(R"({"reportsListingType": "2"})").ReportsListingType,
            models::ReportListingType::AssignedToMe);

  const std::string members = "one of All, Mine, AssignedToMe, Unassigned";
  struct Case {
    std::string json;
    std::string message;
  } failures[] = {
      {R"({"errorNumber": "90"})", "--filter-json: 'errorNumber' must be a number."},
      {R"({"errorNumber": 90.5})", "--filter-json: 'errorNumber' must be a number."},
      {R"({"errorNumber": null})", "--filter-json: 'errorNumber' must be a number."},
      {R"({"ticketIdStartsWith": 2147483648})", "--filter-json: 'ticketIdStartsWith' must be a number."},
      {R"({"customer": "c0ffee00-0000-4000-8000-000000000012"})", "--filter-json: 'customer' must be a list of GUIDs."},
      {R"({"customer": ["x"]})", "--filter-json: 'customer' must be a GUID."},
      {R"({"reportsStateType": [1, "2"]})", "--filter-json: 'reportsStateType' must be a number."},
      {R"({"reportsStateType": 1})", "--filter-json: 'reportsStateType' must be a list of numbers."},
      {R"({"reportsListingType": "9"})", "--filter-json: 'reportsListingType' must be " + members + "."},
      {R"({"reportsListingType": 2})", "--filter-json: 'reportsListingType' must be " + members + "."},
      {R"({"showOrvaneErrors": "true"})", "--filter-json: 'showOrvaneErrors' must be true or false."},
      {R"({"regex": 5})", "--filter-json: 'regex' must be a text."},
      {R"({"applicationErrorId": "nope"})", "--filter-json: 'applicationErrorId' must be a GUID."},
      {R"({"additionalInfoFilters": []})", "--filter-json: unknown property 'additionalInfoFilters'."},
      {"[1]", R"(--filter-json must be a JSON object, for example {"errorNumber":90,"showOrvaneErrors":true}.)"},
  };
  for (const auto& c : failures) EXPECT_EQ(UsageOf([&] { ErrorReportsFilterJson::Parse(c.json); }), c.message) << c.json;
  EXPECT_TRUE(UsageOf([] { ErrorReportsFilterJson::Parse("{"); }).starts_with("--filter-json is not valid JSON: "));
}

}  // namespace
}  // namespace zorv
