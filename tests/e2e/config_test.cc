/*
 * Drives `zorv config` end to end, each test in a fresh e2e::Sandbox, and checks stdout, stderr,
 * exit codes and the exact bytes of config.json together. The ConfigCommand fixture wraps
 * Sandbox::Run with arguments and an environment, while Names and Mode inspect the config folder
 * afterwards. The tests cover how host and product values are normalised, JSON output and its key
 * order, refusals that leave the file as it was, a damaged file that is read as empty but never
 * rewritten, environment overrides, the choice of folder, colour, a symlinked file and concurrent
 * writers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <thread>

#include "e2e/harness.h"
#include "util/json.h"

namespace {

using zorv::Json;

// The lowercase, brace-free GUID form that a product is stored and printed in; the braced
// uppercase input at the set call below must come back as this exact text.
constexpr const char* kGuid = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
constexpr const char* kPlainHttp =
    "Plain http is only allowed for localhost. Use https so passwords and tokens are encrypted.";

// Each test gets its own sandbox_, so the config folder starts empty unless a test writes the file
// first.
class ConfigCommand : public ::testing::Test {
 protected:
  std::string File() const { return sandbox_.ConfigDir() + "/config.json"; }
  // The arguments and environment are moved into RunOptions; an empty env adds no variables for
  // the run.
  e2e::RunResult Run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) const {
    e2e::RunOptions options;
    options.args = std::move(args);
    options.env = std::move(env);
    return sandbox_.Run(std::move(options));
  }
  static Json Parse(const std::string& text) { return Json::parse(text); }

  e2e::Sandbox sandbox_;
};

// Returns only the entry names in a folder, which lets a test assert that nothing other than the
// settings file and its lock is left, such as a temporary file.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The 0777 mask keeps only the permission bits and drops the file-type bits; stat's result is not
// checked, so a path that does not exist gives 0 from the zeroed struct.
mode_t Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST_F(ConfigCommand, SetGetListUnsetInText) {
  auto set = Run({"config", "set", "HOST", "EXAMPLE.com:443/"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(set.out, "host = https://example.com (config)\n");
  EXPECT_EQ(set.err, "");
  EXPECT_EQ(e2e::ReadFile(File()), "{\n  \"host\": \"https://example.com\"\n}") << "stored under the table's key";
  // The folder must be private to the user (0700) and the file readable only by them (0600).
  EXPECT_EQ(Mode(sandbox_.ConfigDir()), 0700u);
  EXPECT_EQ(Mode(File()), 0600u);

  EXPECT_EQ(Run({"config", "get", "Host"}).out, "https://example.com\n");
  auto product = Run({"config", "set", "product", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"});
  EXPECT_EQ(product.out, std::string("product = ") + kGuid + " (config)\n");

  auto list = Run({"config", "list"});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.out, "Settings file: " + File() + "\nhost = https://example.com (config)\nproduct = " + kGuid +
                          " (config)\n");

  // Unsetting removes only the host key from the file and reports the default value in its place.
  auto unset = Run({"config", "unset", "host"});
  EXPECT_EQ(unset.out, "host = https://zorv.orvane.com (default)\n");
  EXPECT_EQ(e2e::ReadFile(File()), std::string("{\n  \"product\": \"") + kGuid + "\"\n}");

  // An empty product is stored, and dropped again on reading.
  EXPECT_EQ(Run({"config", "set", "product", ""}).out, "product = (not set) (default)\n");
  EXPECT_EQ(e2e::ReadFile(File()), "{\n  \"product\": \"\"\n}");
  // An empty stored product reads back as an empty line, not as "(not set)".
  EXPECT_EQ(Run({"config", "get", "product"}).out, "\n");

  // `config` with no subcommand prints its help and exits 0 rather than failing as a usage error.
  auto help = Run({"config"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("set <key> <value>  Store a setting in config.json."), std::string::npos) << help.out;
}

TEST_F(ConfigCommand, JsonDocuments) {
  auto get = Run({"config", "get", "HOST", "--json"});
  EXPECT_EQ(get.exit_code, 0);
  EXPECT_EQ(get.out,
            "{\n"
            "  \"key\": \"host\",\n"
            "  \"value\": \"https://zorv.orvane.com\",\n"
            "  \"source\": \"default\",\n"
            "  \"defaultValue\": \"https://zorv.orvane.com\",\n"
            "  \"description\": \"Base URL of the ZORV, without /api (the API is served below \\u003Chost\\u003E/api).\"\n"
            "}\n");

  auto set = Run({"--json", "config", "set", "product", kGuid});
  Json doc = Parse(set.out);
  EXPECT_EQ(doc["value"], kGuid);
  EXPECT_EQ(doc["source"], "config");
  // The product has no default, so defaultValue is an empty string rather than null.
  EXPECT_EQ(doc["defaultValue"], "");

  auto list = Run({"config", "list", "--json"});
  Json listed = Parse(list.out);
  EXPECT_EQ(listed["file"], File());
  // Both known settings are listed in a fixed order, host first, even though only the product is
  // stored in the file.
  ASSERT_EQ(listed["settings"].size(), 2u);
  EXPECT_EQ(listed["settings"][0]["key"], "host");
  EXPECT_EQ(listed["settings"][1]["key"], "product");
  EXPECT_EQ(listed["settings"][1]["value"], kGuid);
  std::vector<std::string> names;
  // Walks one setting object to check that its keys come out in exactly the documented order.
  for (auto it = listed["settings"][1].begin(); it != listed["settings"][1].end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names, (std::vector<std::string>{"key", "value", "source", "defaultValue", "description"}));
  EXPECT_NE(list.out.find("Set it with \\u0027zorv products use \\u003Cname\\u003E\\u0027."), std::string::npos);
}

TEST_F(ConfigCommand, UnsetWithoutAFileWritesAnEmptyOne) {
  auto unset = Run({"config", "unset", "product"});
  EXPECT_EQ(unset.exit_code, 0);
  EXPECT_EQ(unset.out, "product = (not set) (default)\n");
  EXPECT_EQ(e2e::ReadFile(File()), "{}");
}

TEST_F(ConfigCommand, UnknownKeyIsAUsageError) {
  // Keys are matched without regard to case, but an unknown key is echoed back exactly as typed,
  // such as 'Colour' below.
  auto text = Run({"config", "get", "colour"});
  EXPECT_EQ(text.exit_code, 2);
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err.rfind("Error: Unknown setting 'colour'. Known settings: host, product.\n\nDescription:", 0), 0u)
      << text.err;

  auto json = Run({"config", "set", "Colour", "red", "--json"});
  EXPECT_EQ(json.exit_code, 2);
  Json doc = Parse(json.err);
  EXPECT_EQ(doc["error"]["code"], "usage");
  EXPECT_EQ(doc["error"]["message"], "Unknown setting 'Colour'. Known settings: host, product.");
  // A refused set must not create the file.
  EXPECT_FALSE(e2e::Exists(File()));
}

TEST_F(ConfigCommand, InvalidValueLeavesTheFileUntouched) {
  // The unknown key "product.path:/w" checks that the file is compared byte for byte, so a rewrite
  // would show even if the known keys came out unchanged.
  const std::string before = "{\n  \"host\": \"https://mine.example\",\n  \"product.path:/w\": \"x\"\n}";
  e2e::WriteFile(File(), before);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"config", "set", "product", "My Product"},
       "Invalid value for 'product': Expected a product GUID. Use 'zorv products use <name>' to choose a product by "
       "name."},
      {{"config", "set", "HOST", "http://example.com"}, std::string("Invalid value for 'host': ") + kPlainHttp},
      {{"config", "set", "host", "  "}, "Invalid value for 'host': The ZORV host is empty."},
      {{"config", "set", "host", "https://u:p@example.com"},
       "Invalid value for 'host': The ZORV host must not contain credentials, a query or a fragment."},
  };
  for (const auto& c : cases) {
    auto r = Run(c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err.rfind("Error: " + c.message + "\n\nDescription:", 0), 0u) << r.err;
    // Each refused value must leave the file exactly as it was written.
    EXPECT_EQ(e2e::ReadFile(File()), before);
  }
}

TEST_F(ConfigCommand, DamagedFileIsReadAsEmptyButNeverOverwritten) {
  // The number 7 makes the file an object that is not all text values, which counts as damaged
  // even though it parses as JSON.
  const std::string damaged = "{\"host\": \"https://mine.example\", \"product.path:/w\": 7}";
  e2e::WriteFile(File(), damaged);
  auto get = Run({"config", "get", "host"});
  EXPECT_EQ(get.exit_code, 0);
  // A damaged file is read as empty, so get falls back to the default host.
  EXPECT_EQ(get.out, "https://zorv.orvane.com\n");

  const std::string message = "Cannot save the settings: '" + File() +
                              "' is not a JSON object of text values and was left unchanged. Repair the file or "
                              "remove it, then try again.";
  auto set = Run({"config", "set", "host", "https://other.example"});
  EXPECT_EQ(set.exit_code, 1);
  EXPECT_EQ(set.out, "");
  // The warning about the unreadable file comes before the error, and no help text follows a file
  // failure.
  EXPECT_EQ(set.err, "Warning: '" + File() +
                         "' is not a JSON object of text values, so its settings are not used. Repair the file or "
                         "remove it.\nError: " + message + "\n")
      << "no help after a file failure";
  auto unset = Run({"config", "unset", "host", "--json"});
  EXPECT_EQ(unset.exit_code, 1);
  Json doc = Parse(unset.err);
  EXPECT_EQ(doc["error"]["code"], "error");
  EXPECT_EQ(doc["error"]["message"], message);
  EXPECT_EQ(doc["error"]["exitCode"], 1);
  // Neither the text nor the JSON run may rewrite the damaged file.
  EXPECT_EQ(e2e::ReadFile(File()), damaged);
  // Only the settings file and its lock are left in the folder after the failed saves.
  EXPECT_EQ(Names(sandbox_.ConfigDir()), (std::set<std::string>{"config.json", "config.lock"}));
}

TEST_F(ConfigCommand, InvalidEnvironmentHost) {
  const std::map<std::string, std::string> bad{{"ZORV_HOST", "http://example.com"}};
  const std::string message = std::string("The environment variable ZORV_HOST is invalid: ") + kPlainHttp;
  auto set = Run({"config", "set", "host", "https://ok.example"}, bad);
  EXPECT_EQ(set.exit_code, 2);
  // An invalid environment value stops host commands with exit 2 and no help text, even when the
  // value being set is valid.
  EXPECT_EQ(set.err, "Error: " + message + "\n") << "an invalid setting is reported without help";
  EXPECT_FALSE(e2e::Exists(File())) << "a failed command writes nothing";

  auto list = Run({"config", "list", "--json"}, bad);
  EXPECT_EQ(list.exit_code, 2);
  EXPECT_EQ(Parse(list.err)["error"]["message"], message);
  EXPECT_EQ(list.out, "");

  // Setting the product succeeds with the same bad ZORV_HOST, so only commands that read the host
  // check it.
  EXPECT_EQ(Run({"config", "set", "product", kGuid}, bad).exit_code, 0) << "the product does not read ZORV_HOST";

  // A valid environment value wins over the stored one.
  auto shadowed = Run({"config", "set", "host", "file.example"}, {{"ZORV_HOST", "https://env.example/"}});
  EXPECT_EQ(shadowed.exit_code, 0);
  // The output shows the effective value and its source, which here is the environment.
  EXPECT_EQ(shadowed.out, "host = https://env.example (environment)\n");
  EXPECT_EQ(Run({"config", "get", "host"}).out, "https://file.example\n");
}

TEST_F(ConfigCommand, InvalidHostInTheFile) {
  e2e::WriteFile(File(), "{\"host\": \"ftp://files.example\"}");
  auto get = Run({"config", "get", "host"});
  EXPECT_EQ(get.exit_code, 2);
  // A host stored in the file is checked on reading, and an ftp URL stops the command with exit 2.
  EXPECT_EQ(get.err,
            "Error: The setting 'host' in config.json is invalid: 'ftp://files.example' is not a valid http(s) URL.\n");
  auto repaired = Run({"config", "set", "host", "http://127.0.0.1:8080/"});
  EXPECT_EQ(repaired.exit_code, 0) << repaired.err;
  EXPECT_EQ(repaired.out, "host = http://127.0.0.1:8080 (config)\n");
}

TEST_F(ConfigCommand, ConfigurationFolder) {
  const std::string home = sandbox_.Home();
  struct Case {
    std::map<std::string, std::string> env;
    std::string file;
  };
  // A blank ZORV_CLI_CONFIG_DIR is ignored in favour of ~/.config; an empty one is ignored in
  // favour of XDG_CONFIG_HOME; a relative one ends up below the sandbox home.
  const Case cases[] = {
      {{{"ZORV_CLI_CONFIG_DIR", " "}}, home + "/.config/Orvane/CalveenCli/config.json"},
      {{{"ZORV_CLI_CONFIG_DIR", ""}, {"XDG_CONFIG_HOME", home + "/xdg"}}, home + "/xdg/Orvane/CalveenCli/config.json"},
      {{{"ZORV_CLI_CONFIG_DIR", "rel/cfg"}}, home + "/rel/cfg/config.json"},
  };
  for (const auto& c : cases) {
    auto set = Run({"config", "set", "product", kGuid}, c.env);
    EXPECT_EQ(set.exit_code, 0) << set.err;
    EXPECT_TRUE(e2e::Exists(c.file)) << c.file;
    EXPECT_EQ(Parse(Run({"config", "list", "--json"}, c.env).out)["file"], c.file);
  }
  // The created parent folder gets the same private 0700 mode as the config folder.
  EXPECT_EQ(Mode(home + "/.config/Orvane"), 0700u);
}

TEST_F(ConfigCommand, ColouredLine) {
  auto r = Run({"config", "get", "host"}, {{"FORCE_COLOR", "1"}});
  // A bare value from get stays uncoloured even when FORCE_COLOR is set.
  EXPECT_EQ(r.out, "https://zorv.orvane.com\n");
  auto set = Run({"config", "unset", "product"}, {{"FORCE_COLOR", "1"}});
  // The standard ANSI codes colour the key cyan (36), make the value bold (1), show the source in
  // grey (90) and reset each part with 0.
  EXPECT_EQ(set.out, "\x1b[36mproduct\x1b[0m = \x1b[1m(not set)\x1b[0m \x1b[90m(default)\x1b[0m\n");
}

// A settings file kept in a dotfiles folder stays linked there: what the link names is replaced.
TEST_F(ConfigCommand, ALinkedFileStaysALink) {
  const std::string target = sandbox_.Home() + "/dotfiles/zorv.json";
  e2e::WriteFile(target, "{\n  \"product\": \"" + std::string(kGuid) + "\"\n}");
  std::filesystem::create_directories(sandbox_.ConfigDir());
  // The link is relative, so it is resolved from the folder that holds config.json.
  std::filesystem::create_symlink("../dotfiles/zorv.json", File());
  auto set = Run({"config", "set", "host", "https://linked.example"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
  EXPECT_EQ(std::filesystem::read_symlink(File()), "../dotfiles/zorv.json");
  // The write goes to the link's target and keeps the product already stored there, with the keys
  // in sorted order.
  EXPECT_EQ(e2e::ReadFile(target),
            "{\n  \"host\": \"https://linked.example\",\n  \"product\": \"" + std::string(kGuid) + "\"\n}");
  EXPECT_EQ(Names(sandbox_.Home() + "/dotfiles"), (std::set<std::string>{"config.lock", "zorv.json"}))
      << "the lock beside the file, and no temporary file";
}

TEST_F(ConfigCommand, ConcurrentSavesNeverTearTheFile) {
  // Four threads each save their own GUID five times, 20 saves in all, over a file that also holds
  // an unrelated key.
  const std::string guids[] = {"11111111-1111-1111-1111-111111111111", "22222222-2222-2222-2222-222222222222",
                               "33333333-3333-3333-3333-333333333333", "44444444-4444-4444-4444-444444444444"};
  e2e::WriteFile(File(), "{\n  \"product.path:/w\": \"keep\"\n}");
  std::vector<std::thread> threads;
  // Each thread increments only its own slot, so the counters need no lock.
  std::vector<int> failures(std::size(guids), 0);
  for (size_t i = 0; i < std::size(guids); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round)
        if (Run({"config", "set", "product", guids[i]}).exit_code != 0) ++failures[i];
    });
  }
  for (auto& t : threads) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
  // TryParse gives nullopt for text that is not JSON, which is what a torn write would leave.
  std::optional<Json> doc = zorv::json::TryParse(e2e::ReadFile(File()));
  ASSERT_TRUE(doc) << e2e::ReadFile(File());
  EXPECT_EQ((*doc)["product.path:/w"], "keep");
  // The final product must be one of the four values written, and the unrelated key must survive
  // every save.
  EXPECT_NE(std::find(std::begin(guids), std::end(guids), (*doc)["product"].get<std::string>()), std::end(guids));
  EXPECT_EQ(Names(sandbox_.ConfigDir()), (std::set<std::string>{"config.json", "config.lock"})) << "no temporary files";
}

}  // namespace
