/*
 * Implements the header list and request assembly: headers stay name-value pairs in the order
 * added with case-insensitive lookup, and Uri expands the template, looking each name up among
 * path values first and query values second.
 */
#include "api/runtime/request_information.h"

namespace zorv {

void RequestHeaders::Add(std::string name, std::string value) {
  entries_.emplace_back(std::move(name), std::move(value));
}

bool RequestHeaders::TryAdd(std::string name, std::string value) {
  if (ContainsKey(name)) return false;
  Add(std::move(name), std::move(value));
  return true;
}

bool RequestHeaders::ContainsKey(std::string_view name) const { return FindHeader(entries_, name).has_value(); }

void RequestHeaders::Remove(std::string_view name) {
  // Removes every entry of that name in any case, which is why SetJsonContent ends with exactly
  // one Content-Type.
  std::erase_if(entries_, [&](const auto& entry) { return SameHeaderName(entry.first, name); });
}

std::optional<std::string> RequestHeaders::Get(std::string_view name) const { return FindHeader(entries_, name); }

void RequestHeaders::AddAll(const RequestHeaders& other) {
  // Uses Add, not TryAdd, so names already present are added again and may then appear twice.
  for (const auto& [name, value] : other.entries_) Add(name, value);
}

void RequestInformation::SetJsonContent(std::string json) {
  Content = std::move(json);
  Headers.Remove("Content-Type");
  Headers.Add("Content-Type", "application/json");
}

std::string RequestInformation::Uri() const {
  return ExpandUriTemplate(UrlTemplate, [this](std::string_view name) -> const UriValue* {
    if (auto it = PathParameters.find(name); it != PathParameters.end()) return &it->second;
    if (auto it = QueryParameters.find(name); it != QueryParameters.end()) return &it->second;
    return nullptr;
  });
}

}  // namespace zorv
