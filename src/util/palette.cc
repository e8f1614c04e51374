/*
 * Wraps text in an ANSI SGR sequence and a reset when enabled. One shared disabled palette serves
 * every caller that wants plain text.
 */
#include "util/palette.h"

namespace zorv {

const Palette& Palette::Disabled() {
  static const Palette disabled(false);
  return disabled;
}

std::string Palette::Wrap(std::string_view code, std::string_view text) const {
  if (!enabled_ || text.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size() + code.size() + 8);
  out += "\x1b[";
  out += code;
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

}  // namespace zorv
