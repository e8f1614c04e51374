#include <gtest/gtest.h>

#include "core/settings/product_paths.h"

namespace zorv {
namespace {

TEST(ProductPaths, CanonicalFormsAndKeys) {
  struct Case {
    std::string path;
    std::optional<std::string> base;
    std::string canonical;
  };
  const Case cases[] = {
      {"/home/u/work/", std::nullopt, "/home/u/work"},
      {"/home/u//work/./x/..", std::nullopt, "/home/u/work"},
      {"/", std::nullopt, "/"},
      {"//srv", std::nullopt, "/srv"},
      {"sub/dir/", std::string("/home/u"), "/home/u/sub/dir"},
      {"../other", std::string("/home/u/"), "/home/other"},
      {".", std::string("/home/u"), "/home/u"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProductPaths::Canonical(c.path, c.base), c.canonical) << c.path;
    EXPECT_EQ(ProductPaths::Key(c.path, c.base), "product.path:" + c.canonical);
  }
}

TEST(ProductPaths, FindTakesTheNearestMappedFolderUpwards) {
  CliConfig config({{"product.path:/home/u/work", "p-work"},
                    {"product.path:/home/u/work/app", ""},
                    {"product.path:/", "p-root"},
                    {"product", "p-default"}});
  EXPECT_EQ(ProductPaths::Find(config, "/home/u/work/app/src"), (ProductPathMapping{"/home/u/work", "p-work"}))
      << "the empty mapping of app is skipped";
  EXPECT_EQ(ProductPaths::Find(config, "/home/u/work/"), (ProductPathMapping{"/home/u/work", "p-work"}));
  EXPECT_EQ(ProductPaths::Find(config, "/var/tmp"), (ProductPathMapping{"/", "p-root"}));
  EXPECT_EQ(ProductPaths::Find(CliConfig({{"product", "x"}}), "/var/tmp"), std::nullopt);
}

TEST(ProductPaths, ListsMappingsSortedByPath) {
  CliConfig config({{"product.path:/b", "2"},
                    {"PRODUCT.PATH:/A", "1"},
                    {"product.path:", "root?"},
                    {"product.pathx", "no"},
                    {"host", "h"}});
  std::vector<ProductPathMapping> expected{{"", "root?"}, {"/A", "1"}, {"/b", "2"}};
  EXPECT_EQ(ProductPaths::List(config), expected);
}

// Linux folder names are case-sensitive: a choice for /x/Work is not one for /x/work, and
// choosing for one keeps the other. The setting names themselves still ignore case.
TEST(ProductPaths, FoldersDifferingOnlyInCaseAreTwoFolders) {
  CliConfig config = CliConfig({{"PRODUCT.PATH:/x/Work", "upper"}, {"Product", "p"}})
                         .With("product.path:/x/work", "lower")
                         .With("product", "default");
  struct Case {
    std::string start;
    std::optional<ProductPathMapping> found;
  };
  const Case cases[] = {
      {"/x/Work/src", ProductPathMapping{"/x/Work", "upper"}},
      {"/x/work", ProductPathMapping{"/x/work", "lower"}},
      {"/x/WORK", std::nullopt},
      {"/X/work", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductPaths::Find(config, c.start), c.found) << c.start;
  EXPECT_EQ(ProductPaths::List(config), (std::vector<ProductPathMapping>{{"/x/Work", "upper"}, {"/x/work", "lower"}}));
  EXPECT_EQ(config.Values().size(), 3u) << "one product setting, two folders";
  EXPECT_EQ(config.Get("PRODUCT"), "default");
  EXPECT_EQ(config.Without("product.path:/x/WORK"), config) << "removing a third folder removes neither";
  EXPECT_EQ(config.Without("Product.Path:/x/work").Get("product.path:/x/Work"), "upper");
}

}  // namespace
}  // namespace zorv
