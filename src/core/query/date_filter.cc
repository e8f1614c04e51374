/*
 * Turns a date option into a point in time, and a time into a portal date predicate. Parse first
 * tries an age, meaning digits and one unit letter counted back from the given now, and only then
 * an ISO date.
 */
#include "core/query/date_filter.h"

#include <cctype>
#include <limits>

#include "core/errors.h"
#include "util/text.h"

namespace zorv::DateFilter {
namespace {

// 36,000,000,000 ticks per hour means 10,000,000 per second, that is 100-nanosecond ticks.
constexpr int64_t kTicksPerHour = 36'000'000'000LL;

// Needs at least one ASCII digit and then h, d, w or m in either case. "12H" gives 12 and 'h',
// while "h", "-3d" and "1.5d" fail. Capping the number at the int32 maximum keeps the later
// multiplications from overflowing.
bool ParseAge(const std::string& text, int64_t& number, char& unit) {
  if (text.size() < 2) return false;
  unit = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
  if (unit != 'h' && unit != 'd' && unit != 'w' && unit != 'm') return false;
  number = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
    if (number > std::numeric_limits<int32_t>::max()) return false;
  }
  return true;
}

}  // namespace

DateTimeOffset Parse(const std::string& value, const std::string& option, const DateTimeOffset& now) {
  const std::string trimmed(text::Trim(value));
  int64_t number;
  char unit;
  if (ParseAge(trimmed, number, unit)) {
    DateTimeOffset result;
    bool too_far = false;
    if (unit == 'm') {
      // More than 12 * 10000 months reach before year 1 from any date.
      too_far = number > 120'000;
      if (!too_far) result = now.AddMonths(-static_cast<int>(number));
    } else {
      // Weeks count as 168 hours: "2w" gives 336 hours, then 336 * kTicksPerHour ticks back from
      // now.
      const int64_t hours = number * (unit == 'h' ? 1 : unit == 'd' ? 24 : 7 * 24);
      // More than 100 million hours (over 11,000 years) reach before year 1 from any date.
      too_far = hours > 100'000'000;
      if (!too_far) result = now - Ticks{hours * kTicksPerHour};
    }
    // Back from now, only the first year's edge can be passed.
    if (too_far || !result.InRange())
      throw QueryException("Invalid value '" + value + "' for " + option +
                           ". The age reaches back before the year 1, use a smaller number.");
    return result;
  }
  // Anything that is not an age falls through to the ISO parser.
  if (auto parsed = DateTimeOffset::Parse(trimmed)) return *parsed;
  throw QueryException("Invalid value '" + value + "' for " + option +
                       ". Use an age such as 12h, 7d, 2w or 3m, or a date such as 2026-06-01.");
}

models::QueryWhere Where(const std::string& field, models::PredicateOperator op, const DateTimeOffset& time) {
  models::QueryWhere where;
  where.Field = field;
  where.Operator = op;
  where.Condition = models::PredicateCondition::And;
  where.IgnoreCase = true;
  where.IsComplex = false;
  models::SerializableObject value;
  value.IsEnum = false;
  value.TypeCode = models::TypeCodeObject::DateTime;
  value.TypeName = "System.DateTime";
  // After the UTC conversion the text ends with a six-character offset, and this step replaces it
  // with "Z".
  std::string iso = time.ToUtc().ToIso7();
  value.StringValue = iso.substr(0, iso.size() - 6) + "Z";  // "+00:00" written the round-trip way
  where.Value = std::move(value);
  return where;
}

}  // namespace zorv::DateFilter
