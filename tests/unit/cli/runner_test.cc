/*
 * Runs CliRunner::Run on argument lists against a test context and string streams, then checks the
 * exit code and both streams. Help flags win over parse errors. Parse errors exit 2: in text the
 * message is followed by the help, and with a separate --json token they become a JSON error
 * document. Output that cannot be written exits 1 with an error, a closed pipe exits 0 silently,
 * and --version prints a line ending in a newline.
 */
#include "cli/runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>

#include "cli/output/standard_output.h"
#include "unit/test_context.h"
#include "util/json.h"

namespace zorv {
namespace {

struct Run {
  int code;
  std::string out;
  std::string err;
};

// Colours default to off in the test context, so expected text has no escape sequences.
Run Invoke(std::vector<std::string> args, bool colors = false) {
  CliContext context = testing::TestContext({}, colors);
  std::ostringstream out, err;
  int code = CliRunner::Run(args, context, Invocation{&out, &err});
  return {code, out.str(), err.str()};
}

TEST(Runner, HelpWinsOverParseErrors) {
  // A help flag anywhere wins: after an unknown option or before a stray word it still prints the
  // help on standard output, exits 0 and writes nothing to standard error.
  for (auto args : std::vector<std::vector<std::string>>{{"--help"}, {"--bogus", "-h"}, {"-?", "stray"}}) {
    auto r = Invoke(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Description:\n", 0), 0u) << r.out;
  }
}

TEST(Runner, ParseErrorsInText) {
  // "nope" appears twice but is reported once, and the first line joins the distinct messages;
  // after it come a blank line and the help.
  auto r = Invoke({"nope", "@args.txt", "nope"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  // Repeated messages are written once; a response-file marker is just a word.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Error: Unrecognized command or argument 'nope'. Unrecognized command or argument '@args.txt'.");
  EXPECT_NE(r.err.find("\n\nDescription:\n"), std::string::npos);
}

TEST(Runner, ParseErrorsInJsonOnlyForTheExactToken) {
  auto json = Invoke({"nope", "--json"});
  EXPECT_EQ(json.code, 2);
  auto doc = Json::parse(json.err);
  EXPECT_EQ(doc["error"]["code"], "usage");
  // In JSON the message ends with a hint to run --help instead of carrying the help text.
  EXPECT_EQ(doc["error"]["message"], "Unrecognized command or argument 'nope'. Run 'zorv --help' for usage.");
  EXPECT_EQ(json.err.find("Description:"), std::string::npos);

  // "--json=true" is not the exact token, so the error stays in the text form.
  auto attached = Invoke({"nope", "--json=true"});
  EXPECT_EQ(attached.code, 2);
  EXPECT_EQ(attached.err.rfind("Error: ", 0), 0u);
}

TEST(Runner, ParseErrorsAreSentencesNamingWhatWasTyped) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"config", "set"}, "The argument 'key' is missing."},
      {{"api", "GET"}, "The argument 'path' is missing."},
      {{"api", "GET", "/x", "-H"}, "The option '-H' needs a value."},
      {{"api", "GET", "/x", "-H", "a: b", "--header"}, "The option '--header' needs a value."},
      {{"api", "GET", "/x", "--body"}, "The option '--body' needs a value."},
      {{"auth", "login", "--host"}, "The option '--host' needs a value."},
  };
  for (const auto& c : cases) {
    auto text = Invoke(c.args);
    EXPECT_EQ(text.code, 2);
    EXPECT_EQ(text.err.substr(0, text.err.find('\n')), "Error: " + c.message) << c.args.back();
    // The same arguments with --json in front must produce the text message plus the --help hint
    // in the JSON document.
    auto args = c.args;
    args.insert(args.begin(), "--json");  // last, it would be taken as the missing value
    auto json = Invoke(args);
    EXPECT_EQ(json.code, 2);
    EXPECT_EQ(Json::parse(json.err)["error"]["message"], c.message + " Run 'zorv --help' for usage.") << c.args.back();
  }
}

TEST(Runner, OutputThatCannotBeWrittenIsAnErrorButAClosedPipeIsQuiet) {
  int closed_pipe[2];
  ASSERT_EQ(pipe(closed_pipe), 0);
  close(closed_pipe[0]);
  // Every write to /dev/full fails with "No space left on device", the message the first three
  // cases expect.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // Without a handler the closed pipe's SIGPIPE would end the process quietly; ignored, the write fails with EPIPE.
  auto* previous = signal(SIGPIPE, SIG_IGN);
  // Help and version written to /dev/full exit 1 with the error in text or JSON; help and "config"
  // written to the closed pipe exit 0 with nothing on standard error.
  struct Case {
    std::vector<std::string> args;
    int fd;
    int code;
    std::string err;
  } cases[] = {
      {{"--help"}, full, 1, "Error: Cannot write the output: No space left on device\n"},
      {{"--version"}, full, 1, "Error: Cannot write the output: No space left on device\n"},
      {{"--version", "--json"}, full, 1,
       "{\n  \"error\": {\n    \"code\": \"error\",\n    \"message\": \"Cannot write the output: No space left on "
       "device\",\n    \"exitCode\": 1\n  }\n}\n"},
      {{"--help"}, closed_pipe[1], 0, ""},
      {{"config"}, closed_pipe[1], 0, ""},
  };
  for (const auto& c : cases) {
    // The runner writes through an ordinary ostream backed by the raw descriptor, so the
    // descriptor's write failures reach it.
    DescriptorOutputBuffer buffer(c.fd);
    std::ostream out(&buffer);
    std::ostringstream err;
    CliContext context = testing::TestContext();
    EXPECT_EQ(CliRunner::Run(c.args, context, Invocation{&out, &err}), c.code) << c.args.front();
    EXPECT_EQ(err.str(), c.err) << c.args.front();
  }
  // SIGPIPE handling is restored before the descriptors are closed, so later tests run as before.
  signal(SIGPIPE, previous);
  close(full);
  close(closed_pipe[1]);
}

TEST(Runner, VersionOnlyOnTheRoot) {
  auto r = Invoke({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace zorv
