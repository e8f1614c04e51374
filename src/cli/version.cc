/*
 * Derives the printed version from the build-stamped informational text once, dropping any build
 * metadata after a plus sign.
 */
#include "cli/version.h"

#ifndef ZORV_INFORMATIONAL_VERSION
#define ZORV_INFORMATIONAL_VERSION ""
#endif

namespace zorv::CliVersion {

std::string FromInformational(std::string_view informational) {
  if (informational.empty()) return "unknown";
  auto plus = informational.find('+');
  // For example, "1.4.0+abc" gives "1.4.0", but "+abc" stays whole because its plus sign is at
  // position 0.
  if (plus != std::string_view::npos && plus > 0) informational = informational.substr(0, plus);
  return std::string(informational);
}

const std::string& Value() {
  static const std::string value = FromInformational(ZORV_INFORMATIONAL_VERSION);
  return value;
}

}  // namespace zorv::CliVersion
