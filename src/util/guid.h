// 128-bit identifiers as the portal writes them.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

class Guid {
 public:
  constexpr Guid() = default;
  explicit Guid(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

  // Accepts 32 digits, the hyphenated form, and the hyphenated form in braces or
  // parentheses, and the {0x..,0x..,0x..,{0x..,...}} form; surrounding white space is ignored.
  static std::optional<Guid> Parse(std::string_view text);
  static Guid NewRandom();

  bool IsEmpty() const;
  // Lower-case hyphenated form, 36 characters.
  std::string ToString() const;
  const std::array<uint8_t, 16>& Bytes() const { return bytes_; }

  auto operator<=>(const Guid&) const = default;

 private:
  std::array<uint8_t, 16> bytes_{};  // in text order
};

struct GuidHash {
  size_t operator()(const Guid& g) const noexcept;
};

}  // namespace zorv
