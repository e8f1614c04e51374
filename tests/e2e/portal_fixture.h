// A sandboxed user against one fake portal: runs zorv with ZORV_HOST set to
// the portal, signs in, and fails the test when the portal saw a spent refresh
// token used again.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fake_portal/auth_routes.h"
#include "fake_portal/fake_portal.h"

namespace e2e {

class PortalTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& failure : portal.Failures()) ADD_FAILURE() << "fake portal: " << failure;
  }

  std::map<std::string, std::string> Env() const { return {{"ZORV_HOST", portal.BaseUrl()}}; }

  RunResult Zorv(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                 std::optional<std::string> stdin_data = std::nullopt) const {
    RunOptions options;
    options.args = std::move(args);
    options.env = Env();
    for (auto& [k, v] : env) options.env[k] = v;
    options.stdin_data = std::move(stdin_data);
    return sandbox.Run(std::move(options));
  }

  // `zorv auth login` with the password on standard input; the log is cleared afterwards.
  void Login(const std::string& user = "ada") {
    RunResult r = Zorv({"auth", "login", "-u", user, "--password-stdin"}, {}, std::string(fake::auth::kPassword) + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    portal.ClearLog();
  }

  std::string TokenFile() const { return sandbox.ConfigDir() + "/token.dat"; }

  static unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0xFFFF;
    return st.st_mode & 07777;
  }

  fake::FakePortal portal;
  Sandbox sandbox;
};

}  // namespace e2e
