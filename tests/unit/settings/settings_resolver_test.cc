#include <gtest/gtest.h>

#include <map>

#include "core/errors.h"
#include "core/settings/settings_resolver.h"

namespace zorv {
namespace {

SettingsResolver::EnvReader Env(std::map<std::string, std::string> values) {
  return [values](std::string_view name) -> std::optional<std::string> {
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(SettingsResolver, EnvironmentThenFileThenDefault) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::pair<std::string, std::string>> file;
    std::string value;
    std::string source;
  };
  const Case cases[] = {
      {{{"ZORV_HOST", "https://env.example"}}, {{"host", "https://file.example"}}, "https://env.example",
       "environment"},
      {{{"ZORV_HOST", "  "}}, {{"host", "https://file.example"}}, "https://file.example", "config"},
      {{}, {{"HOST", "file.example/"}}, "https://file.example", "config"},
      {{}, {{"host", "   "}}, "https://zorv.orvane.com", "default"},
      {{}, {}, "https://zorv.orvane.com", "default"},
      {{{"ZORV_HOST", "portal.example.com/zorv/"}}, {}, "https://portal.example.com/zorv", "environment"},
  };
  for (const auto& c : cases) {
    SettingsResolver resolver(CliConfig(c.file), Env(c.env));
    SettingValue value = resolver.Resolve(CliSettings::Host());
    EXPECT_EQ(value.Value, c.value);
    EXPECT_EQ(value.Source, c.source);
    EXPECT_EQ(value.Definition, CliSettings::Host());
  }
}

TEST(SettingsResolver, ProductHasNoEnvironmentVariable) {
  SettingsResolver resolver(CliConfig({{"product", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}}),
                            Env({{"ZORV_PRODUCT", "00000000-0000-0000-0000-000000000001"}}));
  SettingValue value = resolver.Resolve(CliSettings::Product());
  EXPECT_EQ(value.Value, "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(value.Source, "config");
  SettingValue unset = SettingsResolver(CliConfig(), Env({})).Resolve(CliSettings::Product());
  EXPECT_EQ(unset.Value, "");
  EXPECT_EQ(unset.Source, "default");
}

TEST(SettingsResolver, InvalidValuesNameWhereTheyCameFrom) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::pair<std::string, std::string>> file;
    const SettingDefinition& definition;
    std::string message;
  };
  const Case cases[] = {
      {{{"ZORV_HOST", "http://example.com"}},
       {{"host", "https://fine.example"}},
       CliSettings::Host(),
       "The environment variable ZORV_HOST is invalid: Plain http is only allowed for localhost. Use https so "
       "passwords and tokens are encrypted."},
      {{},
       {{"Host", "ftp://x"}},
       CliSettings::Host(),
       "The setting 'host' in config.json is invalid: 'ftp://x' is not a valid http(s) URL."},
      {{},
       {{"product", "My Product"}},
       CliSettings::Product(),
       "The setting 'product' in config.json is invalid: Expected a product GUID. Use 'zorv products use <name>' to "
       "choose a product by name."},
  };
  for (const auto& c : cases) {
    SettingsResolver resolver(CliConfig(c.file), Env(c.env));
    try {
      resolver.Resolve(c.definition);
      ADD_FAILURE() << c.message;
    } catch (const SettingsException& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  SettingDefinition broken = CliSettings::Host();
  broken.DefaultValue = "http://example.com";
  EXPECT_THROW(SettingsResolver(CliConfig(), Env({})).Resolve(broken), SettingsException);
}

TEST(SettingsResolver, ResolveHostGivesTheAddress) {
  SettingsResolver resolver(CliConfig({{"host", "http://127.0.0.1:5000/base/"}}), Env({}));
  Uri host = resolver.ResolveHost();
  EXPECT_EQ(host.ToString(), "http://127.0.0.1:5000/base");
  EXPECT_EQ(host.SchemeAndAuthority(), "http://127.0.0.1:5000");
  EXPECT_THROW(SettingsResolver(CliConfig(), Env({{"ZORV_HOST", "http://x.example"}})).ResolveHost(),
               SettingsException);
}

TEST(CliSettings, TableAndProductValues) {
  ASSERT_EQ(CliSettings::All().size(), 2u);
  EXPECT_EQ(CliSettings::All()[0].Key, "host");
  EXPECT_EQ(CliSettings::Host().EnvironmentVariable, "ZORV_HOST");
  EXPECT_EQ(CliSettings::Product().DefaultValue, "");
  EXPECT_EQ(CliSettings::Find("PRODUCT"), &CliSettings::Product());
  EXPECT_EQ(CliSettings::Find("products"), nullptr);

  struct Case {
    std::optional<std::string> input;
    bool success;
    std::string value;
  };
  const Case cases[] = {
      {std::nullopt, true, ""},
      {" ", true, ""},
      {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", true, "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
      {"6F9619FF8B86D011B42D00C04FC964FF", true, "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
      {" (6f9619ff-8b86-d011-b42d-00c04fc964ff) ", true, "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
      {"00000000-0000-0000-0000-000000000000", false, ""},
      {"My Product", false, ""},
  };
  for (const auto& c : cases) {
    NormalizeResult result = CliSettings::NormalizeProduct(c.input);
    EXPECT_EQ(result.Success, c.success) << c.input.value_or("(none)");
    EXPECT_EQ(result.Value, c.value);
    if (!c.success) {
      EXPECT_EQ(result.Error, "Expected a product GUID. Use 'zorv products use <name>' to choose a product by name.");
    }
  }
}

}  // namespace
}  // namespace zorv
