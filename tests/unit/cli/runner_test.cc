#include "cli/runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "unit/test_context.h"
#include "util/json.h"

namespace zorv {
namespace {

struct Run {
  int code;
  std::string out;
  std::string err;
};

Run Invoke(std::vector<std::string> args, bool colors = false) {
  CliContext context = testing::TestContext({}, colors);
  std::ostringstream out, err;
  int code = CliRunner::Run(args, context, Invocation{&out, &err});
  return {code, out.str(), err.str()};
}

TEST(Runner, HelpWinsOverParseErrors) {
  for (auto args : std::vector<std::vector<std::string>>{{"--help"}, {"--bogus", "-h"}, {"-?", "stray"}}) {
    auto r = Invoke(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Description:\n", 0), 0u) << r.out;
  }
}

TEST(Runner, ParseErrorsInText) {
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
  EXPECT_EQ(doc["error"]["message"], "Unrecognized command or argument 'nope'. Run 'zorv --help' for usage.");
  EXPECT_EQ(json.err.find("Description:"), std::string::npos);

  auto attached = Invoke({"nope", "--json=true"});
  EXPECT_EQ(attached.code, 2);
  EXPECT_EQ(attached.err.rfind("Error: ", 0), 0u);
}

TEST(Runner, VersionOnlyOnTheRoot) {
  auto r = Invoke({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace zorv
