#include "core/settings/cli_config_store.h"

#include "core/errors.h"
#include "core/session/file_session_lock.h"
#include "util/atomic_file.h"
#include "util/json.h"

namespace zorv {
namespace {

// The file as it is; one that holds no settings is never overwritten.
CliConfig LoadForChange(const std::string& path) {
  std::optional<std::string> current = ReadFileIfExists(path);
  if (!current) return CliConfig::Empty();
  std::optional<CliConfig> config = CliConfigStore::Parse(*current);
  if (!config) {
    throw CliException("Cannot save the settings: '" + path +
                           "' is not a JSON object of text values and was left unchanged. Repair the file or "
                           "remove it, then try again.",
                       1, "error");
  }
  return *config;
}

// Beside the file a link names, so settings folders that link to one file take one lock.
std::unique_ptr<ISessionLockReleaser> LockSettings(const std::string& path) {
  return FileSessionLock(BesideTarget(path, CliConfigStore::kLockFileName), std::nullopt, "settings lock")
      .AcquireAsync({});  // creates the folder when missing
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

bool CliConfigStore::IsDamaged() const {
  try {
    std::optional<std::string> text = ReadFileIfExists(path_);
    return text && !Parse(*text);
  } catch (const std::system_error&) {
    return false;  // unreadable: the command that reads it reports that
  }
}

CliConfig CliConfigStore::Update(const std::function<std::optional<CliConfig>(const CliConfig&)>& change) const {
  // Reading a damaged file as empty is harmless; writing over it would lose the user's settings.
  auto lock = LockSettings(path_);
  CliConfig current = LoadForChange(path_);
  std::optional<CliConfig> changed = change(current);
  if (!changed) return current;
  WriteFileAtomically(path_, Serialize(*changed), 0600);
  return *changed;
}

void CliConfigStore::Save(const CliConfig& config) const {
  Update([&](const CliConfig&) { return std::optional<CliConfig>(config); });
}

void CliConfigStore::CheckCanSave() const {
  auto lock = LockSettings(path_);
  LoadForChange(path_);
  AtomicFile probe(path_, 0600);  // dropped unwritten
}

}  // namespace zorv
