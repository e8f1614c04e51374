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
  CliConfig config({{"product.path:/home/u/Work", "p-work"},
                    {"product.path:/home/u/work/app", ""},
                    {"product.path:/", "p-root"},
                    {"product", "p-default"}});
  EXPECT_EQ(ProductPaths::Find(config, "/home/u/work/app/src"), (ProductPathMapping{"/home/u/work", "p-work"}))
      << "the empty mapping of app is skipped; the other case of Work matches";
  EXPECT_EQ(ProductPaths::Find(config, "/home/u/Work/"), (ProductPathMapping{"/home/u/Work", "p-work"}));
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

}  // namespace
}  // namespace zorv
