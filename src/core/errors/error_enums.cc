/*
 * Builds the status and type vocabularies from the generated member tables, turns member names
 * into kebab and spaced texts, and matches typed values by comparing normalized forms. Each
 * vocabulary is computed once, on first use, and kept. Parse, StatusText and TypeText all check
 * values against those cached lists.
 */
#include "core/errors/error_enums.h"

#include "core/errors.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv::ErrorEnums {
namespace {

// Every member but the null one that closes the wire enumeration.
template <class E>
std::vector<E> Vocabulary() {
  // A member is kept only when its name equals its wire text, and the order of EnumMembers is
  // kept.
  std::vector<E> values;
  for (const auto& member : models::EnumMembers<E>())
    if (member.name == member.wire) values.push_back(static_cast<E>(member.value));
  return values;
}

template <class E>
std::string_view Name(E value) {
  // Searches the members by their numeric value and returns "" when none matches.
  for (const auto& member : models::EnumMembers<E>())
    if (member.value == static_cast<int32_t>(value)) return member.name;
  return {};
}

template <class E>
E ParseMember(const std::vector<E>& values, std::string_view text, std::string_view option) {
  // Both sides are normalized, so "customer action required", "Customer-Action-Required" and
  // "customeractionrequired" all match the same member. The error message lists the vocabulary in
  // kebab form.
  const std::string wanted = Normalize(text);
  for (E value : values)
    if (Normalize(Name(value)) == wanted) return value;
  std::string known;
  for (E value : values) known += (known.empty() ? "" : ", ") + Kebab(Name(value));
  throw QueryException("No value '" + std::string(text) + "' for " + std::string(option) + ". Known: " + known + ".");
}

template <class E>
std::string JoinKebab(const std::vector<E>& values) {
  std::string out;
  for (E value : values) out += (out.empty() ? "" : ", ") + Kebab(Name(value));
  return out;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const std::vector<models::ApplicationErrorStatus>& Statuses() {
  static const auto values = Vocabulary<models::ApplicationErrorStatus>();
  return values;
}

const std::vector<models::ApplicationErrorType>& Types() {
  static const auto values = Vocabulary<models::ApplicationErrorType>();
  return values;
}

std::string Kebab(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // A dash goes before every capital except the first: "ErrorOnClientSide" becomes
    // "error-on-client-side". Only ASCII capitals are handled, and each capital in a run gets its
    // own dash, so "ABC" becomes "a-b-c".
    if (i > 0 && IsUpper(name[i])) out += '-';
    out += Lower(name[i]);
  }
  return out;
}

std::string Spaced(std::string_view name) {
  std::string out;
  // The kebab words are joined with spaces, and then only the first ASCII letter is capitalized.
  for (const std::string& word : text::SplitTrimmed(Kebab(name), '-')) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string_view NameOf(models::ApplicationErrorStatus status) { return Name(status); }
std::string_view NameOf(models::ApplicationErrorType type) { return Name(type); }

// The null member is no status or type a person should read.
std::string StatusText(models::ApplicationErrorStatus status) {
  // The enum value is used as an index into Statuses(): any value at or past its size gives "".
  return static_cast<size_t>(status) < Statuses().size() ? Spaced(Name(status)) : std::string();
}
std::string TypeText(models::ApplicationErrorType type) {
  return static_cast<size_t>(type) < Types().size() ? Spaced(Name(type)) : std::string();
}

int32_t StatusNumber(models::ApplicationErrorStatus status) {
  static constexpr int32_t kNumbers[] = {0, 10, 20, 25, 30, 35, 36, 40, 50, 60, 100};
  // The status is used as an index into kNumbers; a negative index or one past the end gives 110.
  const auto index = static_cast<int32_t>(status);
  return index >= 0 && index < static_cast<int32_t>(std::size(kNumbers)) ? kNumbers[index] : 110;
}

std::string Normalize(std::string_view text) {
  std::string out;
  // Dashes, spaces of every kind and marks drop out; a letter of another script stays, so it
  // never matches a member by vanishing.
  for (size_t i = 0; i < text.size();) {
    // Decode moves `i` past the code point it reads.
    const char32_t cp = utf8::Decode(text, i);
    if (text::IsLetterOrDigit(cp)) utf8::Append(out, text::ToLowerInvariant(cp));
  }
  return out;
}

models::ApplicationErrorStatus Parse(const std::vector<models::ApplicationErrorStatus>& values, std::string_view text,
                                     std::string_view option) {
  return ParseMember(values, text, option);
}

models::ApplicationErrorType Parse(const std::vector<models::ApplicationErrorType>& values, std::string_view text,
                                   std::string_view option) {
  return ParseMember(values, text, option);
}

std::string KebabList(const std::vector<models::ApplicationErrorStatus>& values) { return JoinKebab(values); }
std::string KebabList(const std::vector<models::ApplicationErrorType>& values) { return JoinKebab(values); }

}  // namespace zorv::ErrorEnums
