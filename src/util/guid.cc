/*
 * Parses and formats 16-byte identifiers kept in text order. Parse trims white space and picks a
 * form by length: 32 bare digits, 36 hyphenated, 38 hyphenated within matching braces or
 * parentheses, or otherwise the brace-and-0x form. Each reader advances a shared position and
 * fails on any leftover character. NewRandom fills the bytes from a per-thread generator and sets
 * the version and variant bits, ToString writes them back in the hyphenated lower-case form, and
 * GuidHash folds them with FNV-1a.
 */
#include "util/guid.h"

#include <cctype>
#include <random>

namespace zorv {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` characters as hex pairs into out[byte], out[byte+1] and so on, so "0aFF" gives
// 0x0A, 0xFF. pos moves only on success, and on failure every caller drops the array.
bool ReadHex(std::string_view s, size_t& pos, size_t digits, std::array<uint8_t, 16>& out, size_t& byte) {
  if (pos + digits > s.size()) return false;
  for (size_t k = 0; k < digits; k += 2) {
    int hi = HexValue(s[pos + k]), lo = HexValue(s[pos + k + 1]);
    if (hi < 0 || lo < 0) return false;
    out[byte++] = static_cast<uint8_t>(hi * 16 + lo);
  }
  pos += digits;
  return true;
}

// Lowers the text only, never lit, so lit must be lower case and "0x" also matches "0X". substr
// clamps at the end, so a short remainder fails rather than reading past it.
bool Expect(std::string_view s, size_t& pos, std::string_view lit) {
  if (s.substr(pos, lit.size()).size() != lit.size()) return false;
  for (size_t k = 0; k < lit.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[pos + k])) != lit[k]) return false;
  pos += lit.size();
  return true;
}

std::optional<Guid> ParseHyphenated(std::string_view s) {
  std::array<uint8_t, 16> b{};
  size_t pos = 0, byte = 0;
  // 8+4+4+4+12 digits make 32, which fills all 16 bytes.
  static constexpr size_t groups[] = {8, 4, 4, 4, 12};
  for (size_t g = 0; g < 5; ++g) {
    if (g > 0 && !Expect(s, pos, "-")) return std::nullopt;
    if (!ReadHex(s, pos, groups[g], b, byte)) return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  return Guid(b);
}

// {0xXXXXXXXX,0xXXXX,0xXXXX,{0xXX,0xXX,0xXX,0xXX,0xXX,0xXX,0xXX,0xXX}}, hex fields of variable length.
std::optional<Guid> ParseHexForm(std::string_view s) {
  std::array<uint8_t, 16> b{};
  size_t pos = 0;
  // Reads "0x" and then 1 to max_digits hex digits, most significant first. A further digit stays
  // in place and fails the next Expect.
  auto field = [&](int max_digits, uint64_t& value) {
    if (!Expect(s, pos, "0x")) return false;
    int n = 0;
    value = 0;
    while (pos < s.size() && HexValue(s[pos]) >= 0 && n < max_digits) value = value * 16 + HexValue(s[pos++]), ++n;
    return n > 0;
  };
  uint64_t v;
  if (!Expect(s, pos, "{") || !field(8, v)) return std::nullopt;
  // Spreads the 32-bit value over b[0..3], high byte first: 0x12345678 gives 12 34 56 78.
  for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  for (int part = 0; part < 2; ++part) {
    if (!Expect(s, pos, ",") || !field(4, v)) return std::nullopt;
    b[4 + 2 * part] = static_cast<uint8_t>(v >> 8);
    b[5 + 2 * part] = static_cast<uint8_t>(v);
  }
  if (!Expect(s, pos, ",{")) return std::nullopt;
  for (int k = 0; k < 8; ++k) {
    if (k > 0 && !Expect(s, pos, ",")) return std::nullopt;
    if (!field(2, v)) return std::nullopt;
    b[8 + k] = static_cast<uint8_t>(v);
  }
  if (!Expect(s, pos, "}}") || pos != s.size()) return std::nullopt;
  return Guid(b);
}

}  // namespace

std::optional<Guid> Guid::Parse(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.size() == 32) {
    std::array<uint8_t, 16> b{};
    size_t pos = 0, byte = 0;
    if (!ReadHex(text, pos, 32, b, byte)) return std::nullopt;
    return Guid(b);
  }
  if (text.size() == 36) return ParseHyphenated(text);
  if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
    return ParseHyphenated(text.substr(1, 36));
  if (!text.empty() && text.front() == '{') return ParseHexForm(text);
  return std::nullopt;
}

Guid Guid::NewRandom() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::array<uint8_t, 16> b{};
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  // Version 4 and the RFC 4122 variant bits mark the identifier as random.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  return Guid(b);
}

bool Guid::IsEmpty() const {
  for (auto x : bytes_)
    if (x != 0) return false;
  return true;
}

std::string Guid::ToString() const {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes_[i] >> 4];
    out += hex[bytes_[i] & 0xF];
  }
  return out;
}

size_t GuidHash::operator()(const Guid& g) const noexcept {
  size_t h = 1469598103934665603ull;
  for (auto x : g.Bytes()) h = (h ^ x) * 1099511628211ull;
  return h;
}

}  // namespace zorv
