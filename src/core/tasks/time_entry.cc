/*
 * Turns billing-hour records from the API into TimeEntry values, measures and rounds their hours,
 * writes them as JSON, and parses the texts users type for record references, days, durations and
 * moments. Stored hours pass through one clamp, CountedHours, before they become tick spans or
 * shown values. ShownHours is the rounding point that both ToJson and TotalHours use, so a listed
 * record and the total agree. A running record is measured against a `now` the caller passes in,
 * which lets every record in one output be measured at the same instant. Parse failures are
 * QueryExceptions that quote the text as typed.
 */
#include "core/tasks/time_entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/errors.h"
#include "util/text.h"

namespace zorv {
namespace {

// 3600 seconds times 10,000,000 ticks per second, so one tick is 100 ns; 1.5 hours is
// 54,000,000,000 ticks.
constexpr double kTicksPerHour = 36'000'000'000.0;

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, no fraction.
std::string UtcText(const DateTimeOffset& time) { return time.ToUtc().ToIso7().substr(0, 19) + "Z"; }

// Builds "Invalid value '<value>' for <option>. <advice>" with the value quoted as the user typed
// it, before trimming.
QueryException InvalidValue(std::string_view value, std::string_view option, std::string_view advice) {
  return QueryException("Invalid value '" + std::string(value) + "' for " + std::string(option) + ". " +
                        std::string(advice));
}

}  // namespace

std::string TimeEntry::TypeName() const {
  // Any value other than the two named cases, including BillingRelevant, reads as "billing".
  switch (Type) {
    case models::BillingHourType::NotRelevantForBilling: return "not-billing";
    case models::BillingHourType::InternalWork: return "internal";
    default: return "billing";
  }
}

// Absent fields get fixed defaults: an all-zero id, empty texts, 0 hours and BillingRelevant, so a
// record sent without a type never counts as running.
TimeEntry TimeEntry::From(const models::BillingHour& hour) {
  TimeEntry entry;
  entry.Id = hour.BillingHourID.value_or(Guid());
  entry.Number = hour.BillingHourNumber;
  entry.TaskId = hour.TaskID;
  entry.TaskNumber = hour.TaskNumber;
  entry.Title = hour.Title.value_or("");
  entry.Executer = hour.ExecuterName.value_or("");
  entry.ExecuterId = hour.ExecuterID;
  entry.Date = hour.ActivityDate;
  entry.Start = hour.StartedAt;
  entry.End = hour.EndedAt;
  entry.Hours = hour.Hours.value_or(0);
  entry.Activities = hour.Activities.value_or("");
  entry.Type = hour.Type.value_or(models::BillingHourType::BillingRelevant);
  return entry;
}

Ticks TimeEntry::ElapsedAt(const TimeEntry& entry, const DateTimeOffset& now) {
  // A start later than now gives 0 rather than a negative span, and a long-running timer is capped
  // at kMaxHours.
  if (entry.IsRunning())
    return now.Utc() > entry.Start->Utc() ? std::min(now.Utc() - entry.Start->Utc(), HoursSpan(kMaxHours)) : Ticks{0};
  // HoursSpan clamps first, so a NaN or out-of-range stored value still gives a bounded span.
  return HoursSpan(entry.Hours);
}

double TimeEntry::ShownHours(const TimeEntry& entry, const DateTimeOffset& now) {
  // A stopped record skips the trip through ticks and rounds its clamped stored hours directly.
  return RoundHours(entry.IsRunning() ? InHours(ElapsedAt(entry, now)) : CountedHours(entry.Hours));
}

double TimeEntry::TotalHours(const std::vector<TimeEntry>& entries, const DateTimeOffset& now) {
  double sum = 0;
  for (const auto& entry : entries) sum += ShownHours(entry, now);
  // Rounding the sum again removes float drift from adding rounded values: 0.1 + 0.2 gives
  // 0.30000000000000004, which becomes 0.3.
  return RoundHours(sum);
}

// NaN counts as 0; infinities and values beyond the limit clamp to plus or minus kMaxHours.
double TimeEntry::CountedHours(double hours) { return std::isnan(hours) ? 0 : std::clamp(hours, -kMaxHours, kMaxHours); }

// llround rounds to the nearest whole tick, halves away from zero.
Ticks TimeEntry::HoursSpan(double hours) { return Ticks{std::llround(CountedHours(hours) * kTicksPerHour)}; }

std::optional<std::string> TimeEntry::HoursWarning(const TimeEntry& entry) {
  // A warning is due only for a stopped record whose stored hours the clamp would change, so a
  // record within range passes silently.
  if (entry.IsRunning() || CountedHours(entry.Hours) == entry.Hours) return std::nullopt;
  return (entry.Number ? "Time record " + std::to_string(*entry.Number) : std::string("A time record")) + " has " +
         json::FormatDouble(entry.Hours) + " hours, more than a time record can hold; it counts as " +
         (entry.Hours < 0 ? "-" : "") + std::to_string(static_cast<long long>(kMaxHours)) + " hours.";
}

// With the default rounding mode nearbyint sends halves to even: 0.125 gives 12.5, then 12, then
// 0.12, while 1.234 gives 1.23.
double TimeEntry::RoundHours(double hours) { return std::nearbyint(hours * 100) / 100; }

// 18,000,000,000 ticks give 0.5 hours.
double TimeEntry::InHours(Ticks span) { return static_cast<double>(span.count()) / kTicksPerHour; }

Json TimeEntry::ToJson(const TimeEntry& entry, const DateTimeOffset& now) {
  // Every key is written on each call; an absent optional or an empty text becomes JSON null
  // instead of leaving the key out.
  auto guid = [](const std::optional<Guid>& id) { return id ? Json(id->ToString()) : Json(); };
  auto number = [](const std::optional<int>& n) { return n ? Json(*n) : Json(); };
  auto text = [](const std::string& s) { return s.empty() ? Json() : Json(s); };
  Json json = Json::object();
  json["id"] = entry.Id.IsEmpty() ? Json() : Json(entry.Id.ToString());
  json["number"] = number(entry.Number);
  json["taskId"] = guid(entry.TaskId);
  json["taskNumber"] = number(entry.TaskNumber);
  // The title stays a string even when empty, unlike executer and description.
  json["title"] = entry.Title;
  json["executer"] = text(entry.Executer);
  json["type"] = entry.TypeName();
  // The date keeps the first ten characters of its ISO text, the yyyy-MM-dd part in the offset it
  // was stored with, while start and end are shown in UTC.
  json["date"] = entry.Date ? Json(entry.Date->ToIso().substr(0, 10)) : Json();
  json["start"] = entry.Start ? Json(UtcText(*entry.Start)) : Json();
  json["end"] = entry.End ? Json(UtcText(*entry.End)) : Json();
  json["hours"] = ShownHours(entry, now);
  json["running"] = entry.IsRunning();
  json["description"] = text(entry.Activities);
  return json;
}

TimeEntryReference TimeEntryReference::Parse(std::string_view value) {
  std::string_view trimmed = text::Trim(value);
  // A GUID is tried first, so only text that is not a GUID reaches the number check.
  if (std::optional<Guid> id = Guid::Parse(trimmed)) return {std::nullopt, *id};
  int number = 0;
  // Only plain digits pass: signs, spaces inside, and points are refused before from_chars sees
  // the text.
  bool digits = !trimmed.empty() && trimmed.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    // from_chars fails on a value too large for int, and 0 is refused by the positive check, so
    // both end in the exception below.
    if (ec == std::errc() && end == trimmed.data() + trimmed.size() && number > 0) return {number, std::nullopt};
  }
  throw QueryException("'" + std::string(value) +
                       "' is not a time record. Name it by its number (5814) or its id (GUID); 'zorv tasks time list "
                       "<task>' shows them.");
}

