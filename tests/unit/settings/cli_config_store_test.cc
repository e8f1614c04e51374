#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/errors.h"
#include "core/settings/cli_config_store.h"
#include "unit/session/session_test_support.h"

namespace zorv {
namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zorv-unit-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

using test_support::Slurp;

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(CliConfig, KeysIgnoreCaseAndChangesGiveNewMaps) {
  CliConfig config({{"HOST", "https://a.example"}, {"product", "p"}});
  EXPECT_EQ(config.Get("host"), "https://a.example");
  EXPECT_EQ(config.Get("Product"), "p");
  EXPECT_EQ(config.Get("missing"), std::nullopt);

  CliConfig changed = config.With("host", "https://b.example");
  EXPECT_EQ(config.Get("host"), "https://a.example") << "the original stays as it was";
  ASSERT_EQ(changed.Values().size(), 2u);
  EXPECT_EQ(changed.Values().begin()->first, "host") << "the replaced entry takes the new key";
  EXPECT_EQ(changed.Get("HOST"), "https://b.example");

  EXPECT_EQ(changed.Without("PRODUCT").Values().size(), 1u);
  EXPECT_EQ(changed.Without("nothing"), changed);
  EXPECT_EQ(CliConfig({{"a", "1"}, {"A", "2"}}).Get("a"), "2") << "the later of two keys wins";
}

TEST(CliConfigStore, ParseReadsObjectsOfTextValues) {
  auto parsed = CliConfigStore::Parse(
      R"({"host": "https://x.example", "product": "  ", "other": "", "gone": null, "Extra.Key": "kept"})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Values().size(), 2u);
  EXPECT_EQ(parsed->Get("host"), "https://x.example");
  EXPECT_EQ(parsed->Get("extra.key"), "kept");

  for (const char* empty : {"", "  \n", "null", "{}"}) {
    auto config = CliConfigStore::Parse(empty);
    ASSERT_TRUE(config) << empty;
    EXPECT_TRUE(config->Values().empty()) << empty;
  }
}

TEST(CliConfigStore, ParseRefusesWhatIsNotSettings) {
  for (const char* damaged : {R"({"host": 5})", R"({"host": {"a": "b"}})", R"({"host": ["a"]})", R"({"a": true})",
                              R"(["host"])", R"("host")", "42", R"({"host": "x",})", "// c\n{}", R"({"host": "x")",
                              "{\"host\": \"\xff\"}"}) {
    EXPECT_FALSE(CliConfigStore::Parse(damaged)) << damaged;
  }
}

TEST(CliConfigStore, SerializeSortsIgnoringCaseAndEscapes) {
  CliConfig config({{"product", "p"}, {"Host", "h"}, {"product.path:/home/b", "2"}, {"product.path:/home/A", "1"},
                    {"note", "<caf\xc3\xa9 & 'x'>"}});
  EXPECT_EQ(CliConfigStore::Serialize(config),
            "{\n"
            "  \"Host\": \"h\",\n"
            "  \"note\": \"\\u003Ccaf\\u00E9 \\u0026 \\u0027x\\u0027\\u003E\",\n"
            "  \"product\": \"p\",\n"
            "  \"product.path:/home/A\": \"1\",\n"
            "  \"product.path:/home/b\": \"2\"\n"
            "}");
  EXPECT_EQ(CliConfigStore::Serialize(CliConfig::Empty()), "{}");
}

TEST(CliConfigStore, SaveCreatesPrivateFolderAndFileAndLoadsBack) {
  TempFolder temp;
  const std::string folder = temp.Path() + "/Orvane/CalveenCli";
  CliConfigStore store(folder + "/config.json");
  EXPECT_EQ(store.Load(), CliConfig::Empty()) << "a missing file is the empty configuration";

  CliConfig config({{"host", "https://x.example"}});
  store.Save(config);
  EXPECT_EQ(store.Load(), config);
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(store.Path()), 0600u);
  EXPECT_EQ(Slurp(store.Path()), "{\n  \"host\": \"https://x.example\"\n}");

  store.Save(CliConfig::Empty());
  EXPECT_EQ(Slurp(store.Path()), "{}");
  EXPECT_EQ(Names(folder), (std::set<std::string>{"config.json", "config.lock"})) << "no temporary file is left";
}

TEST(CliConfigStore, DamagedFileReadsAsEmptyAndIsNeverOverwritten) {
  TempFolder temp;
  CliConfigStore store(temp.Path() + "/config.json");
  const std::string damaged = "{\"host\": \"https://mine.example\", \"product.path:/w\": 7}";
  Put(store.Path(), damaged);
  EXPECT_EQ(store.Load(), CliConfig::Empty());
  try {
    store.Save(CliConfig({{"host", "https://other.example"}}));
    FAIL() << "saving over a damaged file must fail";
  } catch (const CliException& e) {
    EXPECT_EQ(e.ExitCode(), 1);
    EXPECT_EQ(e.Code(), "error");
    EXPECT_NE(std::string(e.what()).find("'" + store.Path() + "'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Repair the file or remove it"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Slurp(store.Path()), damaged);

  Put(store.Path(), "null");
  store.Save(CliConfig({{"host", "https://other.example"}}));
  EXPECT_EQ(store.Load().Get("host"), "https://other.example") << "a file holding no settings may be replaced";
}

TEST(CliConfigStore, UnreadableFileIsAFileSystemFailure) {
  TempFolder temp;
  CliConfigStore store(temp.Path() + "/config.json");
  std::filesystem::create_directory(store.Path());
  EXPECT_THROW(store.Load(), std::system_error);
  EXPECT_THROW(store.Save(CliConfig::Empty()), std::system_error);
}

}  // namespace
}  // namespace zorv
