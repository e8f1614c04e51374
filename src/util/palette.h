// ANSI colours for one output stream; a disabled palette returns text unchanged.
#pragma once

#include <string>
#include <string_view>

namespace zorv {

class Palette {
 public:
  explicit constexpr Palette(bool enabled) : enabled_(enabled) {}

  static const Palette& Disabled();

  bool Enabled() const { return enabled_; }

  // ESC [ code m text ESC [0m, or the text itself when disabled or empty.
  std::string Wrap(std::string_view code, std::string_view text) const;
  std::string Cyan(std::string_view text) const { return Wrap("36", text); }
  std::string Dim(std::string_view text) const { return Wrap("90", text); }
  std::string Bold(std::string_view text) const { return Wrap("1", text); }
  std::string Yellow(std::string_view text) const { return Wrap("33", text); }
  std::string Green(std::string_view text) const { return Wrap("32", text); }

 private:
  bool enabled_;
};

}  // namespace zorv
