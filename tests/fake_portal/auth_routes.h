// The fake portal's sign-in: users, access and refresh tokens with rotation,
// the second factor, sign-out and the current user. Other route files ask it
// whether a request carries a valid bearer token.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "fake_portal/fake_portal.h"

namespace fake::auth {

// The seeded users: "ada" (no second factor) and "grace" (second factor kCode),
// both with kPassword, and "ann" (password "secret"), the user of the seeded
// tasks and errors.
inline constexpr const char* kPassword = "correct horse";
inline constexpr const char* kCode = "424242";

// Token lifetimes in seconds for the next sign-in or renewal; no refresh
// lifetime means the answer carries no refresh-token expiry.
void SetLifetimes(FakePortal& portal, int access_seconds, std::optional<int> refresh_seconds);

// Tokens for `username` as a sign-in would answer them (the token answer's JSON).
Json IssueTokens(FakePortal& portal, const std::string& username);

// A second-factor challenge for `username`, as a sign-in would answer it.
std::string IssueChallenge(FakePortal& portal, const std::string& username);

// The user name behind a valid "Authorization: Bearer" header, else none.
std::optional<std::string> BearerUser(FakePortal& portal, const httplib::Request& req);

// Answers 401 and returns false unless the request carries a valid bearer token.
bool RequireBearer(FakePortal& portal, const httplib::Request& req, httplib::Response& res);

}  // namespace fake::auth
