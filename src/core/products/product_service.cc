/*
 * Picks the product a command works in and turns it into an id. Select tries the sources in a
 * fixed order and makes no request: a non-blank option, then the environment variable, then a
 * folder mapping for an absolute current directory, then the stored default run through the
 * settings resolver. The first source that yields a value wins. ResolveAsync takes parsable GUID
 * text as the id directly. Otherwise it loads the product list with ListAsync and matches the name
 * with Find.
 */
#include "core/products/product_service.h"

#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/query/paging.h"
#include "core/settings/cli_config.h"
#include "core/settings/cli_settings.h"
#include "core/settings/product_paths.h"
#include "core/settings/settings_resolver.h"
#include "util/text.h"

namespace zorv::ProductService {
namespace {

// Trims a present value. A missing or blank value counts as no selection, so Select moves on to
// the next source.
std::optional<std::string> NotBlank(const std::optional<std::string>& value) {
  if (!value || text::IsBlank(*value)) return std::nullopt;
  return std::string(text::Trim(*value));
}

// Joins the product names with ", " for error messages; an empty list gives an empty string.
std::string Names(const std::vector<const ProductInfo*>& products) {
  std::string names;
  for (const ProductInfo* product : products) names += (names.empty() ? "" : ", ") + product->Name;
  return names;
}

}  // namespace

std::optional<ProductSelection> Select(const std::optional<std::string>& option, const CliConfig& config,
                                       const EnvironmentReader& environment, const std::string& current_directory) {
  if (auto value = NotBlank(option)) return ProductSelection{*value, ProductSource::Option, std::nullopt};
  // The environment reader may be empty; then this source is skipped instead of called.
  if (auto value = NotBlank(environment ? environment(kEnvironmentVariable) : std::nullopt))
    return ProductSelection{*value, ProductSource::Environment, std::nullopt};
  // A current folder without a full path was removed: there is no folder to look up.
  if (current_directory.starts_with('/'))
    if (auto mapping = ProductPaths::Find(config, current_directory))
      return ProductSelection{mapping->ProductId, ProductSource::Path, mapping->Path};
  // The stored default is read only when no earlier source selected, so an invalid stored value
  // can only throw here.
  const SettingDefinition& setting = CliSettings::Product();
  std::optional<std::string> stored = config.Get(setting.Key);
  if (!stored || stored->empty()) return std::nullopt;
  std::string value =
      SettingsResolver::Normalize(setting, stored, "The setting '" + setting.Key + "' in config.json");
  // Normalizing can still give an empty text, which again means no product.
  if (value.empty()) return std::nullopt;
  return ProductSelection{value, ProductSource::Default, std::nullopt};
}

ProductSelection Require(const std::optional<ProductSelection>& selection) {
  if (!selection) throw SettingsException(kNoProduct);
  return *selection;
}

ResolvedProduct ResolveAsync(ZorvApiSession& session, const ProductSelection& selection,
                             const CancellationToken& cancel) {
  // GUID text costs no request and leaves the name unknown.
  if (std::optional<Guid> id = Guid::Parse(selection.Value))
    return {*id, std::nullopt, selection.Source, selection.Path};
  const std::vector<ProductInfo> products = ListAsync(session, cancel);
  const ProductInfo& product = Find(products, selection.Value);
  return {product.Id, product.Name, selection.Source, selection.Path};
}

std::vector<ProductInfo> ListAsync(ZorvApiSession& session, const CancellationToken& cancel) {
  models::GetProductsRequestParameters body;
  body.IncludeIcon = false;
  models::QuerySettings settings;
  // One request asks for up to the default JSON maximum, sorted ascending by name, so the list
  // comes back in name order.
  settings.Take = QueryLimits::Default().JsonMax;
  models::QuerySort by_name;
  by_name.PropertyName = "Name";
  by_name.Direction = models::QuerySortDirection::Ascending;
  settings.Sorts = std::vector<models::QuerySort>{by_name};
  body.QuerySettings = settings;
  std::optional<models::ApplyQueryResultOfListOfProduct> answer = session.RunAsync(
      [&](const ZorvApiClient& client) { return client.Api().Products().List().PostAsync(body, {}, cancel); },
      "Could not load the products.", cancel);
  std::vector<ProductInfo> products;
  // No answer or no value gives an empty list. A product without an id or with an empty GUID is
  // dropped, and a missing name becomes an empty one.
  if (!answer || !answer->Value) return products;
  for (const models::Product& product : *answer->Value)
    if (product.ProductID && !product.ProductID->IsEmpty())
      products.push_back({*product.ProductID, product.Name.value_or("")});
  return products;
}

void RequireName(std::string_view value) {
  if (text::IsBlank(value)) throw QueryException("A product name cannot be blank.");
}

const ProductInfo& Find(const std::vector<ProductInfo>& products, std::string_view value) {
  // A blank value would match every name by its beginning, so it is rejected first.
  RequireName(value);
  const std::string_view trimmed = text::Trim(value);
  std::vector<const ProductInfo*> candidates;
  for (const auto& product : products)
    if (text::EqualsIgnoreCase(product.Name, trimmed)) candidates.push_back(&product);
  // The prefix pass runs only when no name matched exactly, so an exact match wins even if other
  // names start with it. With products "Web" and "Website", the value "web" picks "Web".
  if (candidates.empty())
    for (const auto& product : products)
      if (text::StartsWithIgnoreCase(product.Name, trimmed)) candidates.push_back(&product);
  if (candidates.size() == 1) return *candidates.front();
  // With no candidate, the message lists every product. Several candidates, from either pass, make
  // the value ambiguous, including two names equal apart from case.
  if (candidates.empty()) {
    std::vector<const ProductInfo*> all;
    for (const auto& product : products) all.push_back(&product);
    throw QueryException("Unknown product '" + std::string(value) + "'. Products: " + Names(all) + ".");
  }
  throw QueryException("The product '" + std::string(value) + "' is ambiguous: " + Names(candidates) + ".");
}

}  // namespace zorv::ProductService
