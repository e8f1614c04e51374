// Ctrl+C, SIGTERM and SIGHUP cancel the running command; a command still running two
// seconds later is ended with 130 (143 after SIGTERM, 129 after SIGHUP).
#pragma once

namespace zorv::Signals {

void Install();

}  // namespace zorv::Signals
