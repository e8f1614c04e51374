/*
 * Tests ProductsCommand's output builders. CurrentOutput resolves the selected value and each
 * folder mapping to an id and a name, using an optional product list, and WriteCurrent prints that
 * as coloured text with control characters replaced. FindSelected and ListOutput mark which listed
 * product is selected, and SourceName and Describe name each ProductSource.
 */
#include "cli/products/products_command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorv {
namespace {

const Guid kOrbit = *Guid::Parse("5d0c2b1a-1e2f-4a3b-8c4d-000000000003");
const std::vector<ProductInfo> kListed = {{kOrbit, "Orbit"}};

// Wraps text in an SGR code and a reset, the same shape the palette writes.
std::string Colour(const char* code, const std::string& text) { return "\x1b[" + std::string(code) + "m" + text + "\x1b[0m"; }

TEST(ProductsCurrent, NamesComeFromTheListOrFromTheValueItself) {
  const std::string unlisted = "0a0b0c0d-0000-4000-8000-00000000abcd";
  const std::vector<ProductPathMapping> mappings = {{"/a", kOrbit.ToString()}, {"/b", unlisted}, {"/c", "Named"}};
  ProductSelection by_name{"ORBIT", ProductSource::Path, "/a"};

  // "ORBIT" equals a listed name when case is ignored, so the id comes from the list while the
  // name stays as it was given. A mapped GUID found in the list gets that product's name, an
  // unlisted GUID gets none, and a mapped plain name is used as its own name.
  ProductCurrentOutput listed = ProductsCommand::CurrentOutput(by_name, mappings, kListed);
  EXPECT_EQ(listed, (ProductCurrentOutput{true, kOrbit.ToString(), "ORBIT", "path", "/a",
                                          {{"/a", kOrbit.ToString(), "Orbit"},
                                           {"/b", unlisted, std::nullopt},
                                           {"/c", "Named", "Named"}}}));
  // Without a list a name has no id and a GUID no name.
  ProductCurrentOutput unlisted_output = ProductsCommand::CurrentOutput(by_name, mappings, std::nullopt);
  EXPECT_EQ(unlisted_output.Id, std::nullopt);
  EXPECT_EQ(unlisted_output.Paths[0].ProductName, std::nullopt);
  // A GUID in braces that is not in the list is written in plain form and gets no name.
  ProductSelection by_id{"{" + unlisted + "}", ProductSource::Option, std::nullopt};
  EXPECT_EQ(ProductsCommand::CurrentOutput(by_id, {}, kListed),
            (ProductCurrentOutput{true, unlisted, std::nullopt, "option", std::nullopt, {}}));
}

TEST(ProductsCurrent, TextIsColouredAndScrubbed) {
  const Palette colours(true);
  std::ostringstream out;
  ProductSelection selection{"x", ProductSource::Path, "/w"};
  // Both the selected name and the mapping's name contain control characters, and these must come
  // out replaced.
  ProductsCommand::WriteCurrent(out, {true, std::nullopt, "Orb\x1b]0;it", "path", "/w", {{"/w", "x", "Orb\ait"}}},
                                selection, colours);
  EXPECT_EQ(out.str(), Colour("90", "Product:") + " " + Colour("1", "Orb\uFFFD]0;it") + " " +
                           Colour("90", "(folder /w)") + "\n" + Colour("90", "Folders with their own product:") +
                           "\n  /w " + Colour("90", "->") + " " + Colour("1", "Orb\uFFFDit") + "\n");
  std::ostringstream none;
  ProductsCommand::WriteCurrent(none, {}, std::nullopt, colours);
  // With no selection, only a yellow notice and the cyan command are written.
  EXPECT_EQ(none.str(), Colour("33", "No product selected.") + " Run " + Colour("36", "'zorv products use <name>'") +
                            ".\n");
}

TEST(ProductsList, OnlyAnEqualNameOrTheGuidMarksAProduct) {
  const std::vector<ProductInfo> products = {{Guid::NewRandom(), "Orbit Lab"}, {kOrbit, "Orbit"}};
  // A product is marked only by a name that is equal when case is ignored, or by its GUID; unlike
  // Find, a beginning such as "orb" marks nothing.
  struct Case {
    std::optional<ProductSelection> selection;
    std::optional<Guid> expected;
  } cases[] = {
      {ProductSelection{"orbit", ProductSource::Default, std::nullopt}, kOrbit},
      {ProductSelection{"orb", ProductSource::Default, std::nullopt}, std::nullopt},  // no beginnings here
      {ProductSelection{kOrbit.ToString(), ProductSource::Option, std::nullopt}, kOrbit},
      {ProductSelection{Guid::NewRandom().ToString(), ProductSource::Option, std::nullopt}, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductsCommand::FindSelected(products, c.selection), c.expected);
  ProductsListOutput output = ProductsCommand::ListOutput(products, cases[0].selection);
  // The source is reported only when a product is marked, so the "orb" selection leaves Source
  // empty.
  EXPECT_EQ(output.Source, "default");
  EXPECT_EQ(output.Products[1], (ProductOutput{kOrbit.ToString(), "Orbit", true}));
  EXPECT_FALSE(output.Products[0].Selected);
  EXPECT_EQ(ProductsCommand::ListOutput(products, cases[1].selection).Source, std::nullopt);
}

TEST(ProductsSources, NamesAndDescriptions) {
  struct Case {
    ProductSource source;
    std::string name, description;
  } cases[] = {{ProductSource::Option, "option", "option --product"},
               {ProductSource::Environment, "environment", "environment ZORV_PRODUCT"},
               {ProductSource::Path, "path", "folder /srv/app"},
               {ProductSource::Default, "default", "default"}};
  // Describe adds the option, the variable or the folder to the source name; a default has no
  // detail.
  for (const auto& c : cases) {
    EXPECT_EQ(ProductsCommand::SourceName(c.source), c.name);
    EXPECT_EQ(ProductsCommand::Describe({"x", c.source, "/srv/app"}), c.description);
  }
}

}  // namespace
}  // namespace zorv
