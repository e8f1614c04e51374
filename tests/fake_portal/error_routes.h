// Application errors in bulk for benchmarks and paging: the seeded error table
// ("applicationErrors", read by the error routes of routes_generated.cc) filled
// with `count` errors of Calveen Desktop numbered from 1000, each with a
// developer assignment, a creator, report counts and a stack trace.
#pragma once

#include "fake_portal/fake_portal.h"

namespace fake::errors {

void SeedErrors(FakePortal& portal, int count);

}  // namespace fake::errors
