// What the three --filter-json readers share: values read strictly, one
// member at a time, whatever the text holds.
#include <gtest/gtest.h>

#include "core/errors/errors_filter_json.h"
#include "core/errors/report_filter_json.h"
#include "core/tasks/tasks_filter_json.h"

namespace zorv {
namespace {

enum class Reader { Tasks, Errors, Reports };

// The filter as the portal receives it, or the usage failure's message.
std::string ReadFilter(Reader reader, const std::string& text) {
  try {
    switch (reader) {
      case Reader::Tasks: return models::WriteModel(TasksFilterJson::Parse(text));
      case Reader::Errors: return models::WriteModel(ErrorsFilterJson::Parse(text));
      case Reader::Reports: return models::WriteModel(ErrorReportsFilterJson::Parse(text));
    }
  } catch (const QueryException& e) {
    return e.what();
  }
  return "?";
}

struct FilterCase {
  Reader reader;
  std::string text;
  std::string outcome;
};

TEST(FilterJsonReaders, NumbersThatFitNoFieldAreUsageErrors) {
  const std::string overflow = "--filter-json is not valid JSON: number overflow parsing ";
  const FilterCase cases[] = {
      {Reader::Tasks, R"({"status":[1e400]})", overflow + "'1e400'"},
      {Reader::Errors, R"({"priority":[-1e400]})", overflow + "'-1e400'"},
      {Reader::Reports, R"({"errorNumber":1e400})", overflow + "'1e400'"},
      // Above 2^63 the number is unsigned; read as a signed one it was -1.
      {Reader::Tasks, R"({"status":[18446744073709551615]})", "--filter-json: 'status' must be a list of a number."},
      {Reader::Errors, R"({"errorId":18446744073709551615})", "--filter-json: 'errorId' must be a number."},
      {Reader::Reports, R"({"errorNumber":18446744073709551615})", "--filter-json: 'errorNumber' must be a number."},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFilter(c.reader, c.text), c.outcome) << c.text;
}

// A reader that reads in order meets each occurrence of a repeated key: the first
// bad one fails, and of good ones the last is kept.
TEST(FilterJsonReaders, ARepeatedKeyIsCheckedAtEachOccurrence) {
  const FilterCase cases[] = {
      {Reader::Tasks, R"({"status":"bad","status":[1]})", "--filter-json: 'status' must be a list of a number."},
      {Reader::Tasks, R"({"status":[1],"Regex":"x","status":["2"]})",
       "--filter-json: 'status' must be a list of a number."},
      {Reader::Errors, R"({"regex":5,"regex":"x"})", "--filter-json: 'regex' must be a text."},
      {Reader::Reports, R"({"showOrvaneErrors":"yes","showOrvaneErrors":true})",
       "--filter-json: 'showOrvaneErrors' must be true or false."},
      {Reader::Reports, R"({"regex":"a","customer":[],"regex":"b"})",
       R"({"customer":[],"regex":"b","reportsListingType":"All","showOrvaneErrors":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFilter(c.reader, c.text), c.outcome) << c.text;
}

}  // namespace
}  // namespace zorv
