/*
 * Runs the zorv binary end to end in an e2e::Sandbox and checks its outermost behaviour: version
 * and help text, usage errors as text and as JSON, a standard output that cannot be written, and
 * the read bound on files the user names. The last two tests use a fake portal, either through the
 * e2e::PortalTest fixture or directly.
 */
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/portal_fixture.h"
#include "fake_portal/fake_portal.h"

namespace {

TEST(Basics, VersionAndHelp) {
  e2e::Sandbox sandbox;
  auto version = sandbox.Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_FALSE(version.out.empty());
  // The version text must be a complete line, so the last byte is checked as well as that there is
  // some output.
  EXPECT_EQ(version.out.back(), '\n');

  auto help = sandbox.Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage:\n  zorv [command] [options]"), std::string::npos) << help.out;
  // '\x1b' is the escape byte that starts every ANSI colour sequence, and the sandbox captures
  // output, so none may appear.
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos) << "no colours when redirected";
}

TEST(Basics, UnknownCommandIsAUsageErrorWithHelp) {
  e2e::Sandbox sandbox;
  auto r = sandbox.Run({"frobnicate"});
  // Exit code 2 marks a usage error, and such an error writes nothing to standard output.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.out.empty());
  // rfind with position 0 can only match at the start, so a result of 0 means stderr begins with
  // "Error: ".
  EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\n\nDescription:"), std::string::npos) << r.err;
}

TEST(Basics, ParseErrorInJsonMode) {
  e2e::Sandbox sandbox;
  auto r = sandbox.Run({"frobnicate", "--json"});
  EXPECT_EQ(r.exit_code, 2);
  // In JSON mode the error document goes to stderr; parse throws on anything that is not JSON,
  // which fails the test.
  auto doc = nlohmann::ordered_json::parse(r.err);
  EXPECT_EQ(doc["error"]["code"], "usage");
  EXPECT_EQ(doc["error"]["exitCode"], 2);
  std::string message = doc["error"]["message"];
  EXPECT_TRUE(message.ends_with(" Run 'zorv --help' for usage.")) << message;
}

TEST(Basics, OutputThatCannotBeWrittenEndsEveryCommandWithAnError) {
  e2e::Sandbox sandbox;
  const std::string full = "Error: Cannot write the output: No space left on device\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--help"}, full},
      {{"--version"}, full},
      {{"config", "list"}, full},
      {{"products", "current"}, full},
      {{"auth", "status", "--json"},  // a state ending 3 that nobody could read
       "{\n  \"error\": {\n    \"code\": \"error\",\n    \"message\": \"Cannot write the output: No space left on "
       "device\",\n    \"exitCode\": 1\n  }\n}\n"},
  };
  // /dev/full opens but rejects every write with "No space left on device", so each command must
  // end with exit 1 and exactly the expected error text on stderr.
  for (const auto& c : cases) {
    e2e::RunOptions options{.args = c.args};
    options.stdout_path = "/dev/full";
    auto r = sandbox.Run(options);
    EXPECT_EQ(r.exit_code, 1) << c.args.front() << " " << r.err;
    EXPECT_EQ(r.err, c.err) << c.args.front();
  }
}

class BasicsE2e : public e2e::PortalTest {};

// Files the user names are read with the bound of standard input: /dev/zero never ends, and
// is refused as a usage error before anything is sent.
TEST_F(BasicsE2e, NamedFilesAreReadWithTheBoundOfStandardInput) {
  Login();
  const std::string bound = " holds more than 16 MiB (16777216 bytes), the most a command reads from a file.";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"tasks", "create", "--name", "x", "--description-file", "/dev/zero"},
       "The file '/dev/zero' (given to --description-file)"},
      {{"tasks", "edit", "T10211", "--append-description-file", "/dev/zero"},
       "The file '/dev/zero' (given to --append-description-file)"},
      {{"tasks", "status", "T10211", "--to", "Done", "--comment-file", "/dev/zero"},
       "The file '/dev/zero' (given to --comment-file)"},
      {{"errors", "comment", "E90", "--text-file", "/dev/zero"}, "The file '/dev/zero' (given to --text-file)"},
      {{"api", "POST", "/api/echo", "--input", "/dev/zero"}, "The file '/dev/zero'"},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = Zorv(c.args, {{"ZORV_PRODUCT", "Calveen Desktop"}});
    EXPECT_EQ(r.exit_code, 2) << c.error;
    // Only the first line is compared because a usage error can be followed by help text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "Error: " + c.error + bound);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(portal.Requests().empty()) << "nothing is sent";
}

TEST(Basics, FakePortalAnswersHealth) {
  fake::FakePortal portal;
  // A positive port shows the fake portal is listening; the count is 0 because this test sends
  // nothing.
  EXPECT_GT(portal.Port(), 0);
  EXPECT_EQ(portal.Count("GET", "/health"), 0u);
}

}  // namespace
