/*
 * Holds the table of known settings and the normalisers that check their values. Host and Product
 * pick table rows by position, so they depend on the order of the table.
 */
#include "core/settings/cli_settings.h"

#include "core/settings/zorv_host.h"
#include "util/guid.h"
#include "util/text.h"

namespace zorv::CliSettings {

const std::vector<SettingDefinition>& All() {
  // The table is built on first use and kept for the life of the program, so the references and
  // pointers handed out stay valid.
  static const std::vector<SettingDefinition> all{
      {"host", "Base URL of the ZORV, without /api (the API is served below <host>/api).", "ZORV_HOST",
       std::string(kDefaultHost), &NormalizeHost},
      {"product", "Default product (GUID). Set it with 'zorv products use <name>'.", std::nullopt, "",
       &NormalizeProduct},
  };
  return all;
}

const SettingDefinition& Host() { return All()[0]; }
const SettingDefinition& Product() { return All()[1]; }

const SettingDefinition* Find(std::string_view key) {
  for (const auto& definition : All())
    if (text::EqualsIgnoreCase(definition.Key, key)) return &definition;
  return nullptr;
}

NormalizeResult NormalizeHost(const std::optional<std::string>& value) {
  HostParseResult parsed = ZorvHost::TryParse(value);
  if (!parsed.Success) return {false, "", parsed.Error};
  std::string normalized = parsed.Value->ToString();
  while (!normalized.empty() && normalized.back() == '/') normalized.pop_back();
  return {true, normalized, std::nullopt};
}

NormalizeResult NormalizeProduct(const std::optional<std::string>& value) {
  // A blank or missing value means no product and succeeds with an empty value. A GUID that
  // IsEmpty reports is refused, the same as text that is not a GUID.
  if (!value || text::IsBlank(*value)) return {true, "", std::nullopt};
  std::optional<Guid> guid = Guid::Parse(text::Trim(*value));
  if (guid && !guid->IsEmpty()) return {true, guid->ToString(), std::nullopt};
  return {false, "", "Expected a product GUID. Use 'zorv products use <name>' to choose a product by name."};
}

}  // namespace zorv::CliSettings
