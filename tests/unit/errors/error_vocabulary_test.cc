/*
 * Tests the command vocabulary for errors. ErrorEnums maps status and type members to kebab names,
 * spaced display text and status numbers, and parses user text by comparing Normalize forms.
 * ErrorReference parses an error number or id. Outcome runs a call and turns a QueryException into
 * "usage: <message>", so each successful value and each failure compares as a single string.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/errors/error_enums.h"
#include "core/errors/error_reference.h"

namespace zorv {
namespace {

using models::ApplicationErrorStatus;
using models::ApplicationErrorType;

// The value of a call as text, or "usage: <message>".
template <class Call>
std::string Outcome(Call&& call) {
  // The call must return something that converts to std::string. Only QueryException is caught, so
  // any other exception fails the test.
  try {
    return call();
  } catch (const QueryException& e) {
    return std::string("usage: ") + e.what();
  }
}

TEST(ErrorEnums, StatusTableInWireOrderWithTextsAndNumbers) {
  struct Row {
    const char* kebab;
    const char* spaced;
    int number;
  } rows[] = {{"new", "New", 0},
              {"assigned", "Assigned", 10},
              {"in-progress", "In progress", 20},
              {"customer-action-required", "Customer action required", 25},
              {"fixed", "Fixed", 30},
              {"error-on-client-side", "Error on client side", 35},
              {"not-reproducible", "Not reproducible", 36},
              {"tested", "Tested", 40},
              {"archived", "Archived", 50},
              {"fixed-on-client-side", "Fixed on client side", 60},
              {"open", "Open", 100},
              {"closed", "Closed", 110}};
  const auto& statuses = ErrorEnums::Statuses();
  ASSERT_EQ(statuses.size(), std::size(rows));
  for (size_t i = 0; i < statuses.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(statuses[i]), i);
    EXPECT_EQ(ErrorEnums::Kebab(ErrorEnums::NameOf(statuses[i])), rows[i].kebab);
    EXPECT_EQ(ErrorEnums::StatusText(statuses[i]), rows[i].spaced);
    EXPECT_EQ(ErrorEnums::StatusNumber(statuses[i]), rows[i].number) << rows[i].kebab;
  }
  // The null member is no status: number 110, no text.
  const auto null_member = static_cast<ApplicationErrorStatus>(12);
  EXPECT_EQ(ErrorEnums::StatusNumber(null_member), 110);
  EXPECT_EQ(ErrorEnums::StatusText(null_member), "");
}

// KebabList joins the kebab names with ", ". Spaced puts a space before each inner capital and
// lowercases it, and leaves the first letter alone. A one-word or empty name passes through
// unchanged. Kebab lowercases and joins the words with hyphens.
TEST(ErrorEnums, TypesKebabAndSpacedForms) {
  EXPECT_EQ(ErrorEnums::KebabList(ErrorEnums::Types()),
            "exception, script-exception, plugin-exception, external-source-exception, database-error");
  EXPECT_EQ(ErrorEnums::TypeText(ApplicationErrorType::DatabaseError), "Database error");
  EXPECT_EQ(ErrorEnums::Spaced("CommonLanguageRuntime"), "Common language runtime");
  EXPECT_EQ(ErrorEnums::Spaced("Version"), "Version");
  EXPECT_EQ(ErrorEnums::Spaced(""), "");
  EXPECT_EQ(ErrorEnums::Kebab("CustomerActionRequired"), "customer-action-required");
}

// Parse matches on the Normalize form, so case, hyphens, underscores and spaces are ignored. The
// text "2" is rejected even though In progress sits at index 2, which shows that numbers and
// indexes are not accepted. Any extra letter or digit, from any script, survives normalization and
// breaks the match. The message names the option that was passed and lists the kebab names in
// Statuses() order.
TEST(ErrorEnums, ParseIsLenientAboutSpellingButNotAboutNumbers) {
  const std::string statuses =
      "new, assigned, in-progress, customer-action-required, fixed, error-on-client-side, not-reproducible, tested, "
      "archived, fixed-on-client-side, open, closed";
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"in-progress", "In progress"},
      {"In Progress", "In progress"},
      {"IN_PROGRESS", "In progress"},
      {"inprogress", "In progress"},
      {"done", "usage: No value 'done' for --status. Known: " + statuses + "."},
      {"2", "usage: No value '2' for --status. Known: " + statuses + "."},
      {"", "usage: No value '' for --status. Known: " + statuses + "."},
      {"--", "usage: No value '--' for --status. Known: " + statuses + "."},
      {"ïnprogress", "usage: No value 'ïnprogress' for --status. Known: " + statuses + "."},
      // Only letters and digits count, and a letter outside ASCII is still a letter.
      {"in\u2013progress", "In progress"},                   // en dash
      {"In\u00a0Progress", "In progress"},                   // no-break space
      {"\u201cin\u2014progress\u201d", "In progress"},      // em dash in curly quotes
      {"in\u200bpro\u00adgress", "In progress"},             // zero-width space, soft hyphen
      {"in progress\U0001F41B", "In progress"},              // a symbol outside the first plane
      {"in\u0301progress", "In progress"},                   // a combining mark is no letter
      {"\uff29n progress", "usage: No value '\uff29n progress' for --status. Known: " + statuses + "."},
      {"\u0130n progress", "usage: No value '\u0130n progress' for --status. Known: " + statuses + "."},
      {"in progress\u0663", "usage: No value 'in progress\u0663' for --status. Known: " + statuses + "."},
      {"in\U0001D400progress", "usage: No value 'in\U0001D400progress' for --status. Known: " + statuses + "."},
  };
  // Parse is followed by StatusText, so a match shows up as the spaced text.
  for (const auto& c : cases)
    EXPECT_EQ(Outcome([&] { return ErrorEnums::StatusText(ErrorEnums::Parse(ErrorEnums::Statuses(), c.text, "--status")); }),
              c.expected)
        << c.text;
  // Types fail with the same message shape, naming the option given here.
  EXPECT_EQ(Outcome([&] { return ErrorEnums::TypeText(ErrorEnums::Parse(ErrorEnums::Types(), "x", "--type-not")); }),
            "usage: No value 'x' for --type-not. Known: exception, script-exception, plugin-exception, "
            "external-source-exception, database-error.");
}

// Normalize keeps letters and digits of every script, lowercased, and drops everything else. The
// Kelvin sign lowers to "k", and ß is kept as it is. Letters with no lowercase form, such as the
// mathematical bold capital, stay as they are. A letter-like number, a symbol, a control character
// or a byte that is not valid UTF-8 is dropped.
TEST(ErrorEnums, NormalizeKeepsLettersAndDigitsOfEveryScriptLowerCased) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"In-Progress_2", "inprogress2"},
      {"\u00c4rger\u2013Stra\u00dfe", "\u00e4rgerstra\u00dfe"},
      {"\u0394\u03a9 \u0663", "\u03b4\u03c9\u0663"},          // Greek capitals, an Arabic-Indic digit
      {"\uff21\u00a0\u212a", "\uff41k"},                      // a full-width capital, the Kelvin sign
      {"\u0130\u0131", "\u0130\u0131"},                       // the invariant culture keeps both Turkish i
      {"\U0001D400\U0001F41B\u2160", "\U0001D400"},           // a letter, a symbol, a letter-like number
      {"a\u0301\u200d\u00ad\x7f\t", "a"},
      {"\xff" "a", "a"},                                        // a byte that is no UTF-8 is no letter
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorEnums::Normalize(c.text), c.expected) << c.text;
}

// Numbers may carry an "E" in either case and surrounding spaces, and must lie between 1 and
// 2147483647, the largest 32-bit int. Ids may have braces, upper case or no hyphens, and print in
// lowercase hyphenated form.
TEST(ErrorReference, NumbersAndIdsAndWhatIsNeither) {
  const std::string guid = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c";
  struct Case {
    std::string text;
    std::string expected;  // the reference's text form or the failure
  } cases[] = {
      {"E90", "E90"},
      {"e90", "E90"},
      {" 90 ", "E90"},
      {"90", "E90"},
      {"2147483647", "E2147483647"},
      {guid, guid},
      {"{E5A6B7C8-D9E0-4F1A-9B2C-3D4E5F6A7B8C}", guid},
      {"e5a6b7c8d9e04f1a9b2c3d4e5f6a7b8c", guid},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome([&] { return ErrorReference::Parse(c.text).ToString(); }), c.expected);
  // Each of these is rejected: zero, a sign, an exponent, an inner space, overflow, a doubled E,
  // or an E before an id.
  for (const std::string& bad : std::vector<std::string>{"E0", "0", "-5", "E", "E 90", "1e3", "2147483648", "+5", " x ", "", "EE90", "E" + guid}) {
    EXPECT_EQ(Outcome([&] { return ErrorReference::Parse(bad).ToString(); }),
              "usage: '" + bad + "' is not an error. Use the error number (90 or E90) or the id of the error.");
  }
  // Equality compares the parsed value, not the spelling, and a parsed id equals ForId of the same
  // Guid.
  EXPECT_EQ(ErrorReference::Parse("E90"), ErrorReference::Parse("90"));
  EXPECT_NE(ErrorReference::Parse("E90"), ErrorReference::Parse("E91"));
  EXPECT_EQ(ErrorReference::Parse(guid), ErrorReference::ForId(*Guid::Parse(guid)));
}

}  // namespace
}  // namespace zorv
