// A signed-in session against an in-process fake portal, for the services that
// talk to the portal; the portal's own checks fail the test at its end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/session/zorv_api_session.h"
#include "core/auth/zorv_client_factory.h"
#include "fake_portal/auth_routes.h"
#include "fake_portal/lookup_routes.h"
#include "unit/auth/auth_test_support.h"

namespace zorv::test_support {

class PortalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::lookup::SeedLookups(portal);
    fake::Json tokens = fake::auth::IssueTokens(portal, "ada");
    files.store->Save({tokens["accessToken"], clock.Now() + std::chrono::hours(1),
                       tokens["refreshToken"].get<std::string>(), clock.Now() + std::chrono::hours(24), "ada",
                       "Ada Lovelace", host.SchemeAndAuthority()});
    session = ZorvClientFactory::CreateAuthenticatedSession(host, files.store, std::make_shared<ScriptedRefresher>(),
                                                            ZorvClientFactory::CreateHttpClient());
  }
  void TearDown() override {
    for (const auto& failure : portal.Failures()) ADD_FAILURE() << "fake portal: " << failure;
  }

  // Replaces one table of the seeded data ("users", "customValues", ...).
  void Seed(const std::string& name, fake::Json value) {
    std::lock_guard lock(portal.DataMutex());
    portal.Data()[name] = std::move(value);
  }
  size_t Requests() const { return portal.Requests().size(); }
  // The body of the last request to `path`, parsed.
  fake::Json LastBody(const std::string& path) const {
    fake::Json body;
    for (const auto& request : portal.Requests())
      if (request.path == path) body = fake::Json::parse(request.body);
    return body;
  }

  ManualClock clock{DateTimeOffset::UtcNow()};
  SessionFiles files{clock};
  fake::FakePortal portal;
  Uri host = *Uri::Parse(portal.BaseUrl());
  std::shared_ptr<ZorvApiSession> session;
};

}  // namespace zorv::test_support
