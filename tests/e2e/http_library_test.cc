// Which runs load libcurl: only those that send a request. The load brings in some thirty
// libraries, and a run that ends without a request would still wait for a load under way.
#include <gtest/gtest.h>

#include "e2e/portal_fixture.h"

namespace {

struct Case {
  std::vector<std::string> args;
  int exit_code;
  bool loads;
};

class HttpLibraryE2e : public e2e::PortalTest {
 protected:
  void Check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      std::string line;
      for (const auto& a : c.args) line += a + " ";
      // The dynamic loader names every library it opens.
      e2e::RunResult r = Zorv(c.args, {{"LD_DEBUG", "files"}});
      EXPECT_EQ(r.exit_code, c.exit_code) << line << "\n" << r.err;
      EXPECT_EQ(r.err.find("file=libcurl.so.4") != std::string::npos, c.loads) << line;
    }
  }
};

TEST_F(HttpLibraryE2e, OnlyRunsThatSendARequestLoadIt) {
  Check({
      {{"--version"}, 0, false},
      {{"config", "list"}, 0, false},
      {{"tasks", "list", "--bogus"}, 2, false},
      {{"products", "unset"}, 0, false},
      {{"auth", "logout"}, 0, false},  // without a session
      {{"tasks", "list"}, 3, false},   // not signed in
      {{}, 0, true},                   // the overview asks the portal
  });
  Login();
  Check({
      {{"auth", "status"}, 0, false},
      {{"tasks", "list"}, 2, false},  // no product selected
      {{"api", "GET", "/api/auth/me"}, 0, true},
  });
}

}  // namespace
