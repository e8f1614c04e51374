// Start-up work of a command that sends requests, done on a thread of its own
// while the main thread finishes its local work: loading libcurl with its
// thirty libraries and, where they are used, reading the local zone (local
// times in text output) and starting the workers of the views' parallel loads.
// It starts only once a request is certain: a load under way cannot be
// stopped, so a command that ends without a request would wait for it.
#pragma once

#include <string>
#include <vector>

namespace zorv::WarmUp {

// Notes from the command line what the warm-up would do. Without it Start does
// nothing, so only a real run warms up.
void PlanFor(const std::vector<std::string>& arguments);

// A request follows: starts the planned warm-up, once.
void Start();

// A request follows at once and is timed: starts the warm-up and waits until
// libcurl is loaded, so that the time is the portal's.
void LoadLibrary();

// Waits for a started warm-up; also done at exit.
void Finish();

}  // namespace zorv::WarmUp
