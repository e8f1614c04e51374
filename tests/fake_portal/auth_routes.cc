// Wire forms as the portal's operation and model tables give them:
//   POST /api/auth/login             {"username","password","client"}
//        -> {"session": <token answer>} or {"requiresTwoFactor": true, "challengeToken"}
//   POST /api/auth/login/two-factor  {"challengeToken","code","client"} -> <token answer>
//   POST /api/auth/refresh           {"refreshToken"} -> <token answer>
//   POST /api/auth/logout            {"refreshToken"}
//   GET  /api/auth/me                -> <user>
// <token answer>: {"accessToken","accessTokenExpiresAt","refreshToken","refreshTokenExpiresAt","client","user"}
// <user>: {"customerId","displayName","emailAddress","lastSelectedProductId","userId","username","userType"}
#include "fake_portal/auth_routes.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

namespace fake::auth {
namespace {

// Whole seconds since the Unix epoch on the system clock; token expiries are stored in this unit
// and compared against it.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Formats an epoch second as UTC with a fixed "+00:00" offset; the 25 characters it produces fit
// the 32-byte buffer.
std::string Iso(int64_t epoch) {
  std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S+00:00", &tm);
  return buffer;
}

// The auth sub-object of the portal's shared data; operator[] creates it if missing, so callers
// must hold DataMutex.
Json& State(FakePortal& portal) { return portal.Data()["auth"]; }

// Linear scan of the seeded users that returns the first whose username equals the given one, or
// nullptr.
const Json* FindUser(const Json& state, const std::string& username) {
  for (const auto& user : state["users"])
    if (user["username"] == username) return &user;
  return nullptr;
}

// The user as the portal describes it: the record without password and code.
std::string NewChallenge(Json& state, const std::string& username) {
  // The challenge counter is not seeded by Install, so the first call reads 0 and returns
  // "challenge-1", the next "challenge-2"; each challenge maps to the user who signed in.
  int n = state.value("challengeCounter", 0) + 1;
  state["challengeCounter"] = n;
  std::string challenge = "challenge-" + std::to_string(n);
  state["challenges"][challenge] = username;
  return challenge;
}

// Copies the record and strips the secret fields, so every answer that carries a user shows the
// rest unchanged.
Json UserDto(const Json& user) {
  Json dto = user;
  dto.erase("password");
  dto.erase("code");
  return dto;
}

// New tokens for a user; caller holds the data lock.
Json IssueTokens(Json& state, const Json& user) {
  // One counter numbers both tokens of a pair: the first issue gives "access-1" and "refresh-1",
  // the next "access-2" and "refresh-2".
  int64_t n = state["counter"].get<int64_t>() + 1;
  state["counter"] = n;
  std::string access = "access-" + std::to_string(n);
  std::string refresh = "refresh-" + std::to_string(n);
  // With the seeded accessSeconds of 3600, the access token expires an hour after issue;
  // BearerUser rejects it once Now() reaches that value.
  int64_t access_expires = Now() + state["accessSeconds"].get<int64_t>();
  state["access"][access] = {{"user", user["username"]}, {"expires", access_expires}};
  Json answer = {{"accessToken", access},
                 {"accessTokenExpiresAt", Iso(access_expires)},
                 {"refreshToken", refresh},
                 {"client", "Wpf"},
                 {"user", UserDto(user)}};
  // The refresh record starts unspent; a null expiry means the refresh route never rejects it for
  // age.
  Json record = {{"user", user["username"]}, {"spent", false}, {"expires", nullptr}};
  // SetLifetimes stores null for "no refresh lifetime", and then the answer carries no
  // refreshTokenExpiresAt field at all.
  if (!state["refreshSeconds"].is_null()) {
    int64_t refresh_expires = Now() + state["refreshSeconds"].get<int64_t>();
    record["expires"] = refresh_expires;
    answer["refreshTokenExpiresAt"] = Iso(refresh_expires);
  }
  state["refresh"][refresh] = record;
  return answer;
}

// Yields "" when the field is absent or not a string, so a missing username or password just fails
// the comparison and ends in 401.
std::string Text(const Json& body, const char* name) {
  auto it = body.find(name);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The record keeps password and code beside the public fields; a null code marks a user without
// second factor.
Json User(const std::string& username, const std::string& password, const std::string& display_name,
          const std::string& user_id, const std::string& user_type, const Json& code) {
  return {{"customerId", "b7e4c8a2-0d3e-4f5a-8b6c-7d8e9f0a1b2c"},
          {"displayName", display_name},
          {"emailAddress", username + "@example.test"},
          {"lastSelectedProductId", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"},
          {"userId", user_id},
          {"username", username},
          {"userType", user_type},
          {"password", password},
          {"code", code}};
}

// Seeds the auth state under the data lock before any route exists, so no handler sees a
// half-built table.
void Install(FakePortal& portal) {
  {
    std::lock_guard lock(portal.DataMutex());
    portal.Data()["auth"] = {
        {"users", Json::array({User("ada", kPassword, "Ada Lovelace", "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e01",
                                    "Customer", nullptr),
                               User("grace", kPassword, "Grace Hopper", "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e02",
                                    "Customer", kCode),
                               // The user of the seeded tasks and errors (routes_generated.cc).
                               User("ann", "secret", "Ann Example", "6a1d1c52-8f3c-4c1e-9d7e-1b2c3d4e5f60",
                                    "Developer", nullptr)})},
        {"accessSeconds", 3600},
        {"refreshSeconds", 7 * 24 * 3600},
        {"counter", 0},
        {"access", Json::object()},
        {"refresh", Json::object()},
        {"challenges", Json::object()}};
  }

  // Unknown user and wrong password get the same 401; a user with a code gets a challenge instead
  // of tokens.
  portal.Route("POST", "/api/auth/login", [](FakePortal& p, const httplib::Request& req, httplib::Response& res) {
    Json body = ExpectRequest(p, req, "sign-in", kAcceptJson);
    std::lock_guard lock(p.DataMutex());
    Json& state = State(p);
    const Json* user = FindUser(state, Text(body, "username"));
    if (!user || (*user)["password"] != Text(body, "password")) return SendProblem(res, 401, "Unauthorized");
    if ((*user)["code"].is_null()) return SendJson(res, {{"session", IssueTokens(state, *user)}, {"requiresTwoFactor", false}});
    SendJson(res, {{"requiresTwoFactor", true}, {"challengeToken", NewChallenge(state, (*user)["username"])}});
  });

  // The challenge is erased only after the code matched, so a wrong code leaves it usable for
  // another try.
  portal.Route("POST", "/api/auth/login/two-factor",
               [](FakePortal& p, const httplib::Request& req, httplib::Response& res) {
                 Json body = ExpectRequest(p, req, "second factor", kAcceptJson);
                 std::lock_guard lock(p.DataMutex());
                 Json& state = State(p);
                 auto challenge = state["challenges"].find(Text(body, "challengeToken"));
                 if (challenge == state["challenges"].end()) return SendProblem(res, 401, "Unauthorized");
                 const Json* user = FindUser(state, challenge->get<std::string>());
                 if (!user || (*user)["code"] != Text(body, "code")) return SendProblem(res, 401, "Unauthorized");
                 state["challenges"].erase(challenge);
                 SendJson(res, IssueTokens(state, *user));
               });

  // Rotation: each refresh token is good once; reuse is recorded with Fail so the test can assert
  // the client never sends a spent token.
  portal.Route("POST", "/api/auth/refresh", [](FakePortal& p, const httplib::Request& req, httplib::Response& res) {
    Json body = ExpectRequest(p, req, "refresh", kAcceptJson);
    std::lock_guard lock(p.DataMutex());
    Json& state = State(p);
    std::string token = Text(body, "refreshToken");
    auto record = state["refresh"].find(token);
    if (record == state["refresh"].end()) return SendProblem(res, 401, "Unauthorized");
    if ((*record)["spent"] == true) {
      p.Fail("the spent refresh token " + token + " was used again");
      return SendProblem(res, 401, "Unauthorized");
    }
    // An expiry equal to the current second already counts as expired.
    if (!(*record)["expires"].is_null() && (*record)["expires"].get<int64_t>() <= Now())
      return SendProblem(res, 401, "Unauthorized");
    (*record)["spent"] = true;
    const Json* user = FindUser(state, (*record)["user"].get<std::string>());
    SendJson(res, IssueTokens(state, *user));
  });

  // Passing nullptr means the request must carry no Accept header; an unknown token still gets
  // 204.
  portal.Route("POST", "/api/auth/logout", [](FakePortal& p, const httplib::Request& req, httplib::Response& res) {
    Json body = ExpectRequest(p, req, "sign-out", nullptr);
    std::lock_guard lock(p.DataMutex());
    auto& refresh = State(p)["refresh"];
    if (auto record = refresh.find(Text(body, "refreshToken")); record != refresh.end()) (*record)["spent"] = true;
    res.status = 204;
  });

  portal.Route("GET", "/api/auth/me", [](FakePortal& p, const httplib::Request& req, httplib::Response& res) {
    // The generated client's operation, or a raw request (the overview's probe, `zorv api`).
    const bool raw = req.get_header_value("Accept") == "application/json";
    // BearerUser takes DataMutex itself, so it runs before this handler's own lock_guard.
    ExpectRequest(p, req, "current user", raw ? "application/json" : kAcceptJson);
    std::optional<std::string> username = BearerUser(p, req);
    if (!username) return SendProblem(res, 401, "Unauthorized");
    std::lock_guard lock(p.DataMutex());
    SendJson(res, UserDto(*FindUser(State(p), *username)));
  });
}
// A static object whose constructor adds Install to the installers that each FakePortal
// constructor runs.
RouteRegistrar registrar(&Install);

}  // namespace

// Locks and delegates to the internal overload; the username must name one of the seeded users.
Json IssueTokens(FakePortal& portal, const std::string& username) {
  std::lock_guard lock(portal.DataMutex());
  Json& state = State(portal);
  return IssueTokens(state, *FindUser(state, username));
}

std::string IssueChallenge(FakePortal& portal, const std::string& username) {
  std::lock_guard lock(portal.DataMutex());
  return NewChallenge(State(portal), username);
}

// Only affects tokens issued afterwards; records already stored keep their expiries.
void SetLifetimes(FakePortal& portal, int access_seconds, std::optional<int> refresh_seconds) {
  std::lock_guard lock(portal.DataMutex());
  State(portal)["accessSeconds"] = access_seconds;
  State(portal)["refreshSeconds"] = refresh_seconds ? Json(*refresh_seconds) : Json(nullptr);
}

std::optional<std::string> BearerUser(FakePortal& portal, const httplib::Request& req) {
  std::string header = req.get_header_value("Authorization");
  // The prefix test is case-sensitive; substr(7) skips the seven characters of "Bearer " and
  // leaves the token.
  if (header.rfind("Bearer ", 0) != 0) return std::nullopt;
  std::lock_guard lock(portal.DataMutex());
  auto& access = State(portal)["access"];
  auto record = access.find(header.substr(7));
  if (record == access.end() || (*record)["expires"].get<int64_t>() <= Now()) return std::nullopt;
  return (*record)["user"].get<std::string>();
}

// Lets other route files guard a handler with one call that also writes the 401 answer.
bool RequireBearer(FakePortal& portal, const httplib::Request& req, httplib::Response& res) {
  if (BearerUser(portal, req)) return true;
  SendProblem(res, 401, "Unauthorized");
  return false;
}

}  // namespace fake::auth
