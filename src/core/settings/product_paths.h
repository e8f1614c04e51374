// Per-folder product choices, kept in config.json under the keys
// "product.path:" + the folder's full path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/cli_config.h"

namespace zorv {

struct ProductPathMapping {
  std::string Path;       // canonical folder path
  std::string ProductId;  // as stored; a lower-case hyphenated GUID when zorv wrote it

  bool operator==(const ProductPathMapping&) const = default;
};

namespace ProductPaths {

inline constexpr std::string_view kKeyPrefix = CliConfig::kFolderKeyPrefix;

// The full path of `path` (relative to `base`, else to the current folder), with "." and ".."
// resolved lexically and no trailing "/" except for the root.
std::string Canonical(std::string_view path, const std::optional<std::string>& base = std::nullopt);
std::string Key(std::string_view path, const std::optional<std::string>& base = std::nullopt);

// The mapping of `start` or its nearest parent folder that has a non-empty value; folders
// compare byte for byte.
std::optional<ProductPathMapping> Find(const CliConfig& config, std::string_view start);

// Every mapping, sorted by path ignoring case.
std::vector<ProductPathMapping> List(const CliConfig& config);

}  // namespace ProductPaths
}  // namespace zorv
