/*
 * Builds the `zorv products` group and the output of its `current` and `list` subcommands; `use`
 * and `unset` come from ProductChoiceCommand. Each action opens an auth scope and asks
 * ProductService::Select for the active choice. It turns that choice into a record from
 * products_output.h and writes the record as JSON or as colored text. A stored choice is either a
 * GUID or a product name, so NameOf, ListedWithName and FindSelected match it against the listed
 * products. `current` also works signed out and gets names only through TryListProductsAsync,
 * while `list` needs a session.
 */
#include "cli/products/products_command.h"

#include <ostream>

#include "api/errors.h"
#include "api/session/zorv_api_session.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/help.h"
#include "cli/products/product_choice_command.h"
#include "core/auth/auth_service.h"
#include "core/auth/auth_session_scope.h"
#include "core/context.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv::ProductsCommand {
namespace {

// A name stands for itself; a GUID is named by the listed product with that id.
std::optional<std::string> NameOf(const std::string& value, const std::optional<std::vector<ProductInfo>>& products) {
  // A value that is not a GUID is returned as is, even with no list: "alpha" gives "alpha".
  std::optional<Guid> id = Guid::Parse(value);
  if (!id) return value;
  if (products)
    for (const auto& product : *products)
      if (product.Id == *id) return product.Name;
  // A GUID with no list, or one absent from it, has no name, so callers fall back to the id.
  return std::nullopt;
}

// The first product whose name matches ignoring case wins, so "ALPHA" finds a listed "Alpha".
std::optional<Guid> ListedWithName(const std::vector<ProductInfo>& products, const std::string& name) {
  for (const auto& product : products)
    if (text::EqualsIgnoreCase(product.Name, name)) return product.Id;
  return std::nullopt;
}

void AddCurrent(Command& group, const CliContext& context) {
  Command* current = group.AddCommand("current", "Show the product the next call uses and where that comes from.");
  current->SetAction([context](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      AuthSessionScope scope = AuthSessionScope::Open(context);
      const CliConfig& config = scope.Config.Config;
      // The first argument is std::nullopt, so the choice comes only from config, the environment
      // lookup and the current directory.
      std::optional<ProductSelection> selection =
          ProductService::Select(std::nullopt, config, context.GetEnvironmentVariable, context.CurrentDirectory);
      std::vector<ProductPathMapping> mappings = ProductPaths::List(config);
      // Empty when signed out or when the portal fails; CurrentOutput then keeps the stored values
      // without names.
      std::optional<std::vector<ProductInfo>> products = TryListProductsAsync(context, scope, result.cancel);
      ProductCurrentOutput output = CurrentOutput(selection, mappings, products);
      if (result.Json()) {
        result.Out() << JsonDocument(output);
      } else {
        WriteCurrent(result.Out(), output, selection, context.OutputPalette());
      }
      // The state is the answer: no product is exit code 1 without error output.
      return output.Selected ? ExitCodes::Success : ExitCodes::Error;
    });
  });
}

void AddList(Command& group, const CliContext& context) {
  Command* list = group.AddCommand("list", "List the products you can see.");
  list->SetAction([context](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      // Unlike `current`, this opens a session up front, and errors from ListAsync are left to
      // ExecuteAsync.
      auto [scope, session] = AuthSessionScope::OpenSession(context);
      std::vector<ProductInfo> products = ProductService::ListAsync(*session, result.cancel);
      std::optional<ProductSelection> selection = ProductService::Select(
          std::nullopt, scope.Config.Config, context.GetEnvironmentVariable, context.CurrentDirectory);
      ProductsListOutput output = ListOutput(products, selection);
      if (result.Json()) {
        result.Out() << JsonDocument(output);
      } else {
        WriteList(RichTables::CreateConsole(result.Out(), context.OutputPalette(), context.TableWidth()), output,
                  selection);
      }
      // An empty list is still a success; WriteList prints a notice instead of a table.
      return ExitCodes::Success;
    });
  });
}

}  // namespace

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand("products", "List the products and choose the one to work in.");
  AddCurrent(*group, context);
  AddList(*group, context);
  ProductChoiceCommand::AddUnset(*group, context);
  ProductChoiceCommand::AddUse(*group, context);
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

// The default case catches every other enumerator, so any of them also prints "default".
std::string SourceName(ProductSource source) {
  switch (source) {
    case ProductSource::Option: return "option";
    case ProductSource::Environment: return "environment";
    case ProductSource::Path: return "path";
    default: return "default";
  }
}

std::string Describe(const ProductSelection& selection) {
  switch (selection.Source) {
    case ProductSource::Option: return "option --product";
    case ProductSource::Environment: return std::string("environment ") + ProductService::kEnvironmentVariable;
    case ProductSource::Path: return "folder " + selection.Path.value_or("");
    default: return "default";
  }
}

