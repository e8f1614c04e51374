/*
 * Tests ProductService. Select picks a product value from the option, the environment, the nearest
 * mapped folder or the stored default, and Require turns a missing selection into an error. Find
 * matches a name against a product list, while ListAsync and ResolveAsync talk to a fake portal
 * through PortalSessionTest. Selection errors arrive as SettingsException and lookup errors as
 * QueryException, and their messages are compared word for word.
 */
#include "core/products/product_service.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/settings/cli_config.h"
#include "unit/lookup/portal_session.h"

namespace zorv {
namespace {

using namespace test_support;

constexpr const char* kProductGuid = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
constexpr const char* kInvalidDefault =
    "The setting 'product' in config.json is invalid: Expected a product GUID. Use 'zorv products use <name>' to "
    "choose a product by name.";

// Shows a selection as "value from source [path]". The names array is indexed by the enum's
// integer value, so its order must follow ProductSource: Option, Environment, Path, Default.
std::string Describe(const std::optional<ProductSelection>& selection) {
  if (!selection) return "none";
  const char* sources[] = {"option", "environment", "path", "default"};
  return selection->Value + " from " + sources[static_cast<int>(selection->Source)] +
         (selection->Path ? " " + *selection->Path : "");
}

TEST(ProductSelect, OptionThenEnvironmentThenNearestFolderThenDefault) {
  // Keys of the form "product.path:<folder>" map folders to products, and "product" holds the
  // default. Here the default is the GUID in braces and upper case, and Select reports it in plain
  // lower-case form.
  const CliConfig config{{"product.path:/work/repo", "Orbit"},
                         {"product.path:/work/repo/sub", kProductGuid},
                         {"product.path:/work/blank", ""},
                         {"product", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}};
  const CliConfig invalid_default{{"product.path:/work/repo", "Orbit"}, {"product", "Calveen"}};
  // Values are trimmed, and blank ones fall through to the next source. A folder matches the
  // deepest mapped ancestor by whole path components, so /work/repository does not match
  // /work/repo. An empty mapping falls through to the default.
  struct Case {
    std::optional<std::string> option;
    std::optional<std::string> env;
    std::string folder;
    const CliConfig* config;
    std::string expected;
  } cases[] = {
      {" Calveen Desktop ", "Orbit", "/work/repo", &config, "Calveen Desktop from option"},
      {"  ", " Orbit ", "/work/repo", &config, "Orbit from environment"},
      {std::nullopt, "", "/work/repo/sub/deep/er", &config, std::string(kProductGuid) + " from path /work/repo/sub"},
      {std::nullopt, " \t", "/work/repo/other", &config, "Orbit from path /work/repo"},
      {std::nullopt, std::nullopt, "/work/repository", &config, std::string(kProductGuid) + " from default"},
      {std::nullopt, std::nullopt, "/work/blank", &config, std::string(kProductGuid) + " from default"},
      {std::nullopt, std::nullopt, "/", &CliConfig::Empty(), "none"},
      // An invalid stored default only matters when nothing else selects.
      {"Server", std::nullopt, "/elsewhere", &invalid_default, "Server from option"},
      {std::nullopt, "Server", "/elsewhere", &invalid_default, "Server from environment"},
      {std::nullopt, std::nullopt, "/work/repo", &invalid_default, "Orbit from path /work/repo"},
      {std::nullopt, std::nullopt, "/elsewhere", &invalid_default, kInvalidDefault},
  };
  for (const auto& c : cases) {
    // The fake environment answers only ZORV_PRODUCT; every other variable reads as unset.
    auto env = [&](std::string_view name) { return name == "ZORV_PRODUCT" ? c.env : std::nullopt; };
    std::string outcome;
    try {
      outcome = Describe(ProductService::Select(c.option, *c.config, env, c.folder));
    } catch (const SettingsException& e) {
      outcome = e.what();
    }
    EXPECT_EQ(outcome, c.expected) << c.option.value_or("-") << " " << c.env.value_or("-") << " " << c.folder;
  }
}

TEST(ProductSelect, RequireNamesTheWayToChooseOne) {
  ProductSelection chosen{"Orbit", ProductSource::Environment, std::nullopt};
  // A selection that is present comes back unchanged.
  EXPECT_EQ(ProductService::Require(chosen), chosen);
  try {
    ProductService::Require(std::nullopt);
    FAIL() << "no selection must fail";
  } catch (const SettingsException& e) {
    EXPECT_STREQ(e.what(),
                 "No product selected. Run 'zorv products list', then 'zorv products use <name>' (or pass --product "
                 "<name>).");
  }
}

TEST(ProductFind, ExactThenAUniqueBeginningNeverAnyPart) {
  const std::vector<ProductInfo> products = {{Guid::NewRandom(), "Calveen"},
                                             {Guid::NewRandom(), "Calveen Desktop"},
                                             {Guid::NewRandom(), "Calveen Server"},
                                             {Guid::NewRandom(), "Twin"},
                                             {Guid::NewRandom(), "twin"}};
  // The unknown-product message lists every name in the order given.
  const std::string all = "Calveen, Calveen Desktop, Calveen Server, Twin, twin";
  // Matching ignores case and trims the value. An exact name wins over longer names that begin
  // with it; otherwise exactly one name must begin with the value. A name that only contains the
  // value never matches. Two names that are equal ignoring case are ambiguous.
  struct Case {
    std::string value;
    std::string expected;
  } cases[] = {
      {"CALVEEN", "Calveen"},  // exact wins over the names that begin with it
      {" calveen d ", "Calveen Desktop"},
      {"calveen ", "Calveen"},
      {"Calveen S", "Calveen Server"},
      {"Calveen X", "Unknown product 'Calveen X'. Products: " + all + "."},
      {"Desktop", "Unknown product 'Desktop'. Products: " + all + "."},  // no "contains" stage
      {"Calveen D", "Calveen Desktop"},
      {"Tw", "The product 'Tw' is ambiguous: Twin, twin."},
      {"twin", "The product 'twin' is ambiguous: Twin, twin."},  // two exact matches
      {"  ", "A product name cannot be blank."},
  };
  for (const auto& c : cases) {
    std::string outcome;
    try {
      outcome = ProductService::Find(products, c.value).Name;
    } catch (const QueryException& e) {
      outcome = e.what();
    }
    EXPECT_EQ(outcome, c.expected) << "'" << c.value << "'";
  }
  std::vector<ProductInfo> shared = {{Guid::NewRandom(), "Calveen Desktop"}, {Guid::NewRandom(), "Calveen Server"}};
  // "calveen" is the beginning of both names and equals neither, so Find throws.
  EXPECT_THROW(ProductService::Find(shared, "calveen"), QueryException);
}

class ProductServiceTest : public PortalSessionTest {};

TEST_F(ProductServiceTest, TheListSkipsProductsWithoutAnIdAndKeepsThePortalsOrder) {
  // Products in the portal data that have no usable id (see the next test) are dropped, and the
  // rest keep the portal's order.
  std::vector<ProductInfo> products = ProductService::ListAsync(*session, {});
  EXPECT_EQ(products, (std::vector<ProductInfo>{{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop"},
                                                {*Guid::Parse(fake::lookup::kServer), "Calveen Server"},
                                                {*Guid::Parse(fake::lookup::kOrbit), "Orbit"}}));
  ASSERT_EQ(Requests(), 1u);
  // A single request asks for up to 1000 products sorted by name, without icons.
  EXPECT_EQ(portal.Requests()[0].body,
            R"({"includeIcon":false,"querySettings":{"sorts":[{"direction":"Ascending","propertyName":"Name"}],)"
            R"("take":1000}})");
  // A product without a name is listed with an empty one.
  Seed("products", fake::Json::array({{{"productID", fake::lookup::kOrbit}}}));
  EXPECT_EQ(ProductService::ListAsync(*session, {}),
            (std::vector<ProductInfo>{{*Guid::Parse(fake::lookup::kOrbit), ""}}));
}

TEST_F(ProductServiceTest, AGuidResolvesWithoutARequestANameThroughTheList) {
  const Guid unknown = Guid::NewRandom();
  // A value that parses as a GUID becomes the id directly, with no name and no portal request; the
  // source and path pass through unchanged.
  ResolvedProduct by_id =
      ProductService::ResolveAsync(*session, {unknown.ToString(), ProductSource::Path, "/work"}, {});
  EXPECT_EQ(by_id, (ResolvedProduct{unknown, std::nullopt, ProductSource::Path, "/work"}));
  EXPECT_EQ(Requests(), 0u) << "the portal is not asked whether the product exists";

  // A name is resolved through the list, which costs one request; the match ignores case and
  // returns the name as the portal spells it.
  ResolvedProduct by_name = ProductService::ResolveAsync(*session, {"orbit", ProductSource::Default, std::nullopt}, {});
  EXPECT_EQ(by_name, (ResolvedProduct{*Guid::Parse(fake::lookup::kOrbit), "Orbit", ProductSource::Default, std::nullopt}));
  EXPECT_EQ(Requests(), 1u);

  // Products without an id, or with the all-zero one, cannot be chosen.
  for (const char* name : {"Empty id", "Draft"}) {
    try {
      // Both names exist in the portal data but have no usable id, so they are missing from the
      // list, and the error lists only the three valid products.
      ProductService::ResolveAsync(*session, {name, ProductSource::Option, std::nullopt}, {});
      ADD_FAILURE() << name;
    } catch (const QueryException& e) {
      EXPECT_EQ(e.what(), "Unknown product '" + std::string(name) +
                              "'. Products: Calveen Desktop, Calveen Server, Orbit.");
    }
  }
}

}  // namespace
}  // namespace zorv
