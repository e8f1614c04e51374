/*
 * Flattens repeated option values into trimmed pieces and resolves a --filter-json value of "-" by
 * reading standard input through the context's Input; any other value, or none, is returned as it
 * came.
 */
#include "cli/list/option_values.h"

#include <string_view>

#include "core/context.h"
#include "util/text.h"

namespace zorv::OptionValues {

std::vector<std::string> Split(const std::vector<std::string>& values, bool split_commas) {
  std::vector<std::string> pieces;
  for (const std::string& value : values) {
    if (split_commas) {
      for (auto& piece : text::SplitTrimmed(value, ',')) pieces.push_back(std::move(piece));
    } else if (std::string piece(text::Trim(value)); !piece.empty()) {
      pieces.push_back(std::move(piece));
    }
  }
  return pieces;
}

std::optional<std::string> ReadFilterJson(const CliContext& context, const std::optional<std::string>& value) {
  if (value && *value == "-") return context.Input->ReadAllStandardInput();
  return value;
}

}  // namespace zorv::OptionValues
