// Unit tests see local time in a zone with daylight saving, whatever the machine's zone.
#include <cstdlib>

namespace {
const bool kZoneSet = [] { return setenv("TZ", "Europe/Berlin", 1) == 0; }();
}  // namespace
