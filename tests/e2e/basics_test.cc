#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "fake_portal/fake_portal.h"

namespace {

TEST(Basics, VersionAndHelp) {
  e2e::Sandbox sandbox;
  auto version = sandbox.Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_FALSE(version.out.empty());
  EXPECT_EQ(version.out.back(), '\n');

  auto help = sandbox.Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage:\n  zorv [command] [options]"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos) << "no colours when redirected";
}

TEST(Basics, UnknownCommandIsAUsageErrorWithHelp) {
  e2e::Sandbox sandbox;
  auto r = sandbox.Run({"frobnicate"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\n\nDescription:"), std::string::npos) << r.err;
}

TEST(Basics, ParseErrorInJsonMode) {
  e2e::Sandbox sandbox;
  auto r = sandbox.Run({"frobnicate", "--json"});
  EXPECT_EQ(r.exit_code, 2);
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
  for (const auto& c : cases) {
    e2e::RunOptions options{.args = c.args};
    options.stdout_path = "/dev/full";
    auto r = sandbox.Run(options);
    EXPECT_EQ(r.exit_code, 1) << c.args.front() << " " << r.err;
    EXPECT_EQ(r.err, c.err) << c.args.front();
  }
}

TEST(Basics, FakePortalAnswersHealth) {
  fake::FakePortal portal;
  EXPECT_GT(portal.Port(), 0);
  EXPECT_EQ(portal.Count("GET", "/health"), 0u);
}

}  // namespace
