// Start-up work a portal command needs, done on a thread of its own while the
// main thread parses the command line and opens the session: loading libcurl
// with its thirty libraries, reading the zone directory and, for the views,
// starting the workers of their parallel loads. Commands that never talk to
// the portal skip it.
#pragma once

#include <string>
#include <vector>

namespace zorv::WarmUp {

// Whether the command line names a command that talks to the portal: the
// overview (no command) and the auth, products, tasks, errors and api groups,
// without --help or --version.
bool TalksToPortal(const std::vector<std::string>& arguments);

// Starts the warm-up when TalksToPortal holds.
void StartFor(const std::vector<std::string>& arguments);

// Waits for a started warm-up; also done at exit.
void Finish();

}  // namespace zorv::WarmUp
