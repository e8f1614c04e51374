/*
 * Tests SortSpec::Parse, which turns --sort values into sort entries using a table that maps
 * accepted keys to property names. Describe flattens the result into "Property+" or "Property-"
 * words so that each case compares against a single string.
 */
#include "core/query/sort_spec.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace zorv {
namespace {

// The order of this table is the order in which the error message lists the sortable fields.
const SortSpec::SortKeys kKeys = {{"number", "Number"}, {"created", "Created"}, {"name", "Name"}};

std::string Describe(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& s : SortSpec::Parse(values, kKeys))
    out += (out.empty() ? "" : " ") + *s.PropertyName +
           (*s.Direction == models::QuerySortDirection::Descending ? "-" : "+");
  return out;
}

// Keys match regardless of case, and empty pieces between commas are dropped. A leading dash means
// descending, but an explicit :asc or :desc overrides the dash. Surrounding spaces are trimmed.
// Commas and separate values chain together in order, and duplicate keys are kept.
TEST(SortSpec, ParsesKeysAndDirections) {
  struct Case {
    std::vector<std::string> values;
    const char* expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{" , ,"}, ""},
      {{"NUMBER"}, "Number+"},
      {{"-created"}, "Created-"},
      {{"-created:asc"}, "Created+"},
      {{"name:DESC "}, "Name-"},
      {{"name,created:desc", "number"}, "Name+ Created- Number+"},
      {{"name", "name"}, "Name+ Name+"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.values), c.expected);
}

// A bad direction, including an empty one after the colon, quotes the whole value. An unknown key
// quotes the key after the dash is stripped, so a lone dash reports ''.
TEST(SortSpec, Messages) {
  struct Case {
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"bogus:up", "Invalid sort direction in 'bogus:up'. Use 'asc' or 'desc'."},
      {"-name:", "Invalid sort direction in '-name:'. Use 'asc' or 'desc'."},
      {"title", "Cannot sort by 'title'. Sortable fields: number, created, name."},
      {"-", "Cannot sort by ''. Sortable fields: number, created, name."},
  };
  for (const auto& c : cases) {
    try {
      SortSpec::Parse({c.value}, kKeys);
      FAIL() << c.value;
    } catch (const QueryException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace zorv
