// `zorv products`: which product the next command uses and why, the products
// the user can see, and the default or per-folder choice.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/output/rich_tables.h"
#include "cli/products/products_output.h"
#include "core/products/product_service.h"
#include "core/settings/product_paths.h"
#include "util/cancellation.h"
#include "util/palette.h"

namespace zorv {

class Command;
struct AuthSessionScope;
struct CliContext;

namespace ProductsCommand {

Command* Create(Command& parent, const CliContext& context);

// "option", "environment", "path", "default" (JSON).
std::string SourceName(ProductSource source);
// "option --product", "environment ZORV_PRODUCT", "folder <path>", "default" (text).
std::string Describe(const ProductSelection& selection);

// The product list when signed in at the configured host; none when not signed in or
// when the portal fails (other failures pass).
std::optional<std::vector<ProductInfo>> TryListProductsAsync(const CliContext& context, const AuthSessionScope& scope,
                                                             const CancellationToken& cancel);

// The id of the listed product the selection denotes: its GUID, or a name equal ignoring case.
std::optional<Guid> FindSelected(const std::vector<ProductInfo>& products,
                                 const std::optional<ProductSelection>& selection);

ProductCurrentOutput CurrentOutput(const std::optional<ProductSelection>& selection,
                                   const std::vector<ProductPathMapping>& mappings,
                                   const std::optional<std::vector<ProductInfo>>& products);
ProductsListOutput ListOutput(const std::vector<ProductInfo>& products, const std::optional<ProductSelection>& selection);

void WriteCurrent(std::ostream& writer, const ProductCurrentOutput& output,
                  const std::optional<ProductSelection>& selection, const Palette& palette);
void WriteList(const RichTables::Console& console, const ProductsListOutput& output,
               const std::optional<ProductSelection>& selection);

// "No product selected. Run 'zorv products use <name>'."
std::string NoProductHint(const Palette& palette);

}  // namespace ProductsCommand
}  // namespace zorv