std::optional<std::vector<ProductInfo>> TryListProductsAsync(const CliContext& context, const AuthSessionScope& scope,
                                                             const CancellationToken& cancel) {
  // Checked before the host, so a signed-out user never needs a valid host here.
  if (!AuthService::GetStatus(*scope.Store).IsSignedIn) return std::nullopt;
  Uri host = scope.Config.Resolver.ResolveHost();
  // Being signed in somewhere, but not at the resolved host, also gives no list, so no session is
  // created for that host.
  if (!AuthService::GetStatus(*scope.Store, host.SchemeAndAuthority()).IsSignedIn) return std::nullopt;
  try {
    return ProductService::ListAsync(*scope.CreateSession(context, host), cancel);
  } catch (const ZorvApiException&) {
    return std::nullopt;  // the names are a courtesy; the choice itself needs no portal
  }
}

std::optional<Guid> FindSelected(const std::vector<ProductInfo>& products,
                                 const std::optional<ProductSelection>& selection) {
  if (!selection) return std::nullopt;
  // A GUID must belong to a listed product; an unlisted GUID selects nothing here, though
  // `current` still reports it.
  if (std::optional<Guid> id = Guid::Parse(selection->Value)) {
    for (const auto& product : products)
      if (product.Id == *id) return *id;
    return std::nullopt;
  }
  // A name is looked up ignoring case, so "alpha" selects the listed "Alpha".
  return ListedWithName(products, selection->Value);
}

ProductCurrentOutput CurrentOutput(const std::optional<ProductSelection>& selection,
                                   const std::vector<ProductPathMapping>& mappings,
                                   const std::optional<std::vector<ProductInfo>>& products) {
  ProductCurrentOutput output;
  // True for any selection, even one that names no listed product.
  output.Selected = selection.has_value();
  if (selection) {
    // A GUID value gives the Id without needing the list; a name gets an Id only when the list
    // contains it.
    if (std::optional<Guid> id = Guid::Parse(selection->Value)) {
      output.Id = id->ToString();
    } else if (products) {
      if (std::optional<Guid> listed = ListedWithName(*products, selection->Value)) output.Id = listed->ToString();
    }
    // Name is the value itself for a name, or the listed name for a GUID.
    output.Name = NameOf(selection->Value, products);
    output.Source = SourceName(selection->Source);
    output.Path = selection->Path;
  }
  for (const auto& mapping : mappings)
    output.Paths.push_back({mapping.Path, mapping.ProductId, NameOf(mapping.ProductId, products)});
  return output;
}

ProductsListOutput ListOutput(const std::vector<ProductInfo>& products,
                              const std::optional<ProductSelection>& selection) {
  std::optional<Guid> selected = FindSelected(products, selection);
  ProductsListOutput output;
  // Source stays empty when the selection names no listed product, and WriteList reads that as
  // nothing selected.
  if (selected) output.Source = SourceName(selection->Source);
  for (const auto& product : products)
    output.Products.push_back({product.Id.ToString(), product.Name, selected && product.Id == *selected});
  return output;
}

std::string NoProductHint(const Palette& palette) {
  return palette.Yellow("No product selected.") + " Run " + palette.Cyan("'zorv products use <name>'") + ".";
}

void WriteCurrent(std::ostream& writer, const ProductCurrentOutput& output,
                  const std::optional<ProductSelection>& selection, const Palette& palette) {
  if (selection) {
    // Fallback order: listed name, then the parsed GUID, then the raw stored value.
    std::string shown = output.Name ? *output.Name : output.Id ? *output.Id : selection->Value;
    writer << palette.Dim("Product:") << ' ' << palette.Bold(utf8::ForTerminalLine(shown)) << ' '
           << palette.Dim("(" + utf8::ForTerminalLine(Describe(*selection)) + ")") << '\n';
  } else {
    writer << NoProductHint(palette) << '\n';
  }
  // The folder section is printed only when at least one folder has its own product.
  if (output.Paths.empty()) return;
  writer << palette.Dim("Folders with their own product:") << '\n';
  for (const auto& mapping : output.Paths)
    writer << "  " << utf8::ForTerminalLine(mapping.Path) << ' ' << palette.Dim("->") << ' '
           << palette.Bold(utf8::ForTerminalLine(mapping.ProductName.value_or(mapping.ProductId))) << '\n';
}

void WriteList(const RichTables::Console& console, const ProductsListOutput& output,
               const std::optional<ProductSelection>& selection) {
  std::ostream& writer = *console.Out;
  // An empty list prints neither a table nor the hint.
  if (output.Products.empty()) {
    writer << "No products found.\n";
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const auto& product : output.Products)
    rows.push_back({product.Name, product.Id, product.Selected && selection ? Describe(*selection) : ""});
  RichTables::Write(console, {"Name", "Id", "Selected by"}, rows,
                    {CellStyle::Teal(), CellStyle::Grey(), CellStyle{"32"}}, {false, true, false});
  // The hint also appears when a selection exists but matches no listed product.
  if (!output.Source) writer << NoProductHint(console.Colors) << '\n';
}

}  // namespace zorv::ProductsCommand
