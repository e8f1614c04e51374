// The product a command works in: chosen from the "--product" option, then
// ZORV_PRODUCT, then the nearest folder mapping, then the stored default
// (Select, no request), and turned into the product's id (ResolveAsync).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/cancellation.h"
#include "util/guid.h"

namespace zorv {

class CliConfig;
class ZorvApiSession;

enum class ProductSource { Option = 0, Environment = 1, Path = 2, Default = 3 };

// One product of the portal's list.
struct ProductInfo {
  Guid Id;
  std::string Name;

  bool operator==(const ProductInfo&) const = default;
};

// The product asked for, before resolution: a GUID text or a name.
struct ProductSelection {
  std::string Value;
  ProductSource Source = ProductSource::Option;
  std::optional<std::string> Path;  // the mapped folder when Source is Path

  bool operator==(const ProductSelection&) const = default;
};

struct ResolvedProduct {
  Guid Id;
  std::optional<std::string> Name;  // none when the product was named by GUID
  ProductSource Source = ProductSource::Option;
  std::optional<std::string> Path;

  bool operator==(const ResolvedProduct&) const = default;
};

namespace ProductService {

inline constexpr const char* kEnvironmentVariable = "ZORV_PRODUCT";
inline constexpr const char* kNoProduct =
    "No product selected. Run 'zorv products list', then 'zorv products use <name>' (or pass --product <name>).";

using EnvironmentReader = std::function<std::optional<std::string>(std::string_view)>;

// None when nothing selects a product. SettingsException for an invalid stored default,
// which only counts when no other source selects.
std::optional<ProductSelection> Select(const std::optional<std::string>& option, const CliConfig& config,
                                       const EnvironmentReader& environment, const std::string& current_directory);

// SettingsException kNoProduct without a selection.
ProductSelection Require(const std::optional<ProductSelection>& selection);

// A GUID is taken as it is, without a request; a name is looked up in the product list.
ResolvedProduct ResolveAsync(ZorvApiSession& session, const ProductSelection& selection,
                             const CancellationToken& cancel);

// The products the signed-in user can see, by name; none without an id.
std::vector<ProductInfo> ListAsync(ZorvApiSession& session, const CancellationToken& cancel);

// A blank name would take the first product by its beginning: QueryException before any request.
void RequireName(std::string_view value);

// The product an exact name (ignoring case) or a unique beginning denotes; QueryException otherwise.
const ProductInfo& Find(const std::vector<ProductInfo>& products, std::string_view value);

}  // namespace ProductService
}  // namespace zorv
