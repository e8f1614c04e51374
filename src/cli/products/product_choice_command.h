// `zorv products use` and `zorv products unset`: the stored choice of the
// default product or of a folder's product in config.json.
#pragma once

#include <optional>
#include <string>

namespace zorv {

class Command;
struct CliContext;

namespace ProductChoiceCommand {

void AddUse(Command& group, const CliContext& context);
void AddUnset(Command& group, const CliContext& context);

// The setting a choice is stored under: "product", or "product.path:" + the folder.
struct ChoiceKey {
  std::string Key;
  std::optional<std::string> Folder;  // canonical; none for the default product

  std::string Scope() const { return Folder ? "path" : "default"; }
};

// `path` is the "--path" value, resolved against `current_directory`.
ChoiceKey KeyFor(const std::optional<std::string>& path, const std::string& current_directory);

}  // namespace ProductChoiceCommand
}  // namespace zorv
