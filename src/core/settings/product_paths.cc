/*
 * Turns folder paths into the canonical form used in config keys and looks up per-folder product
 * choices. Find walks from the canonical start folder up through its parents until a key with a
 * value matches, or until the root has been tried.
 */
#include "core/settings/product_paths.h"

#include <algorithm>
#include <filesystem>

#include "core/settings/cli_paths.h"
#include "util/text.h"

namespace zorv::ProductPaths {
namespace {

std::string FullPath(std::string_view path, const std::optional<std::string>& base) {
  // A full path needs no current folder, which may be gone.
  if (!path.empty() && path.front() == '/') return std::string(path);
  // A relative base is itself made full against the current folder first.
  std::string root = base ? FullPath(*base, std::nullopt) : std::filesystem::current_path().string();
  return CliPaths::Absolute(std::string(path), root);
}

std::string Parent(const std::string& canonical) {
  // The path is canonical, so it has a slash. A child of the root, such as "/x", has its slash at
  // 0 and gives "/".
  auto slash = canonical.find_last_of('/');
  return slash == 0 ? "/" : canonical.substr(0, slash);
}

}  // namespace

std::string Canonical(std::string_view path, const std::optional<std::string>& base) {
  if (path.empty()) path = ".";
  std::string full = FullPath(path, base);
  std::string normal = std::filesystem::path(full).lexically_normal().string();
  // POSIX lets "//" start a path with its own meaning; zorv's keys use one form.
  while (normal.size() > 1 && normal[0] == '/' && normal[1] == '/') normal.erase(0, 1);
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string Key(std::string_view path, const std::optional<std::string>& base) {
  return std::string(kKeyPrefix) + Canonical(path, base);
}

std::optional<ProductPathMapping> Find(const CliConfig& config, std::string_view start) {
  std::string folder = Canonical(start);
  for (;;) {
    if (auto value = config.Get(std::string(kKeyPrefix) + folder); value && !value->empty())
      return ProductPathMapping{folder, *value};
    if (folder == "/") return std::nullopt;
    folder = Parent(folder);
  }
}

std::vector<ProductPathMapping> List(const CliConfig& config) {
  std::vector<ProductPathMapping> mappings;
  for (const auto& [key, value] : config.Values()) {
    // The prefix test ignores case, as the map does, so keys written with another case are listed
    // as well.
    if (key.size() >= kKeyPrefix.size() && text::AsciiStartsWithIgnoreCase(key, kKeyPrefix))
      mappings.push_back({key.substr(kKeyPrefix.size()), value});
  }
  std::stable_sort(mappings.begin(), mappings.end(), [](const auto& a, const auto& b) {
    // stable_sort keeps the map order among paths that are equal ignoring case, so "/x/Work" stays
    // before "/x/work".
    return text::CompareIgnoreCase(a.Path, b.Path) < 0;
  });
  return mappings;
}

}  // namespace zorv::ProductPaths
