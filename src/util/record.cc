/*
 * Derives JSON names: CamelCase lowers only the first character, and ShortName keeps what follows
 * the last "::", or the whole text when there is none.
 */
#include "util/record.h"

#include <cctype>

namespace zorv::meta {

std::string CamelCase(std::string_view member) {
  std::string out(member);
  if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return out;
}

std::string ShortName(std::string_view qualified) {
  auto pos = qualified.rfind("::");
  return std::string(pos == std::string_view::npos ? qualified : qualified.substr(pos + 2));
}

}  // namespace zorv::meta
