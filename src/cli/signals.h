// Ctrl+C and SIGTERM cancel the running command; a command still running two
// seconds later is ended with 130 (143 after SIGTERM).
#pragma once

namespace zorv::Signals {

void Install();

}  // namespace zorv::Signals
