#include "core/settings/cli_config_store.h"

#include "core/errors.h"
#include "util/atomic_file.h"
#include "util/json.h"

namespace zorv {
namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<CliConfig> CliConfigStore::Parse(std::string_view text) {
  if (text::IsBlank(text)) return CliConfig::Empty();
  std::optional<Json> doc = json::TryParse(text);
  if (!doc) return std::nullopt;
  if (doc->is_null()) return CliConfig::Empty();
  if (!doc->is_object()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> entries;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    if (it.value().is_null()) continue;
    if (!it.value().is_string()) return std::nullopt;
    const auto& value = it.value().get_ref<const std::string&>();
    if (!text::IsBlank(value)) entries.emplace_back(it.key(), value);
  }
  return CliConfig(entries);
}

std::string CliConfigStore::Serialize(const CliConfig& config) {
  Json doc = Json::object();
  for (const auto& [key, value] : config.Values()) doc[key] = value;
  return json::Write(doc);
}

CliConfig CliConfigStore::Load() const {
  std::optional<std::string> text = ReadFileIfExists(path_);
  if (!text) return CliConfig::Empty();
  return Parse(*text).value_or(CliConfig::Empty());
}

void CliConfigStore::Save(const CliConfig& config) const {
  // Reading a damaged file as empty is harmless; writing over it would lose the user's settings.
  if (std::optional<std::string> current = ReadFileIfExists(path_); current && !Parse(*current)) {
    throw CliException("Cannot save the settings: '" + path_ +
                           "' is not a JSON object of text values and was left unchanged. Repair the file or "
                           "remove it, then try again.",
                       1, "error");
  }
  if (std::string folder = FolderOf(path_); !folder.empty()) CreateDirectories(folder, 0700);
  WriteFileAtomically(path_, Serialize(config), 0600);
}

}  // namespace zorv
