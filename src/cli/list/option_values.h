// Values of list filter options: repeated and comma-separated values, and a raw
// filter JSON that "-" reads from standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorv {

struct CliContext;

namespace OptionValues {

// Every value, split at "," when asked, pieces trimmed of white space; empty pieces
// dropped, order and duplicates kept.
std::vector<std::string> Split(const std::vector<std::string>& values, bool split_commas);

// "-" reads all of standard input (trailing line breaks removed); any other value as it is.
std::optional<std::string> ReadFilterJson(const CliContext& context, const std::optional<std::string>& value);

}  // namespace OptionValues
}  // namespace zorv
