/*
 * Tests CommandSupport. Execute runs a body as the "list" subcommand of a test root and captures
 * the exit code and both streams. Failures thrown by the body become an exit code plus an error
 * code and message, written as text or as a JSON document. Text usage errors also get the command
 * help appended. Further checks cover the exact JSON layout, the colour of the error label, and
 * scrubbing of control characters, which happens in text output only.
 */
#include "cli/command_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <system_error>

#include "api/errors.h"
#include "cli/command.h"
#include "unit/test_context.h"
#include "core/errors.h"
#include "util/cancellation.h"

namespace zorv {
namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// colors goes to the test context and decides whether the error label is coloured.
Outcome Execute(bool json, const std::function<int()>& body, bool colors = false) {
  CliContext context = testing::TestContext({}, colors);
  Command root("zorv", "Root.");
  Command* list = root.AddCommand("list", "List things.");
  std::ostringstream out, err;
  ParseResult result;
  result.root = &root;
  result.command = list;
  result.io = {&out, &err};
  int code = CommandSupport::ExecuteAsync(context, result, json, body);
  return {code, out.str(), err.str()};
}

// Captures a copy of the failure and throws it on every call, so one case can run twice.
template <class E>
std::function<int()> Throws(E failure) {
  return [failure]() -> int { throw failure; };
}

TEST(CommandSupport, BodyExitCodePassesThroughSilently) {
  auto r = Execute(false, [] { return 7; });
  EXPECT_EQ(r.code, 7);
  EXPECT_EQ(r.err, "");
}

TEST(CommandSupport, MapsFailuresToCodesAndHelp) {
  // Inner causes: a refused connection maps to "unreachable" with exit 5, while any other inner
  // exception gives the plain "error" with exit 1.
  std::exception_ptr refused = std::make_exception_ptr(HttpRequestError("Connection refused"));
  std::exception_ptr other = std::make_exception_ptr(std::runtime_error("odd"));
  struct Case {
    const char* name;
    std::function<int()> body;
    const char* code;
    int exit;
    const char* message;
    bool help_in_text;
  };
  // A ZorvApiException with the login flag or a 401 counts as authRequired (3). Cancellation has
  // its own text and exit 130. A system_error's message gains its error text after a colon.
  const Case cases[] = {
      {"usage", Throws(CliException::Usage("Bad value.")), "usage", 2, "Bad value.", true},
      {"auth", Throws(CliException::AuthRequired("Not signed in.")), "authRequired", 3, "Not signed in.", false},
      {"query", Throws(QueryException("--limit must be at least 1.")), "usage", 2, "--limit must be at least 1.", true},
      {"settings", Throws(SettingsException("Bad host.")), "usage", 2, "Bad host.", false},
      {"api login flag", Throws(ZorvApiException("x", 500, true)), "authRequired", 3, "x", false},
      {"api 401", Throws(ZorvApiException("y", 401)), "authRequired", 3, "y", false},
      {"api no answer", Throws(ZorvApiException("Cannot reach.", std::nullopt, false, refused)), "unreachable", 5,
       "Cannot reach.", false},
      {"api other inner", Throws(ZorvApiException("z", std::nullopt, false, other)), "error", 1, "z", false},
      {"api 404", Throws(ZorvApiException("w", 404)), "error", 1, "w", false},
      {"cancelled", Throws(OperationCancelled()), "cancelled", 130, "Cancelled.", false},
      {"answer too large", Throws(AnswerTooLarge("Too much.")), "error", 1, "Too much.", false},
      {"io", Throws(std::system_error(std::make_error_code(std::errc::permission_denied), "Cannot write 'f'")),
       "error", 1, "Cannot write 'f': Permission denied", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = Execute(false, c.body);
    EXPECT_EQ(text.code, c.exit);
    // Only the first line is compared; any help follows after a blank line.
    EXPECT_EQ(text.err.substr(0, text.err.find('\n')), std::string("Error: ") + c.message);
    // The help is recognised by the list command's description.
    bool has_help = text.err.find("\n\nDescription:\n  List things.") != std::string::npos;
    EXPECT_EQ(has_help, c.help_in_text) << text.err;

    auto json = Execute(true, c.body);
    EXPECT_EQ(json.code, c.exit);
    auto doc = Json::parse(json.err);
    EXPECT_EQ(doc["error"]["code"], c.code);
    EXPECT_EQ(doc["error"]["message"], c.message);
    EXPECT_EQ(doc["error"]["exitCode"], c.exit);
    // JSON mode never adds help and writes nothing to standard output.
    EXPECT_EQ(json.err.find("Description:"), std::string::npos);
    EXPECT_EQ(json.out, "");
  }
}

TEST(CommandSupport, UnmappedFailuresPassOn) {
  // Exception types with no mapping are rethrown out of ExecuteAsync.
  EXPECT_THROW(Execute(true, Throws(std::invalid_argument("bad"))), std::invalid_argument);
}

TEST(CommandSupport, ErrorLabelColour) {
  auto plain = Execute(false, Throws(SettingsException("m")), false);
  EXPECT_EQ(plain.err, "Error: m\n");
  auto coloured = Execute(false, Throws(SettingsException("m")), true);
  // With colours on, only the label is wrapped; the message stays plain.
  EXPECT_EQ(coloured.err, "\x1b[1;31mError:\x1b[0m m\n");
}

TEST(CommandSupport, JsonErrorDocumentIsExact) {
  std::ostringstream err;
  CommandSupport::WriteError(err, true, "authRequired", "Not signed in. Run 'zorv auth login'.", 3);
  EXPECT_EQ(err.str(),
            "{\n  \"error\": {\n    \"code\": \"authRequired\",\n"
            "    \"message\": \"Not signed in. Run \\u0027zorv auth login\\u0027.\",\n"
            "    \"exitCode\": 3\n  }\n}\n");
}

TEST(CommandSupport, TextMessagesNeverCarryControlCharacters) {
  std::ostringstream err;
  CommandSupport::WriteError(err, false, "error", "portal said \x1b[2Jhi", 1);
  // Only the escape byte is replaced; the bytes after it stay as ordinary text.
  EXPECT_EQ(err.str(), "Error: portal said \xef\xbf\xbd[2Jhi\n");
}

TEST(CommandSupport, BidirectionalControlsAreScrubbedInTextAndKeptInJson) {
  struct Case {
    const char* name;
    std::string in;
    bool scrubbed;
  } cases[] = {
      {"LRE", "\u202A", true}, {"RLE", "\u202B", true}, {"PDF", "\u202C", true},  {"LRO", "\u202D", true},
      {"RLO", "\u202E", true}, {"LRI", "\u2066", true}, {"RLI", "\u2067", true},  {"FSI", "\u2068", true},
      {"PDI", "\u2069", true}, {"U+2029", "\u2029", true}, {"U+202F", "\u202F", false},
      {"U+2065", "\u2065", false}, {"U+206A", "\u206A", false}, {"RLM", "\u200F", true},
  };
  for (const auto& c : cases) {
    const std::string message = "file" + c.in + "txt.exe";
    std::ostringstream text, json;
    CommandSupport::WriteError(text, false, "error", message, 1);
    EXPECT_EQ(text.str(), "Error: file" + (c.scrubbed ? std::string("\uFFFD") : c.in) + "txt.exe\n") << c.name;
    CommandSupport::WriteError(json, true, "error", message, 1);
    // The JSON message keeps the input byte for byte.
    EXPECT_EQ(Json::parse(json.str())["error"]["message"], message) << c.name;
  }
}

}  // namespace
}  // namespace zorv
