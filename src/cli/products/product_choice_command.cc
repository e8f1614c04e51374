/*
 * Adds the `use` and `unset` subcommands, which store or remove a product choice in the CLI
 * config. A choice is either the default or tied to a folder. KeyFor turns the optional --path
 * into the config key: the plain product setting key, or a prefix followed by the canonical
 * folder. `use` checks its input locally, opens a signed-in session to list the products, resolves
 * the name and writes the product's GUID under the key. `unset` opens only the config file and
 * removes the key when it is present. Both commands print JSON or coloured text.
 */
#include "cli/products/product_choice_command.h"

#include <ostream>

#include "api/session/zorv_api_session.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/products/products_output.h"
#include "core/auth/auth_session_scope.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/products/product_service.h"
#include "core/settings/cli_settings.h"
#include "core/settings/config_scope.h"
#include "core/settings/product_paths.h"
#include "util/utf8.h"

namespace zorv::ProductChoiceCommand {
namespace {

// A GUID must name a listed product; anything else is a name or its beginning.
ProductInfo Choose(const std::vector<ProductInfo>& products, const std::string& name) {
  // Text that parses as a GUID is never treated as a name, so an unlisted GUID is a usage error
  // even if some product name starts with it.
  if (std::optional<Guid> id = Guid::Parse(name)) {
    for (const auto& product : products)
      if (product.Id == *id) return product;
    throw CliException::Usage("No product with the GUID '" + name + "'. Run 'zorv products list'.");
  }
  return ProductService::Find(products, name);
}

}  // namespace

ChoiceKey KeyFor(const std::optional<std::string>& path, const std::string& current_directory) {
  // Without --path the choice is the default: the product setting's own key and no folder.
  if (!path) return {CliSettings::Product().Key, std::nullopt};
  // Only a relative path with a relative current directory is rejected; an absolute --path still
  // works when the current folder is gone, e.g. "/srv/app" passes where "." does not.
  if (!current_directory.starts_with('/') && !path->starts_with('/'))
    throw IoFailure(std::errc::no_such_file_or_directory, "The current folder no longer exists, so '" + *path +
                                                              "' cannot be found from it. Give --path as a full path.");
  std::string folder = ProductPaths::Canonical(*path, current_directory);
  // config.json holds text: such a folder would be stored, and looked for, under another name.
  if (!utf8::IsValid(folder))
    throw CliException::Usage("The folder '" + utf8::Repair(folder) +
                              "' has a name that is not valid UTF-8: config.json cannot keep a product for it.");
  // The key is the prefix followed by the canonical folder, and the folder is returned as well for
  // the output.
  return {std::string(ProductPaths::kKeyPrefix) + folder, folder};
}

void AddUse(Command& group, const CliContext& context) {
  Command* use = group.AddCommand("use", "Choose the default product, or the product of a folder.");
  CLI::Option* name =
      use->AddArgument("name", "Name of the product (case-insensitive, a unique beginning is enough) or its GUID.");
  CLI::Option* path = use->AddText("--path",
                                   "Use the product only in this folder and below ('.' for the current folder). "
                                   "Without it the product becomes the default.");
  use->SetAction([context, name, path](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      const std::string value = *ParseResult::Text(name);
      // The name and the key are both checked before the session is opened, so bad input fails
      // without any request to the portal.
      ProductService::RequireName(value);
      const ChoiceKey key = KeyFor(ParseResult::Text(path), context.CurrentDirectory);

      auto [scope, session] = AuthSessionScope::OpenSession(context);
      // The product is resolved against the full list from the portal, so a name that is not
      // listed fails here, before anything is written.
      const ProductInfo product = Choose(ProductService::ListAsync(*session, result.cancel), value);
      const std::string id = product.Id.ToString();
      // The callback always returns a changed config, so any earlier choice under the same key is
      // replaced by this GUID.
      scope.Config.Store.Update([&](const CliConfig& now) { return std::optional<CliConfig>(now.With(key.Key, id)); });

      if (result.Json()) {
        result.Out() << JsonDocument(ProductUseOutput{id, product.Name, key.Scope(), key.Folder});
        return ExitCodes::Success;
      }
      const Palette palette = context.OutputPalette();
      // The product name comes from the portal, so it is made safe for a single terminal line
      // before it is printed.
      const std::string chosen =
          palette.Bold(utf8::ForTerminalLine(product.Name)) + " " + palette.Dim("(" + id + ")") + ".";
      if (key.Folder) {
        result.Out() << palette.Green("Product") << " of " << palette.Bold(utf8::ForTerminalLine(*key.Folder))
                     << " and below is now " << chosen << '\n';
      } else {
        result.Out() << palette.Green("Default product") << " is now " << chosen << '\n';
      }
      return ExitCodes::Success;
    });
  });
}

void AddUnset(Command& group, const CliContext& context) {
  Command* unset = group.AddCommand("unset", "Remove the default product, or the product of a folder.");
  CLI::Option* path = unset->AddText(
      "--path", "Remove the product of this folder ('.' for the current folder) instead of the default product.");
  unset->SetAction([context, path](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      const ChoiceKey key = KeyFor(ParseResult::Text(path), context.CurrentDirectory);
      // Only the file: an invalid stored default can be removed here without a sign-in.
      ConfigScope scope = ConfigScope::Open(context);
      bool removed = false;
      // The callback returns no config when the key is absent, and `removed` records which case
      // occurred for the output below.
      scope.Store.Update([&](const CliConfig& now) -> std::optional<CliConfig> {
        removed = now.Get(key.Key).has_value();
        if (!removed) return std::nullopt;
        return now.Without(key.Key);
      });

      if (result.Json()) {
        result.Out() << JsonDocument(ProductUnsetOutput{key.Scope(), key.Folder, removed});
        return ExitCodes::Success;
      }
      const Palette palette = context.OutputPalette();
      if (removed) {
        result.Out() << palette.Green("Removed") << " the "
                     << (key.Folder ? "product of " + palette.Bold(utf8::ForTerminalLine(*key.Folder))
                                    : "default product")
                     << ".\n";
      } else {
        // A missing choice is not an error: both branches end with Success.
        result.Out() << "Nothing to remove: no "
                     << (key.Folder ? "product for " + utf8::ForTerminalLine(*key.Folder) : "default product")
                     << " is set.\n";
      }
      return ExitCodes::Success;
    });
  });
}

}  // namespace zorv::ProductChoiceCommand