namespace TimeInput {

// Calendar day of the instant after converting it to the local zone.
std::chrono::year_month_day LocalDay(const DateTimeOffset& time) { return time.ToLocal().Day(); }

double Number(std::string_view text) {
  std::string_view t = text::Trim(text);
  size_t points = 0, digits = 0;
  for (char c : t) {
    // Only digits and points are allowed; signs, exponents and inner spaces give NaN at once.
    if (c == '.') ++points;
    else if (c >= '0' && c <= '9') ++digits;
    else return std::nan("");
  }
  // A lone "." or text with two points, such as "1.2.3", is refused here.
  if (digits == 0 || points > 1) return std::nan("");
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
  // from_chars must consume the whole text; NaN instead of an exception lets each caller word its
  // own error.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nan("");
  return value;
}

std::chrono::year_month_day ParseDate(std::string_view value, std::string_view option, const DateTimeOffset& now) {
  std::string_view t = text::Trim(value);
  const std::chrono::year_month_day today = LocalDay(now);
  if (text::AsciiEqualsIgnoreCase(t, "today")) return today;
  // Subtracting on sys_days crosses month and year ends: on 2026-03-01 yesterday is 2026-02-28.
  if (text::AsciiEqualsIgnoreCase(t, "yesterday")) return std::chrono::sys_days{today} - std::chrono::days{1};
  // A typed value counts only when it holds a day and neither a clock time nor an offset.
  if (auto typed = ParseTyped(t); typed && typed->Day && !typed->Clock && !typed->Offset) return *typed->Day;
  throw InvalidValue(value, option, "Use today, yesterday or a date such as 2026-10-19.");
}

double ParseHours(std::string_view value, std::string_view option) {
  // Lower-casing lets "1H30M" read the same as "1h30m"; find below takes the first h and first m.
  const std::string t = text::AsciiLower(text::Trim(value));
  const size_t h = t.find('h'), m = t.find('m'), npos = std::string::npos;
  // Empty text has neither letter and falls into the plain-number branch, where Number returns
  // NaN.
  const size_t last = t.empty() ? npos : t.size() - 1;
  double hours = std::nan("");
  if (h == npos && m == npos) {
    hours = Number(t);
  } else if (h == npos && m == last) {
    // "90m": the m is last, so 90 / 60 gives 1.5.
    hours = Number(std::string_view(t).substr(0, m)) / 60;
  } else if (h == last && m == npos) {
    hours = Number(std::string_view(t).substr(0, h));
  } else if (h != npos && m == last && h < m) {
    // "1h30m": 1 + 30 / 60 gives 1.5; "1hm" gives NaN because the empty minutes part fails Number.
    hours = Number(std::string_view(t).substr(0, h)) + Number(std::string_view(t).substr(h + 1, m - h - 1)) / 60;
  }
  // Any shape not matched above leaves NaN; finite values must lie in (0, 24], so "0" and "25" are
  // refused.
  if (!std::isfinite(hours) || hours <= 0 || hours > 24)
    throw InvalidValue(value, option, "Use hours such as 1.5, 1.5h, 90m or 1h30m.");
  return hours;
}

DateTimeOffset ParseMoment(std::string_view value, std::string_view option, const DateTimeOffset& now) {
  std::string_view t = text::Trim(value);
  // "now" returns the caller's instant unchanged, with its own offset.
  if (text::AsciiEqualsIgnoreCase(t, "now")) return now;
  if (auto typed = ParseTyped(t)) {
    // A time alone is one of today: at the offset typed with it, else on the local calendar.
    const std::chrono::year_month_day day = typed->Day      ? *typed->Day
                                            : typed->Offset ? DateTimeOffset(now.Utc(), *typed->Offset).Day()
                                                            : LocalDay(now);
    // A date typed without a time means 00:00 of that day.
    const Ticks clock = typed->Clock.value_or(Ticks{0});
    const DateTimeOffset moment =
        typed->Offset ? DateTimeOffset::FromWall(day, clock, *typed->Offset) : DateTimeOffset::FromLocal(day, clock);
    // A moment outside the representable range falls through to the same error as unreadable text.
    if (moment.InRange()) return moment;
  }
  throw InvalidValue(value, option,
                     "Use a time of today such as 09:30, or a date and time such as '2026-10-19 09:30'.");
}

}  // namespace TimeInput
}  // namespace zorv
