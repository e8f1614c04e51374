// The program version shown by --version, the overview and the agent skill.
#pragma once

#include <string>
#include <string_view>

namespace zorv::CliVersion {

// The stamped version without build metadata after a "+"; "unknown" when none was stamped.
const std::string& Value();

// The rule behind Value(), for any informational version text.
std::string FromInformational(std::string_view informational);

}  // namespace zorv::CliVersion
