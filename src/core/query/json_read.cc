/*
 * Looks up object properties by a case-insensitive name and reads them as typed optionals. Every
 * reader goes through Property, which walks the object's members and returns the first whose key
 * matches. The reader then checks the value's JSON type and yields nullopt for anything else.
 * Child, Elements and Items return pointers into the given Json, so they are usable only while
 * that document lives. ObjectLabel builds display labels from a prefix, an optional number and a
 * name.
 */
#include "core/query/json_read.h"

#include "util/text.h"

#include <cctype>

namespace zorv {

namespace JsonRead {
namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Each character of an ASCII name is one byte, and a key folds to it only with as many
// characters of one to four bytes each: the length alone tells most keys of a large
// object apart, which keeps a lookup from decoding every key.
bool NameMatches(std::string_view key, std::string_view name, bool ascii_name) {
  if (ascii_name) {
    // A key shorter than the name, or longer than four bytes per name character, cannot fold to
    // it: for a 3-letter name only keys of 3 to 12 bytes reach a comparison.
    if (key.size() < name.size() || key.size() > 4 * name.size()) return false;
    // A key of exactly the name's byte length can match only if each of its characters is one
    // byte, so a plain ASCII comparison settles it.
    if (key.size() == name.size()) return text::AsciiEqualsIgnoreCase(key, name);
  }
  // Non-ASCII names, and keys longer than the name, need the general comparison.
  return text::EqualsIgnoreCase(key, name);
}

}  // namespace

const Json* Property(const Json* element, std::string_view name) {
  if (!element || !element->is_object()) return nullptr;
  // Worked out once per lookup, so that NameMatches does not rescan the name for every key.
  const bool ascii_name = IsAscii(name);
  for (auto it = element->begin(); it != element->end(); ++it) {
    if (NameMatches(it.key(), name, ascii_name)) return &it.value();
  }
  return nullptr;
}

const Json* Property(const Json& element, std::string_view name) { return Property(&element, name); }

std::optional<std::string> Text(const Json& element, std::string_view name) {
  const Json* v = Property(element, name);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<Guid> Id(const Json& element, std::string_view name) {
  auto text = Text(element, name);
  if (!text) return std::nullopt;
  return Guid::Parse(*text);
}

std::optional<DateTimeOffset> Date(const Json& element, std::string_view name) {
  auto text = Text(element, name);
  if (!text) return std::nullopt;
  return DateTimeOffset::Parse(*text);
}

std::optional<int> Int(const Json& element, std::string_view name) {
  const Json* v = Property(element, name);
  if (!v) return std::nullopt;
  // There is no type check here: json::Int32 decides which values read as a 32-bit integer.
  return json::Int32(*v);
}

std::optional<bool> Bool(const Json& element, std::string_view name) {
  const Json* v = Property(element, name);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

const Json* Child(const Json& element, std::string_view name) {
  const Json* v = Property(element, name);
  return v && v->is_object() ? v : nullptr;
}

std::vector<const Json*> Elements(const Json& element, std::string_view name) {
  std::vector<const Json*> out;
  const Json* v = Property(element, name);
  if (!v || !v->is_array()) return out;
  out.reserve(v->size());
  for (const auto& item : *v) out.push_back(&item);
  return out;
}

std::vector<const Json*> Items(const Json& document) {
  if (!document.is_object()) return {};
  return Elements(document, "value");
}

}  // namespace JsonRead

namespace ObjectLabel {

std::string Code(std::string_view prefix, std::optional<int> number) {
  if (!number) return "";
  // Prefix "T" and number 10211 give "T10211".
  return std::string(prefix) + std::to_string(*number);
}

std::string Create(std::string_view prefix, std::optional<int> number, std::string_view name) {
  if (!number) return std::string(name);
  if (name.empty()) return Code(prefix, number);
  // Prefix "T", number 5 and name "Pump" give "T5 - Pump".
  return Code(prefix, number) + " - " + std::string(name);
}

}  // namespace ObjectLabel
}  // namespace zorv
