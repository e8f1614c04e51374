/*
 * Checks that opening a command's session refuses with exit code 3 when no stored session belongs
 * to the chosen host, and that it refuses before any request is sent or the lock file is created.
 * It also checks that sessions created from one scope share a single store, so one renewal serves
 * them all. Context builds a CliContext over the fixture's scratch folder, hand-moved clock and
 * in-process fake portal. SignIn saves tokens issued by that portal, as a login would have.
 */
#include "core/auth/auth_session_scope.h"

#include <gtest/gtest.h>

#include "api/session/zorv_api_session.h"
#include "core/auth/zorv_client_factory.h"
#include "core/errors.h"
#include "fake_portal/auth_routes.h"
#include "unit/auth/auth_test_support.h"
#include "unit/test_context.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

class AuthSessionScopeTest : public ::testing::Test {
 protected:
  // Every call builds a fresh context, but the key file and the session files sit in the fixture's
  // one scratch folder, so contexts from later calls see what earlier ones saved.
  CliContext Context(std::map<std::string, std::string> env) {
    CliContext context = testing::TestContext(std::move(env));
    context.ConfigDirectory = dir.Path();
    context.Time = clock.AsClock();
    context.SecretProtectorFactory = [this] {
      return std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding);
    };
    context.AuthApiFactory = [](const std::string& host) {
      return ZorvClientFactory::CreateAnonymousAuthApi(*Uri::Parse(host));
    };
    context.HttpClientFactory = &ZorvClientFactory::CreateHttpClient;
    return context;
  }
  // A session as a sign-in at the portal would have stored it.
  void SignIn(std::chrono::seconds access_in) {
    // The refresh token lasts 24h, and the access token lasts `access_in`, so SignIn(-1h) stores
    // an access token that has already expired. The saved host is the portal's scheme and
    // authority, and a context's ZORV_HOST must match it.
    fake::Json answer = fake::auth::IssueTokens(portal, "ada");
    AuthSessionScope::Open(Context({}))
        .Store->Save({answer["accessToken"], clock.Now() + access_in, answer["refreshToken"].get<std::string>(),
                      clock.Now() + 24h, "ada", "Ada Lovelace", Uri::Parse(portal.BaseUrl())->SchemeAndAuthority()});
  }
  // Returns the refusal message, after checking exit code 3, or "signed in" when the session
  // opens. Any other exception propagates.
  std::string NotSignedIn(const CliContext& context) {
    try {
      AuthSessionScope::OpenSession(context);
    } catch (const CliException& e) {
      EXPECT_EQ(e.ExitCode(), 3);
      return e.what();
    }
    return "signed in";
  }
  Json Me(const std::shared_ptr<ZorvApiSession>& session) {
    return session->SendJsonAsync([](const ZorvApiClient& c) { return c.Api().Auth().Me().ToGetRequestInformation(); },
                                  "Could not load the signed-in user.", {});
  }

  ManualClock clock{DateTimeOffset::UtcNow()};
  ScratchDir dir;
  fake::FakePortal portal;
};

TEST_F(AuthSessionScopeTest, OpenSessionRefusesBeforeAnyRequestWhenNobodyIsSignedIn) {
  EXPECT_EQ(NotSignedIn(Context({{"ZORV_HOST", portal.BaseUrl()}})), "Not signed in. Run 'zorv auth login'.");
  EXPECT_EQ(NotSignedIn(Context({{"ZORV_HOST", "ftp://nope"}})), "Not signed in. Run 'zorv auth login'.")
      << "the sign-in check comes before the host";

  SignIn(1h);
  // Once signed in, the host is checked, and an ftp address fails as a setting. localhost with the
  // portal's port still counts as a different host from the stored one.
  EXPECT_THROW(AuthSessionScope::OpenSession(Context({{"ZORV_HOST", "ftp://nope"}})), SettingsException);
  EXPECT_EQ(NotSignedIn(Context({{"ZORV_HOST", "http://localhost:" + std::to_string(portal.Port())}})),
            "Not signed in. Run 'zorv auth login'.")
      << "another host";
  EXPECT_TRUE(portal.Requests().empty());
  EXPECT_FALSE(Exists(dir / "token.lock")) << "opening never takes the lock";
}

TEST_F(AuthSessionScopeTest, AnExpiredAccessTokenIsRenewedByTheFirstRequestAndSessionsShareTheStore) {
  SignIn(-1h);
  auto [scope, first] = AuthSessionScope::OpenSession(Context({{"ZORV_HOST", portal.BaseUrl()}}));
  auto second = scope.CreateSession(Context({{"ZORV_HOST", portal.BaseUrl()}}), *Uri::Parse(portal.BaseUrl()));
  EXPECT_EQ(Me(first)["username"], "ada");
  EXPECT_EQ(Me(second)["username"], "ada");
  // Only one refresh is sent. The first Me renewed the expired token and saved it, and the second
  // session read the renewed tokens from the shared store.
  EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), 1u) << "the second session found the renewed tokens";
}

}  // namespace
}  // namespace zorv
