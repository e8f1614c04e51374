/*
 * Drives the auth login, status and logout commands end to end through CliRunner::Run, with a fake
 * sign-in API, a manual clock and a scratch configuration folder, and checks exit codes, standard
 * output and error text. The AuthCommands fixture builds a fresh CliContext for each Invoke call
 * but keeps its clock, folder, fakes and recorded hosts across calls, so one test can sign in,
 * advance time and then ask for status against the same token.dat. Sessions written by
 * StoreSession and those the commands write use the same token.key, so each side reads the
 * other's. Input comes from a PromptingInput put in `input`, or else from scripted standard input
 * holding `stdin_text`.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/auth/status_command.h"
#include "api/errors.h"
#include "cli/runner.h"
#include "unit/auth/auth_test_support.h"
#include "unit/test_context.h"
#include "util/json.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;


// A terminal: answers prompts from a list and records them.
class PromptingInput : public ICliInput {
 public:
  // Reporting input as not redirected lets the command treat it as a terminal, so it prompts for a
  // missing user name, password or code instead of failing.
  bool IsInputRedirected() const override { return false; }
  std::string ReadAllStandardInput() override { return {}; }
  // Records the prompt, then hands out the next listed answer; once the list is used up the line
  // reads as absent.
  std::optional<std::string> ReadLine(std::string_view prompt) override {
    prompts.push_back(std::string(prompt));
    return Next();
  }
  // The "(hidden)" suffix lets a test tell a secret prompt from a plain one; an exhausted list
  // yields an empty secret, not an absent one.
  std::string ReadSecret(std::string_view prompt) override {
    prompts.push_back(std::string(prompt) + "(hidden)");
    return Next().value_or("");
  }
  std::vector<std::string> answers;
  std::vector<std::string> prompts;

 private:
  // Answers are handed out in the order they were listed, each once.
  std::optional<std::string> Next() {
    if (answers.empty()) return std::nullopt;
    std::string answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class AuthCommands : public ::testing::Test {
 protected:
  // The env parameter defaults to empty, not to the fixture's `env` member, so a call without one
  // has neither ZORV_HOST nor ZORV_USERNAME.
  Outcome Invoke(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    CliContext context = testing::TestContext(std::move(env));
    context.ConfigDirectory = dir.Path();
    context.Time = clock.AsClock();
    // Each call makes a protector over the same token.key and kBinding that Store() uses, so what
    // the command saves, the test can read back.
    context.SecretProtectorFactory = [this] {
      return std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding);
    };
    // Records every host an API is asked for; a host registered in `apis` gets its own fake, any
    // other gets the shared `api`.
    context.AuthApiFactory = [this](const std::string& host) -> std::shared_ptr<IZorvAuthApi> {
      hosts.push_back(host);
      return apis.contains(host) ? apis[host] : api;
    };
    // A PromptingInput in `input` takes precedence; otherwise standard input holds `stdin_text`,
    // which stays empty unless the test set it.
    if (input) {
      context.Input = input;
    } else {
      auto scripted = std::make_shared<testing::ScriptedInput>();
      scripted->stdin_text = stdin_text;
      context.Input = scripted;
    }
    std::ostringstream out, err;
    int code = CliRunner::Run(args, context, Invocation{&out, &err});
    return {code, out.str(), err.str()};
  }

  // Access expires access_in after the clock's current time and refresh 24 hours after; from noon
  // the default gives 13:00, the accessTokenExpiresAt in the JSON below.
  LoginResult Tokens(std::chrono::seconds access_in = 1h) const {
    return {"access", clock.Now() + access_in, "refresh", clock.Now() + 24h, "ada", "Ada Lovelace", std::nullopt};
  }
  void AnswerWithSession() {
    api->on_login = [this](auto&&...) { return LoginAttempt{Tokens(), false, std::nullopt}; };
  }
  // Only the code "123456" is accepted; any other throws a 401 ZorvApiException, which the
  // commands end with exit code 3.
  void AnswerWithChallenge() {
    api->on_login = [](auto&&...) { return LoginAttempt{std::nullopt, true, "challenge-1"}; };
    api->on_two_factor = [this](const std::string&, const std::string& code, const CancellationToken&) {
      if (code != "123456") throw ZorvApiException("The authentication code is invalid.", 401);
      return Tokens();
    };
  }
  // Reloads from disk on every call, so the store shows what the last Invoke left in token.dat.
  std::shared_ptr<FileSessionStore> Store() {
    auto store = std::make_shared<FileSessionStore>(
        dir / "token.dat", std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding), clock.AsClock());
    store->Reload();
    return store;
  }
  // Puts a session in place without a login, so no API call is recorded.
  void StoreSession(std::string host = kHost) {
    LoginResult tokens = Tokens();
    tokens.Host = std::move(host);
    Store()->Save(tokens);
  }

  // Time moves only when a test calls Advance.
  ManualClock clock{At("2026-06-01T12:00:00Z")};
  ScratchDir dir;
  std::shared_ptr<FakeAuthApi> api = std::make_shared<FakeAuthApi>(kHost);
  std::map<std::string, std::shared_ptr<FakeAuthApi>> apis;
  std::vector<std::string> hosts;
  std::shared_ptr<ICliInput> input;
  std::string stdin_text;
  std::map<std::string, std::string> env = {{"ZORV_HOST", kHost}, {"ZORV_USERNAME", "ada"}};
};

TEST_F(AuthCommands, LoginWritesTheSentenceOrTheStatusDocument) {
  AnswerWithSession();
  stdin_text = "pass word";
  Outcome text = Invoke({"auth", "login", "--password-stdin"}, env);
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out, "Signed in to https://zorv.example.com as Ada Lovelace (ada).\n");
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(api->Calls(), std::vector<std::string>{"login ada pass word"});
  EXPECT_EQ(hosts, std::vector<std::string>{kHost});

  Outcome json = Invoke({"auth", "login", "--password-stdin", "--json"}, env);
  EXPECT_EQ(json.code, 0);
  EXPECT_EQ(json.out,
            "{\n"
            "  \"host\": \"https://zorv.example.com\",\n"
            "  \"signedIn\": true,\n"
            "  \"username\": \"ada\",\n"
            "  \"displayName\": \"Ada Lovelace\",\n"
            "  \"accessTokenExpiresAt\": \"2026-06-01T13:00:00\\u002B00:00\"\n"
            "}\n");
}

// Every case is a usage error that ends with exit code 2 before any request; the help text follows
// the message.
TEST_F(AuthCommands, LoginSettlesUserAndPasswordBeforeAnyRequest) {
  AnswerWithSession();
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    int code;
    std::string first_line;
  } cases[] = {
      {"no user name", {{"ZORV_HOST", kHost}, {"ZORV_PASSWORD", "pw"}}, {"auth", "login"}, 2,
       "Error: No user name given. Use --username or set ZORV_USERNAME."},
      {"blank --username falls back to the variable", {{"ZORV_HOST", kHost}, {"ZORV_USERNAME", "ada"}},
       {"auth", "login", "-u", "   "}, 2,
       "Error: No password given. Use --password-stdin, set ZORV_PASSWORD, or run in a terminal."},
      {"empty ZORV_PASSWORD is not set", {{"ZORV_HOST", kHost}, {"ZORV_PASSWORD", ""}},
       {"auth", "login", "-u", "ada"}, 2,
       "Error: No password given. Use --password-stdin, set ZORV_PASSWORD, or run in a terminal."},
      {"empty standard input", {{"ZORV_HOST", kHost}}, {"auth", "login", "-u", "ada", "--password-stdin"}, 2,
       "Error: No password given. Use --password-stdin, set ZORV_PASSWORD, or run in a terminal."},
      {"invalid --host", {}, {"auth", "login", "--host", "ftp://x"}, 2, "Error: 'ftp://x' is not a valid http(s) URL."},
  };
  for (const auto& c : cases) {
    Outcome r = Invoke(c.args, c.env);
    EXPECT_EQ(r.code, c.code) << c.name;
    // Compares only the first line of the error; with no newline, find gives npos and the whole
    // text is compared.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line) << c.name;
    EXPECT_NE(r.err.find("\n\nDescription:"), std::string::npos) << c.name << ": usage errors show the help";
  }
  // No case reached the API or created token.dat.
  EXPECT_TRUE(api->Calls().empty());
  EXPECT_FALSE(Exists(dir / "token.dat"));
}

TEST_F(AuthCommands, PasswordFromTheEnvironmentIsSentAsItIs) {
  AnswerWithSession();
  Outcome r = Invoke({"auth", "login", "--username", "  ada  "}, {{"ZORV_HOST", kHost}, {"ZORV_PASSWORD", " pw "}});
  EXPECT_EQ(r.code, 0) << r.err;
  // The user name was trimmed; the password keeps its spaces, hence two spaces after "ada".
  EXPECT_EQ(api->Calls(), std::vector<std::string>{"login ada  pw "});
}

TEST_F(AuthCommands, PromptsOnlyAtATerminalAndReadsSecretsWithoutEcho) {
  AnswerWithChallenge();
  auto terminal = std::make_shared<PromptingInput>();
  terminal->answers = {"  ada ", " pw ", " 123456 "};
  input = terminal;
  Outcome r = Invoke({"auth", "login"}, {{"ZORV_HOST", kHost}});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(terminal->prompts,
            (std::vector<std::string>{"Username: ", "Password: (hidden)", "Authentication code: (hidden)"}));
  // The code was trimmed before sending, while the password kept its spaces.
  EXPECT_EQ(api->Calls(), (std::vector<std::string>{"login ada  pw ", "two-factor challenge-1 123456"}));
}

TEST_F(AuthCommands, SecondFactorPathsAndTheirExitCodes) {
  AnswerWithChallenge();
  stdin_text = "pw";
  Outcome with_code = Invoke({"auth", "login", "--password-stdin", "--code", "123456"}, env);
  EXPECT_EQ(with_code.code, 0) << with_code.err;
  EXPECT_EQ(api->Calls(), (std::vector<std::string>{"login ada pw", "two-factor challenge-1 123456"}));

  // Clears the session of the first login, so the check on token.dat below is about the failed
  // second factor alone.
  Store()->Clear();
  Outcome without = Invoke({"auth", "login", "--password-stdin", "--json"}, env);
  // 4 means a second factor is needed; with --json the error goes to standard error as a JSON
  // document.
  EXPECT_EQ(without.code, 4);
  EXPECT_EQ(without.out, "");
  EXPECT_EQ(Json::parse(without.err)["error"]["message"],
            "This user needs a two-factor code. Run the command again with --code <code>.");
  EXPECT_EQ(Json::parse(without.err)["error"]["code"], "twoFactorRequired");

  Outcome wrong = Invoke({"auth", "login", "--password-stdin", "--code", "000000"}, env);
  EXPECT_EQ(wrong.code, 3);
  EXPECT_EQ(wrong.err, "Error: The authentication code is invalid.\n");
  EXPECT_FALSE(Exists(dir / "token.dat")) << "nothing stored after a failed second factor";
}

TEST_F(AuthCommands, HostGivenAtLoginIsStoredOnlyAfterSuccess) {
  // Replaces the shared fake, which the factory returns for any host not in `apis`.
  api = std::make_shared<FakeAuthApi>("https://portal.example.org");
  api->on_login = [](auto&&...) -> LoginAttempt { throw ZorvApiException("Invalid user name or password.", 401); };
  stdin_text = "pw";
  // "Portal.Example.org/" is lower-cased, given https and stripped of its slash, as the success
  // below shows.
  Outcome failed = Invoke({"auth", "login", "--host", "Portal.Example.org/", "--password-stdin"}, {{"ZORV_USERNAME", "ada"}});
  EXPECT_EQ(failed.code, 3);
  EXPECT_EQ(failed.err, "Error: Invalid user name or password.\n");
  EXPECT_FALSE(Exists(dir / "config.json"));

  AnswerWithSession();
  Outcome ok = Invoke({"auth", "login", "--host", "Portal.Example.org/", "--password-stdin"}, {{"ZORV_USERNAME", "ada"}});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "Signed in to https://portal.example.org as Ada Lovelace (ada).\n");
  EXPECT_EQ(Slurp(dir / "config.json"), "{\n  \"host\": \"https://portal.example.org\"\n}");
  EXPECT_EQ(Store()->Current()->Host, "https://portal.example.org");
}

TEST_F(AuthCommands, StatusTellsTheStateAndEndsWith3WhenSignedOut) {
  Outcome none = Invoke({"auth", "status"}, env);
  EXPECT_EQ(none.code, 3);
  EXPECT_EQ(none.out, "Not signed in. Run 'zorv auth login'.\n");
  EXPECT_EQ(none.err, "");
  Outcome none_json = Invoke({"auth", "status", "--json"}, env);
  EXPECT_EQ(none_json.code, 3);
  EXPECT_EQ(none_json.out,
            "{\n  \"host\": \"https://zorv.example.com\",\n  \"signedIn\": false,\n  \"username\": null,\n"
            "  \"displayName\": null,\n  \"accessTokenExpiresAt\": null\n}\n");

  StoreSession();
  // At 14:00 the access token expired at 13:00 while the refresh token holds until noon next day:
  // still signed in, and the stored expiry is reported unchanged.
  clock.Advance(2h);  // the access token expired, the refresh token is valid
  Outcome signed_in = Invoke({"auth", "status", "--json"}, env);
  EXPECT_EQ(signed_in.code, 0);
  EXPECT_EQ(Json::parse(signed_in.out)["signedIn"], true);
  EXPECT_EQ(Json::parse(signed_in.out)["accessTokenExpiresAt"], "2026-06-01T13:00:00+00:00");

  // A session bound to another host counts as none, and status makes no request either way.
  Outcome elsewhere = Invoke({"auth", "status"}, {{"ZORV_HOST", "https://other.example.com"}});
  EXPECT_EQ(elsewhere.code, 3) << "a session of another host counts as none";
  EXPECT_TRUE(api->Calls().empty());
}

// Display name with the user name in parentheses; either alone when they match or the other is
// missing; "an unknown user" when both are missing.
TEST_F(AuthCommands, StatusSentenceNamesTheUser) {
  AuthStatusOutput output{"https://h", true, "ada", "Ada Lovelace", std::nullopt};
  struct Case {
    std::optional<std::string> user, display;
    std::string expected;
  } cases[] = {{"ada", "Ada Lovelace", "Ada Lovelace (ada)"},
               {"ada", "ada", "ada"},
               {std::nullopt, "Ada Lovelace", "Ada Lovelace"},
               {"ada", std::nullopt, "ada"},
               {std::nullopt, std::nullopt, "an unknown user"}};
  for (const auto& c : cases) {
    output.Username = c.user;
    output.DisplayName = c.display;
    EXPECT_EQ(StatusCommand::Describe(output), c.expected);
  }
  // With colour on, "Signed in" is green and the host and user are bold, each reset after.
  EXPECT_EQ(StatusCommand::Sentence(output, Palette(true)),
            "\x1b[32mSigned in\x1b[0m to \x1b[1mhttps://h\x1b[0m as \x1b[1man unknown user\x1b[0m.");
}

TEST_F(AuthCommands, LogoutRevokesAtTheIssuingHostAndDeletesTheSession) {
  StoreSession();
  Outcome first = Invoke({"auth", "logout"}, env);
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out, "Signed out.\n");
  EXPECT_EQ(api->Calls(), std::vector<std::string>{"logout refresh"});
  EXPECT_FALSE(Exists(dir / "token.dat"));

  // Signing out again still ends 0; wasSignedIn tells that there was no session.
  Outcome second = Invoke({"auth", "logout", "--json"}, env);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out, "{\n  \"signedOut\": true,\n  \"wasSignedIn\": false\n}\n");

  // The setting now names another portal: the revocation still goes where the tokens came from.
  StoreSession();
  // The factory is asked for the stored session's host, not for ZORV_HOST, so the revocation lands
  // on this fake.
  auto issuer = std::make_shared<FakeAuthApi>(kHost);
  apis[kHost] = issuer;
  Outcome moved = Invoke({"auth", "logout"}, {{"ZORV_HOST", "https://other.example.com"}});
  EXPECT_EQ(moved.code, 0);
  EXPECT_EQ(hosts.back(), kHost);
  EXPECT_EQ(issuer->Calls(), std::vector<std::string>{"logout refresh"});

  StoreSession();
  hosts.clear();
  // With an invalid ZORV_HOST no API is built at all, yet the session is deleted and the command
  // ends 0.
  Outcome invalid = Invoke({"auth", "logout"}, {{"ZORV_HOST", "ftp://nope"}});
  EXPECT_EQ(invalid.code, 0);
  EXPECT_EQ(invalid.out, "Signed out.\n");
  EXPECT_TRUE(hosts.empty()) << "no sign-in API, no request";
  EXPECT_FALSE(Exists(dir / "token.dat"));
}

// A missing folder, a path below one, a file in place of the folder, and an empty folder: each
// ends 0 without a request, a created folder or a lock.
TEST_F(AuthCommands, LogoutWithNothingToSignOutEnds0AndTouchesNothing) {
  Spill(dir / "file", "not a folder");
  struct Case {
    std::string folder;
    bool json;
  } cases[] = {
      {dir / "missing", false},
      {dir / "missing/below", true},
      {dir / "file", false},
      {dir / "file/below", true},
      {dir.Path(), false},
  };
  for (const auto& c : cases) {
    // Built by hand rather than through Invoke because each case needs its own configuration
    // folder.
    CliContext context = testing::TestContext(env);
    context.ConfigDirectory = c.folder;
    context.AuthApiFactory = [this](const std::string& host) -> std::shared_ptr<IZorvAuthApi> {
      hosts.push_back(host);
      return api;
    };
    std::ostringstream out, err;
    std::vector<std::string> args = {"auth", "logout"};
    if (c.json) args.push_back("--json");
    EXPECT_EQ(CliRunner::Run(args, context, Invocation{&out, &err}), 0) << c.folder << ": " << err.str();
    EXPECT_EQ(out.str(), c.json ? "{\n  \"signedOut\": true,\n  \"wasSignedIn\": false\n}\n" : "Not signed in.\n")
        << c.folder;
    EXPECT_EQ(err.str(), "") << c.folder;
  }
  EXPECT_TRUE(hosts.empty()) << "no sign-in API, no request";
  EXPECT_FALSE(Exists(dir / "missing")) << "no folder created";
  EXPECT_FALSE(Exists(dir / "token.lock")) << "no lock taken";
  EXPECT_EQ(Slurp(dir / "file"), "not a folder");
}

// An unreadable session counts as signed out and is left in place; a later login overwrites it.
TEST_F(AuthCommands, DamagedSessionFileCountsAsSignedOutAndALoginReplacesIt) {
  Spill(dir / "token.dat", "not a protected session");
  EXPECT_EQ(Invoke({"auth", "status"}, env).code, 3);
  EXPECT_EQ(Slurp(dir / "token.dat"), "not a protected session") << "left as it is";
  AnswerWithSession();
  stdin_text = "pw";
  EXPECT_EQ(Invoke({"auth", "login", "--password-stdin"}, env).code, 0);
  EXPECT_EQ(Invoke({"auth", "status"}, env).code, 0);
}

}  // namespace
}  // namespace zorv
