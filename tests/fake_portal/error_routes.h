// Application errors in bulk for benchmarks and paging: the seeded error table
// ("applicationErrors", read by the error routes of routes_generated.cc) filled
// with `count` errors of Calveen Desktop numbered from 1000, each with a
// developer assignment, a creator, report counts and a stack trace.
#pragma once

#include <string>

#include "fake_portal/fake_portal.h"

namespace fake::errors {

inline const std::string kErrors = "/api/errors/application-errors";
inline const std::string kCustomValues = "/api/customization/custom-values/list";
inline const std::string kReports = "/api/errors/reports";

void SeedErrors(FakePortal& portal, int count);

}  // namespace fake::errors
