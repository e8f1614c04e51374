/*
 * End-to-end tests of the `zorv products` commands, each running the real binary in the sandbox
 * against the fake portal seeded with lookup routes. Runs go through the inherited Zorv helper or
 * through In, which also sets the working folder and PWD. Each test then checks the exit code,
 * stdout and stderr in text and JSON form, the requests the portal logged, and the raw
 * config.json. Selection comes from ZORV_PRODUCT, from "product.path:<folder>" keys, or from the
 * "product" key. The exit codes seen are 1 for nothing selected or a failed call, 2 for usage and
 * settings errors, and 3 when not signed in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>

#include "e2e/portal_fixture.h"
#include "fake_portal/lookup_routes.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

using fake::lookup::kDesktopId;
// Held as std::string so expected output can be built with + from string literals.
const std::string kServer = fake::lookup::kServer;
const std::string kOrbit = fake::lookup::kOrbit;
// The exact line printed when no product is selected; tests compare it to the whole output of
// current or to the tail of list.
const std::string kHint = "No product selected. Run 'zorv products use <name>'.\n";

// Adds runs in a chosen folder and direct access to config.json on top of the portal fixture,
// whose TearDown still reports portal failures.
class ProductsE2e : public e2e::PortalTest {
 protected:
  // Runs before every test body, so the lookup routes exist before any Login or list call.
  void SetUp() override { fake::lookup::SeedLookups(portal); }

  // zorv in `folder`, which is also its PWD (the folder as the user reached it).
  RunResult In(const std::string& folder, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    // The base environment comes first, then PWD, then the caller's entries, so a caller entry
    // with the same name overrides either.
    e2e::RunOptions options;
    options.args = std::move(args);
    options.env = Env();
    // PWD carries the folder string exactly as given, so a path through a symlink is seen by zorv
    // as the link path rather than the resolved one.
    options.env["PWD"] = folder;
    for (auto& [k, v] : env) options.env[k] = v;
    options.cwd = folder;
    return sandbox.Run(std::move(options));
  }
  std::string ConfigFile() const { return sandbox.ConfigDir() + "/config.json"; }
  // "(none)" stands for an absent file, letting tests assert that a command wrote nothing at all.
  std::string Config() const { return e2e::Exists(ConfigFile()) ? e2e::ReadFile(ConfigFile()) : "(none)"; }
  void WriteConfig(const std::string& text) {
    // The settings folder may not exist yet when the test has not signed in, so it is created
    // first.
    std::filesystem::create_directories(sandbox.ConfigDir());
    e2e::WriteFile(ConfigFile(), text);
  }
  // A parse error throws, which fails the running test rather than comparing garbage.
  static Json Parse(const std::string& text) { return Json::parse(text); }
};

// Without a session, `current` still answers locally: exit 1, the hint on stdout, nothing on
// stderr, and in JSON every field null with an empty paths array.
TEST_F(ProductsE2e, CurrentWithNothingChosenEndsWithOneAndAsksNothing) {
  RunResult text = Zorv({"products", "current"});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.out, kHint);
  EXPECT_EQ(text.err, "");

  RunResult json = Zorv({"products", "current", "--json"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.out,
            "{\n  \"selected\": false,\n  \"id\": null,\n  \"name\": null,\n  \"source\": null,\n  \"path\": null,\n"
            "  \"paths\": []\n}\n");
  EXPECT_EQ(json.err, "");
  // No sign-in means zorv never asks the portal for names.
  EXPECT_TRUE(portal.Requests().empty()) << "not signed in: no list";
  EXPECT_EQ(Config(), "(none)");
}

// `args` is a copy per iteration, so appending --json changes only that run's arguments.
TEST_F(ProductsE2e, ListAndUseNeedASignedInSession) {
  for (auto args : std::vector<std::vector<std::string>>{{"products", "list"}, {"products", "use", "Orbit"}}) {
    RunResult text = Zorv(args);
    // Exit 3 is the not-signed-in code for both commands, and the JSON form puts the error object
    // on stderr.
    EXPECT_EQ(text.exit_code, 3);
    EXPECT_EQ(text.err, "Error: Not signed in. Run 'zorv auth login'.\n");
    args.push_back("--json");
    RunResult json = Zorv(args);
    EXPECT_EQ(json.exit_code, 3);
    EXPECT_EQ(Parse(json.err)["error"]["code"], "authRequired");
  }
  EXPECT_TRUE(portal.Requests().empty());
  EXPECT_EQ(Config(), "(none)");
}

TEST_F(ProductsE2e, ListUseAndCurrentInTextAndJson) {
  Login();
  RunResult list = Zorv({"products", "list"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  // The header fixes the column widths; each row below must pad to the same width.
  EXPECT_NE(list.out.find("│ Name            │ Id                                   │ Selected by │\n"), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("│ Orbit           │ " + kOrbit + " │             │\n"), std::string::npos);
  // Seeded entries named Draft and Empty id must not appear in the table.
  EXPECT_EQ(list.out.find("Draft"), std::string::npos) << "no product without an id";
  EXPECT_EQ(list.out.find("Empty id"), std::string::npos) << "nor the all-zero id";
  // Nothing is selected yet, so the list ends with the same hint as `current`.
  EXPECT_EQ(list.out.substr(list.out.size() - kHint.size()), kHint);

  // "calveen d" picks Calveen Desktop: matching ignores case and takes a unique prefix, while
  // "calveen" alone is ambiguous in the next test.
  RunResult use = Zorv({"products", "use", "calveen d"});
  ASSERT_EQ(use.exit_code, 0) << use.err;
  EXPECT_EQ(use.out, "Default product is now Calveen Desktop (" + kDesktopId + ").\n");
  // The default is stored by id, not by the name typed.
  EXPECT_EQ(Config(), "{\n  \"product\": \"" + kDesktopId + "\"\n}");

  RunResult listed = Zorv({"products", "list", "--json"});
  EXPECT_EQ(listed.exit_code, 0);
  // Compared as parsed JSON, so indentation does not matter; source is "default" because the
  // config key selected the product.
  EXPECT_EQ(Parse(listed.out),
            Json::parse(R"({"source": "default", "products": [
              {"id": ")" + kDesktopId + R"(", "name": "Calveen Desktop", "selected": true},
              {"id": ")" + kServer + R"(", "name": "Calveen Server", "selected": false},
              {"id": ")" + kOrbit + R"(", "name": "Orbit", "selected": false}]})"));
  RunResult marked = Zorv({"products", "list"});
  EXPECT_NE(marked.out.find("│ Calveen Desktop │ " + kDesktopId + " │ default     │\n"), std::string::npos);
  EXPECT_EQ(marked.out.find("No product selected"), std::string::npos);

  RunResult current = Zorv({"products", "current"});
  EXPECT_EQ(current.exit_code, 0);
  EXPECT_EQ(current.out, "Product: Calveen Desktop (default)\n");
  // The value " orbit " is trimmed and matched without case; the reported name is the trimmed
  // value "orbit", not the portal's "Orbit".
  RunResult from_env = Zorv({"products", "current", "--json"}, {{"ZORV_PRODUCT", " orbit "}});
  EXPECT_EQ(from_env.exit_code, 0);
  EXPECT_EQ(Parse(from_env.out), Json::parse(R"({"selected": true, "id": ")" + kOrbit +
                                             R"(", "name": "orbit", "source": "environment", "path": null,
                                             "paths": []})"));
  EXPECT_EQ(Zorv({"products", "current"}, {{"ZORV_PRODUCT", "Orbit"}}).out,
            "Product: Orbit (environment ZORV_PRODUCT)\n");

  // Selecting by id also works, and the JSON reply names the scope it wrote and a null path for
  // the default.
  RunResult by_id = Zorv({"products", "use", kServer, "--json"});
  EXPECT_EQ(by_id.exit_code, 0) << by_id.err;
  EXPECT_EQ(by_id.out, "{\n  \"id\": \"" + kServer +
                           "\",\n  \"name\": \"Calveen Server\",\n  \"scope\": \"default\",\n  \"path\": null\n}\n");
}

// Every failed name exits 2, prints help after the error, and leaves config.json byte-for-byte as
// it was.
TEST_F(ProductsE2e, NamesThatMatchNothingOrTooMuchChangeNothing) {
  Login();
  WriteConfig("{\n  \"product\": \"" + kOrbit + "\"\n}");
  const std::string before = Config();
  struct Case {
    std::string name;
    std::string error;
    // Expected portal requests per text run: names need the list once, while a blank name is
    // refused before any request.
    size_t requests;
  } cases[] = {
      {"calveen", "The product 'calveen' is ambiguous: Calveen Desktop, Calveen Server.", 1},
      {"Empty", "Unknown product 'Empty'. Products: Calveen Desktop, Calveen Server, Orbit.", 1},
      {"desktop", "Unknown product 'desktop'. Products: Calveen Desktop, Calveen Server, Orbit.", 1},
      {"00000000-0000-0000-0000-000000000000",
       "No product with the GUID '00000000-0000-0000-0000-000000000000'. Run 'zorv products list'.", 1},
      {"   ", "A product name cannot be blank.", 0},
  };
  for (const auto& c : cases) {
    // Cleared per case so the count covers only this case's text run.
    portal.ClearLog();
    RunResult text = Zorv({"products", "use", c.name});
    EXPECT_EQ(text.exit_code, 2) << c.name;
    EXPECT_EQ(text.err.substr(0, text.err.find('\n')), "Error: " + c.error);
    EXPECT_NE(text.err.find("Usage:\n  zorv products use <name> [options]"), std::string::npos) << "help follows";
    EXPECT_EQ(portal.Requests().size(), c.requests) << c.name;
    // Adding --path . does not change the outcome: the name is rejected before any folder mapping
    // is written.
    RunResult json = Zorv({"products", "use", c.name, "--json", "--path", "."});
    EXPECT_EQ(json.exit_code, 2);
    EXPECT_EQ(Parse(json.err)["error"]["message"], c.error);
    EXPECT_EQ(Config(), before) << c.name;
  }
}

// A mapping made through a symlink is keyed by the link path and found again only through that
// path.
TEST_F(ProductsE2e, AFolderMappingFollowsTheFolderAsReachedThroughALink) {
  namespace fs = std::filesystem;
  const std::string real = sandbox.Home() + "/real", link = sandbox.Home() + "/link";
  fs::create_directories(real + "/sub");
  fs::create_directory_symlink(real, link);
  Login();

  // "orb" is a unique prefix of Orbit.
  RunResult use = In(link, {"products", "use", "orb", "--path", "."});
  ASSERT_EQ(use.exit_code, 0) << use.err;
  EXPECT_EQ(use.out, "Product of " + link + " and below is now Orbit (" + kOrbit + ").\n");
  EXPECT_EQ(Config(), "{\n  \"product.path:" + link + "\": \"" + kOrbit + "\"\n}");

  // The subfolder has no mapping of its own, so it inherits the one of the nearest mapped parent.
  RunResult current = In(link + "/sub", {"products", "current"});
  EXPECT_EQ(current.exit_code, 0) << current.err;
  EXPECT_EQ(current.out, "Product: Orbit (folder " + link + ")\nFolders with their own product:\n  " + link +
                             " -> Orbit\n");
  RunResult json = In(link + "/sub", {"products", "current", "--json"});
  EXPECT_EQ(Parse(json.out), Json::parse(R"({"selected": true, "id": ")" + kOrbit + R"(", "name": "Orbit",
      "source": "path", "path": ")" + link + R"(", "paths": [{"path": ")" + link + R"(", "productId": ")" + kOrbit +
                                         R"(", "productName": "Orbit"}]})"));
  // The same folder reached by its real path does not match the link key, so nothing is selected.
  EXPECT_EQ(In(real + "/sub", {"products", "current"}).exit_code, 1) << "the physical folder has no mapping";

  // "sub/.." resolves against the link path, giving the link folder itself, so the mapping is
  // removed.
  RunResult unset = In(link, {"products", "unset", "--path", "sub/.."});
  EXPECT_EQ(unset.exit_code, 0);
  EXPECT_EQ(unset.out, "Removed the product of " + link + ".\n");
  // Unsetting again is not an error: exit 0 with removed false.
  RunResult again = In(link, {"products", "unset", "--path", ".", "--json"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, "{\n  \"scope\": \"path\",\n  \"path\": \"" + link + "\",\n  \"removed\": false\n}\n");
  EXPECT_EQ(In(link, {"products", "unset", "--path", "."}).out,
            "Nothing to remove: no product for " + link + " is set.\n");
}

// A folder name can hold any byte but "/" and NUL: a line break or a tab in it keeps the line it is shown on.
TEST_F(ProductsE2e, AFolderNameWithALineBreakOrATabStaysOnItsLine) {
  Login();
  // Each name holds one control character that a path may contain.
  for (const std::string name : {"line\nbreak", "tab\tbed", "carriage\rreturn"}) {
    const std::string folder = sandbox.Home() + "/" + name;
    std::filesystem::create_directory(folder);
    std::string shown = sandbox.Home() + "/" + name;
    // Expected display: each control character becomes '#' here, then scrubbed turns '#' into
    // U+FFFD, which replace_if cannot insert directly because it is several bytes in UTF-8.
    std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }, '#');
    const auto scrubbed = [](std::string text) {
      for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, "\uFFFD");
      return text;
    };

    RunResult use = In(folder, {"products", "use", "Orbit", "--path", "."});
    EXPECT_EQ(use.exit_code, 0) << use.err;
    EXPECT_EQ(use.out, scrubbed("Product of " + shown + " and below is now Orbit (" + kOrbit + ").\n"));
    RunResult current = In(folder, {"products", "current"});
    EXPECT_EQ(current.exit_code, 0) << current.err;
    EXPECT_EQ(current.out, scrubbed("Product: Orbit (folder " + shown + ")\nFolders with their own product:\n  " +
                                    shown + " -> Orbit\n"));
    RunResult json = In(folder, {"products", "current", "--json"});
    // Only the text output replaces the characters; the JSON path equals the raw folder name.
    EXPECT_EQ(Parse(json.out)["path"], folder) << "JSON keeps the name as it is";
    // Unset by absolute path from the sandbox's default folder, so the escaping also covers a path
    // given as an argument.
    RunResult unset = Zorv({"products", "unset", "--path", folder});
    EXPECT_EQ(unset.exit_code, 0) << unset.err;
    EXPECT_EQ(unset.out, scrubbed("Removed the product of " + shown + ".\n"));
  }
}

// config.json holds text: a folder whose name is not UTF-8 would be stored under another name.
TEST_F(ProductsE2e, AFolderWhoseNameIsNotUtf8IsRefusedAndNothingIsStored) {
  Login();
  WriteConfig("{\n  \"host\": \"" + portal.BaseUrl() + "\"\n}");
  const std::string before = Config();
  // The two names differ only in their last byte and neither is valid UTF-8, so both display as
  // the same text.
  const std::string latin1 = sandbox.Home() + "/caf\xe9", other = sandbox.Home() + "/caf\xe8";
  std::filesystem::create_directory(latin1);
  std::filesystem::create_directory(other);
  // The shown name replaces the invalid byte with U+FFFD, and the check takes only the first line
  // of stderr.
  const std::string message = "Error: The folder '" + sandbox.Home() +
                              "/caf\uFFFD' has a name that is not valid UTF-8: config.json cannot keep a product "
                              "for it.\n";
  struct Case {
    std::string cwd;
    std::vector<std::string> args;
  } cases[] = {
      {sandbox.Home(), {"products", "use", "Orbit", "--path", latin1}},
      {latin1, {"products", "use", "Orbit", "--path", "."}},
      {other, {"products", "use", "Calveen Server", "--path", "."}},
      {sandbox.Home(), {"products", "use", "Orbit", "--path", "caf\xe9/"}},
      {latin1, {"products", "unset", "--path", "."}},
  };
  for (const auto& c : cases) {
    RunResult text = In(c.cwd, c.args);
    EXPECT_EQ(text.exit_code, 2) << c.args[1] << " in " << c.cwd;
    EXPECT_EQ(text.err.substr(0, text.err.find('\n') + 1), message) << c.cwd;
    std::vector<std::string> json_args = c.args;
    json_args.push_back("--json");
    RunResult json = In(c.cwd, json_args);
    EXPECT_EQ(json.exit_code, 2);
    EXPECT_EQ(Parse(json.err)["error"]["code"], "usage") << json.err;
    EXPECT_EQ(Config(), before) << c.cwd;
  }
  // The folder check runs before names are looked up, so the portal never receives a list request.
  EXPECT_EQ(portal.Count("POST", "/api/products/list"), 0u) << "refused before the portal is asked";
  // In the refused folder, `current` simply finds no mapping and gives the usual hint with exit 1.
  RunResult current = In(latin1, {"products", "current"});
  EXPECT_EQ(current.exit_code, 1);
  EXPECT_EQ(current.out, kHint);
}

// A working folder removed while zorv starts in it: no folder can be looked up, so the next source counts.
TEST_F(ProductsE2e, AWorkingFolderThatWasRemovedIsSkippedAndTheDefaultCounts) {
  Login();
  // A default plus a mapping for Home, which is a parent of every folder the lambda creates.
  WriteConfig("{\n  \"product\": \"" + kServer + "\",\n  \"product.path:" + sandbox.Home() + "\": \"" + kOrbit +
              "\"\n}");
  const std::string before = Config();
  int round = 0;
  // Each call gets its own folder via `round`; the shell enters it, removes it, drops it from the
  // arguments with shift, and execs zorv ($0) with the remaining arguments.
  const auto in_removed_folder = [&](std::vector<std::string> args) {
    const std::string folder = sandbox.Home() + "/gone" + std::to_string(round++);
    std::filesystem::create_directory(folder);
    e2e::RunOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", "cd \"$1\" && rmdir \"$1\" && shift && exec \"$0\" \"$@\"", ZORV_BINARY, folder};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env = Env();
    RunResult r = sandbox.Run(options);
    EXPECT_FALSE(e2e::Exists(folder)) << "the folder was removed";
    return r;
  };

  RunResult current = in_removed_folder({"products", "current"});
  EXPECT_EQ(current.exit_code, 0) << current.err;
  // With the working folder gone, the Home mapping is not applied and the default is used, though
  // the mapping is still listed.
  EXPECT_EQ(current.out, "Product: Calveen Server (default)\nFolders with their own product:\n  " + sandbox.Home() +
                             " -> Orbit\n");
  EXPECT_EQ(current.err, "");

  portal.ClearLog();
  RunResult list = in_removed_folder({"tasks", "list", "--json"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  // Other commands use the same fallback: the task query carries the default product's id.
  ASSERT_EQ(portal.Count("POST", "/api/tasks/query"), 1u) << list.err;
  for (const auto& request : portal.Requests()) {
    if (request.path == "/api/tasks/query") {
      EXPECT_EQ(Json::parse(request.body)["productId"], kServer);
    }
  }

  // A relative --path cannot be resolved without a working folder, so use fails with exit 1.
  RunResult relative = in_removed_folder({"products", "use", "Orbit", "--path", "."});
  EXPECT_EQ(relative.exit_code, 1);
  EXPECT_EQ(relative.err, "Error: The current folder no longer exists, so '.' cannot be found from it. Give --path "
                          "as a full path.\n");
  RunResult unset = in_removed_folder({"products", "unset", "--path", "sub"});
  EXPECT_EQ(unset.exit_code, 1);
  // Neither failed command wrote to config.json.
  EXPECT_EQ(Config(), before);

  // An absolute path needs no working folder; the target folder x itself does not exist.
  RunResult absolute = in_removed_folder({"products", "use", "Orbit", "--path", sandbox.Home() + "/x"});
  EXPECT_EQ(absolute.exit_code, 0) << absolute.err;
  EXPECT_EQ(Parse(Config()).value("product.path:" + sandbox.Home() + "/x", ""), kOrbit);
}

// Unset works from config.json alone: no session and no portal request, and other keys such as
// host stay.
TEST_F(ProductsE2e, UnsetTwiceNeedsNoSignIn) {
  WriteConfig("{\n  \"host\": \"https://zorv.example.com\",\n  \"product\": \"" + kOrbit + "\"\n}");
  RunResult first = Zorv({"products", "unset"});
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, "Removed the default product.\n");
  EXPECT_EQ(Config(), "{\n  \"host\": \"https://zorv.example.com\"\n}");
  RunResult second = Zorv({"products", "unset"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.out, "Nothing to remove: no default product is set.\n");
  RunResult json = Zorv({"products", "unset", "--json"});
  // The JSON form of a no-op unset reports removed false with exit 0.
  EXPECT_EQ(json.out, "{\n  \"scope\": \"default\",\n  \"path\": null,\n  \"removed\": false\n}\n");
  EXPECT_TRUE(portal.Requests().empty());
}

// Each process changes config.json as it is when it saves, under the settings lock: none drops
// the choice another one saved meanwhile.
TEST_F(ProductsE2e, TwentyProcessesAtOnceLeaveTwentyChoices) {
  Login();
  WriteConfig("{\n  \"host\": \"" + portal.BaseUrl() + "\"\n}");
  constexpr int kProcesses = 20;
  std::vector<std::string> folders;
  for (int i = 0; i < kProcesses; ++i) {
    folders.push_back(sandbox.Home() + "/work" + std::to_string(i));
    std::filesystem::create_directory(folders.back());
  }
  std::vector<RunResult> results(kProcesses);
  std::vector<std::thread> threads;
  for (int i = 0; i < kProcesses; ++i)
    threads.emplace_back([&, i] { results[i] = Zorv({"products", "use", "Orbit", "--path", folders[i]}); });
  for (auto& thread : threads) thread.join();

  for (const auto& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;
  Json config = Parse(Config());
  EXPECT_EQ(config["host"], portal.BaseUrl()) << "the setting no process changed stays";
  for (const auto& folder : folders) EXPECT_EQ(config.value("product.path:" + folder, ""), kOrbit) << folder;
  // Twenty folder keys plus host: no other key was added.
  EXPECT_EQ(config.size(), static_cast<size_t>(kProcesses) + 1);
}

// A name stored where an id is expected makes commands that read the default fail with exit 2,
// without help.
TEST_F(ProductsE2e, AStoredDefaultOfTheWrongFormFailsUntilItIsRemovedOrReplaced) {
  Login();
  WriteConfig("{\n  \"product\": \"Orbit\"\n}");
  const std::string invalid =
      "Error: The setting 'product' in config.json is invalid: Expected a product GUID. Use 'zorv products use "
      "<name>' to choose a product by name.\n";
  for (auto args : std::vector<std::vector<std::string>>{{"products", "current"}, {"products", "list"}}) {
    RunResult r = Zorv(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, invalid) << "a settings error comes without help";
  }
  // An environment selection does not need the broken default, so `current` succeeds.
  EXPECT_EQ(Zorv({"products", "current"}, {{"ZORV_PRODUCT", "Orbit"}}).exit_code, 0) << "another source selects";

  RunResult use = Zorv({"products", "use", "Orbit"});
  EXPECT_EQ(use.exit_code, 0) << use.err;
  // `use` overwrites the bad value with the resolved id.
  EXPECT_EQ(Config(), "{\n  \"product\": \"" + kOrbit + "\"\n}") << "choosing a product repairs the default";
  WriteConfig("{\n  \"product\": \"Orbit\"\n}");
  // Unset removes the key even though its value is invalid.
  EXPECT_EQ(Zorv({"products", "unset"}).out, "Removed the default product.\n");
}

// A default id missing from the portal's list is still reported, but no row is marked selected.
TEST_F(ProductsE2e, ADefaultTheListDoesNotHoldIsShownButNotMarked) {
  const std::string unknown = "0a0b0c0d-0000-4000-8000-00000000abcd";
  WriteConfig("{\n  \"product\": \"" + unknown + "\"\n}");
  RunResult signed_out = Zorv({"products", "current"});
  EXPECT_EQ(signed_out.exit_code, 0);
  // Signed out, `current` shows the stored id in place of a name and sends no request.
  EXPECT_EQ(signed_out.out, "Product: " + unknown + " (default)\n");
  EXPECT_TRUE(portal.Requests().empty());

  Login();
  RunResult list = Zorv({"products", "list", "--json"});
  EXPECT_EQ(list.exit_code, 0);
  Json listed = Parse(list.out);
  // No listed product matches the default, so source is null and the hint ends the text table.
  EXPECT_TRUE(listed["source"].is_null());
  for (const auto& product : listed["products"]) EXPECT_FALSE(product["selected"].get<bool>());
  RunResult text = Zorv({"products", "list"});
  EXPECT_EQ(text.out.substr(text.out.size() - kHint.size()), kHint);

  // A failing portal only hides the names from `current`.
  portal.Enqueue("POST", "/api/products/list", {500, R"({"title":"Down"})", "application/problem+json"});
  // Even with the list failing, `current` exits 0 and only leaves name null.
  RunResult current = Zorv({"products", "current", "--json"});
  EXPECT_EQ(current.exit_code, 0);
  EXPECT_TRUE(Parse(current.out)["name"].is_null());
  // Queued again for the `use` call, which needs the list and fails with exit 1 without touching
  // the config.
  portal.Enqueue("POST", "/api/products/list", {500, R"({"title":"Down"})", "application/problem+json"});
  RunResult failed = Zorv({"products", "use", "Orbit"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err, "Error: ZORV API 500: Could not load the products.\n");
  EXPECT_EQ(Config(), "{\n  \"product\": \"" + unknown + "\"\n}");
}

// `zorv products` with no subcommand prints its commands and exits 0.
TEST_F(ProductsE2e, TheGroupAloneShowsItsCommands) {
  RunResult help = Zorv({"products"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Commands:\n  current     Show the product the next call uses and where that comes from.\n"
                          "  list        List the products you can see.\n"
                          "  unset       Remove the default product, or the product of a folder.\n"
                          "  use <name>  Choose the default product, or the product of a folder.\n"),
            std::string::npos)
      << help.out;
}

// Two settings folders whose config.json link to one file take the one lock beside that file:
// changes made from both at once keep each other.
TEST_F(ProductsE2e, FoldersLinkedToOneSettingsFileKeepEveryChange) {
  namespace fs = std::filesystem;
  Login();
  const std::string other = sandbox.Home() + "/other";
  const std::string shared = sandbox.Home() + "/dotfiles/zorv.json";
  fs::create_directories(other);
  // The second settings folder gets owner-only permissions.
  fs::permissions(other, fs::perms::owner_all);
  // Copying the token files signs the second folder in as well.
  for (const char* name : {"token.dat", "token.key"})
    fs::copy_file(sandbox.ConfigDir() + "/" + name, other + "/" + name);
  e2e::WriteFile(shared, "{}");
  // Both config.json entries are links to one shared file.
  for (const std::string& folder : {sandbox.ConfigDir(), other}) fs::create_symlink(shared, folder + "/config.json");

  constexpr int kRuns = 20;
  std::vector<std::future<RunResult>> runs;
  for (int i = 0; i < kRuns; ++i) {
    const std::string folder = sandbox.Home() + "/work/" + std::to_string(i);
    fs::create_directories(folder);
    std::map<std::string, std::string> env;
    // Odd runs use the second settings folder, even runs the sandbox's own.
    if (i % 2 == 1) env["ZORV_CLI_CONFIG_DIR"] = other;
    // The lambda captures folder and env by value because both go out of scope before the run
    // finishes.
    runs.push_back(std::async(std::launch::async,
                              [this, folder, env] { return Zorv({"products", "use", "Orbit", "--path", folder}, env); }));
  }
  for (auto& run : runs) {
    RunResult r = run.get();
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  // Read through the shared file itself: every run's key must be in it.
  const Json doc = Parse(e2e::ReadFile(shared));
  for (int i = 0; i < kRuns; ++i) {
    const std::string key = "product.path:" + sandbox.Home() + "/work/" + std::to_string(i);
    EXPECT_TRUE(doc.contains(key) && doc[key] == kOrbit) << key << " was lost";
  }
  // Saving kept both config.json entries as links instead of replacing either with a regular file.
  EXPECT_TRUE(fs::is_symlink(sandbox.ConfigDir() + "/config.json"));
  EXPECT_TRUE(fs::is_symlink(other + "/config.json"));
}

}  // namespace
