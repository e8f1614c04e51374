#include "cli/list/option_values.h"

#include <string_view>

#include "core/context.h"

namespace zorv::OptionValues {
namespace {

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t begin = s.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kSpace) - begin + 1);
}

}  // namespace

std::vector<std::string> Split(const std::vector<std::string>& values, bool split_commas) {
  std::vector<std::string> pieces;
  for (std::string_view value : values) {
    for (;;) {
      const size_t comma = split_commas ? value.find(',') : std::string_view::npos;
      std::string_view piece = Trim(value.substr(0, comma));
      if (!piece.empty()) pieces.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      value.remove_prefix(comma + 1);
    }
  }
  return pieces;
}

std::optional<std::string> ReadFilterJson(const CliContext& context, const std::optional<std::string>& value) {
  if (value && *value == "-") return context.Input->ReadAllStandardInput();
  return value;
}

}  // namespace zorv::OptionValues
