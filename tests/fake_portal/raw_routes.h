// The echo routes for raw requests; see raw_routes.cc for what they answer.
#pragma once

#include <cstddef>

#include "fake_portal/fake_portal.h"

namespace fake::raw {

// How many client connections (distinct client ports) the echo routes have seen.
size_t ConnectionsSeen(FakePortal& portal);

}  // namespace fake::raw
