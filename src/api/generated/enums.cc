/*
 * Builds each enumeration's member table from its list in enums.h and looks values up in it.
 * Finding a wire string from a value is a linear scan. Reading text tries the exact wire string
 * first, then a member name in any case, then a decimal number.
 */
#include "api/generated/enums.h"

#include "util/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace zorv::models {
namespace {

#define ZORV_STRINGIFY_(x) #x
#define ZORV_STRINGIFY(x) ZORV_STRINGIFY_(x)
// An ordinary member gets its spelled-out identifier as both name and wire string, for example {4,
// "Fixed", "Fixed"}.
#define ZORV_ENUM_TABLE_MEMBER(name, value) EnumMember{value, #name, #name},
// The two-step stringify lets ZORV_NULL_SENTINEL_NAME expand first; stringizing it directly would
// give the macro's own name.
#define ZORV_ENUM_TABLE_SENTINEL(value) \
  EnumMember{value, ZORV_STRINGIFY(ZORV_NULL_SENTINEL_NAME), ZORV_NULL_SENTINEL_WIRE},
#define ZORV_ENUM_TABLE(Name) \
  constexpr EnumMember k##Name[] = {ZORV_ENUM_##Name(ZORV_ENUM_TABLE_MEMBER, ZORV_ENUM_TABLE_SENTINEL)};
ZORV_ENUMS(ZORV_ENUM_TABLE)

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  // std::from_chars refuses a '+', so one is dropped here. "+7" gives 7, while "+", "++7" and "7x"
  // give nullopt.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

#define ZORV_DEFINE_ENUM_MEMBERS(Name)              \
  template <>                                       \
  std::span<const EnumMember> EnumMembers<Name>() { \
    return k##Name;                                 \
  }
ZORV_ENUMS(ZORV_DEFINE_ENUM_MEMBERS)

std::optional<std::string_view> WireString(std::span<const EnumMember> members, int32_t value) {
  for (const auto& m : members)
    if (m.value == value) return m.wire;
  return std::nullopt;
}

std::optional<int32_t> ParseEnumText(std::span<const EnumMember> members, std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const auto& m : members)
    if (m.wire == text) return m.value;
  for (const auto& m : members)
    if (text::AsciiEqualsIgnoreCase(m.name, text)) return m.value;
  return ParseWholeNumber(text);
}

}  // namespace zorv::models
