/*
 * Checks the parsers in TimeInput and the TimeEntry reference, JSON and elapsed-time helpers. Each
 * parser call is wrapped in InputOutcome, which returns a success as text and a thrown
 * QueryException as its message, so a single EXPECT_EQ covers both outcomes. Dates and moments are
 * read against a fixed now of 22:30 UTC on 2026-10-19. The expected local offsets, +02:00 in
 * October and +01:00 in December, put that instant at 00:30 on the 20th. Hours need no clock and
 * are checked alone in a table of accepted and refused texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/tasks/time_entry.h"

namespace zorv {
namespace {

// Only QueryException is caught, so any other exception from call propagates and fails the test
// instead of being compared as a message.
template <class Call>
std::string InputOutcome(Call&& call) {
  try {
    return call();
  } catch (const QueryException& e) {
    return e.what();
  }
}

// The day as yyyy-MM-dd, or the message.
std::string DayOutcome(const std::string& value, const DateTimeOffset& now) {
  return InputOutcome([&] {
    // "--date" is only the option name that appears in the error text, as in "Invalid value 'x'
    // for --date. ...".
    auto d = TimeInput::ParseDate(value, "--date", now);
    char text[16];
    // The zero-padded format turns a day such as year 2026, month 2, day 8 into "2026-02-08", the
    // form the expectations use. The 16-byte buffer holds the ten characters and the terminator,
    // and each cast matches its %d or %u conversion.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    return std::string(text);
  });
}

// The instant in ISO form, or the message.
std::string MomentOutcome(const std::string& value, const DateTimeOffset& now) {
  // ToIso writes the offset, so each expected string also shows which zone the parser chose.
  return InputOutcome([&] { return TimeInput::ParseMoment(value, "--start", now).ToIso(); });
}

TEST(TimeInput, HoursTable) {
  const std::string refused = ". Use hours such as 1.5, 1.5h, 90m or 1h30m.";
  // The table marks the limits: 24 is accepted but 24.5 is not, and zero in any unit is refused.
  // Units go hours first, then minutes, in either case and with an optional space. A bare leading
  // dot and surrounding blanks are allowed, while a comma, an exponent, a missing minute unit or a
  // second decimal point are refused.
  const std::pair<std::string, std::string> cases[] = {
      {"1.5", "1.5"}, {"1.5h", "1.5"}, {"90m", "1.5"},  {"1h30m", "1.5"}, {"1H30M", "1.5"},
      {"1h 30m", "1.5"}, {"24", "24"}, {" .5 ", "0.5"},
      {"0", "refused"}, {"0m", "refused"}, {"24.5", "refused"}, {"-1", "refused"}, {"1,5", "refused"},
      {"1h30", "refused"}, {"30m1h", "refused"}, {"h30m", "refused"}, {"", "refused"}, {"1e1", "refused"},
      {"1.2.3", "refused"}};
  for (const auto& [value, expected] : cases) {
    const std::string got = InputOutcome([&] {
      double h = TimeInput::ParseHours(value, "--hours");
      char text[32];
      // %g keeps at most six significant digits and drops trailing zeros, so 1.5 prints as "1.5",
      // 24 as "24" and 0.5 as "0.5".
      std::snprintf(text, sizeof text, "%g", h);
      return std::string(text);
    });
    // For a refused case the whole message is compared, e.g. "Invalid value '1,5' for --hours. Use
    // hours such as 1.5, 1.5h, 90m or 1h30m."
    EXPECT_EQ(got, expected == "refused" ? "Invalid value '" + value + "' for --hours" + refused : expected) << value;
  }
}

TEST(TimeInput, DatesAndMoments) {
  // The UTC date is the 19th, but the local date is the 20th, and the day words must follow the
  // local date.
  const DateTimeOffset now = *DateTimeOffset::Parse("2026-10-19T22:30:00Z");  // 00:30 on the 20th in Berlin
  auto day = [&](const std::string& value) { return DayOutcome(value, now); };
  // The day words are matched without regard to case ("TODAY", "Yesterday").
  EXPECT_EQ(day("TODAY"), "2026-10-20");
  EXPECT_EQ(day("Yesterday"), "2026-10-19");
  EXPECT_EQ(day("2026-02-28"), "2026-02-28");
  // An impossible date is refused rather than rolled over into March, and a date followed by a
  // time is refused for --date.
  EXPECT_EQ(day("2026-02-30"),
            "Invalid value '2026-02-30' for --date. Use today, yesterday or a date such as 2026-10-19.");
  EXPECT_EQ(day("2026-10-19 09:30"),
            "Invalid value '2026-10-19 09:30' for --date. Use today, yesterday or a date such as 2026-10-19.");

  auto moment = [&](const std::string& value) { return MomentOutcome(value, now); };
  EXPECT_EQ(moment("Now"), now.ToIso());
  // A time alone takes the local date of now (the 20th) and the local offset on that date.
  EXPECT_EQ(moment("9:30"), "2026-10-20T09:30:00+02:00");
  EXPECT_EQ(moment("09:30"), "2026-10-20T09:30:00+02:00");
  // The offset follows the parsed date, not now: December gives +01:00 even though now is in
  // +02:00.
  EXPECT_EQ(moment("2026-12-01 09:30"), "2026-12-01T09:30:00+01:00");
  // An explicit Z is kept as +00:00 and not converted into the local zone.
  EXPECT_EQ(moment("2026-12-01T09:30:00Z"), "2026-12-01T09:30:00+00:00");
  // These are refused: 24:00, a one-digit minute, minute 60 and a word.
  for (const std::string bad : {"24:00", "9:3", "9:60", "soon"})
    EXPECT_EQ(moment(bad), "Invalid value '" + bad +
                               "' for --start. Use a time of today such as 09:30, or a date and time such as "
                               "'2026-10-19 09:30'.");
}

// Forms people type, read in the local zone (Europe/Berlin) with now at 00:30 on 2026-10-20 there.
TEST(TimeInput, MomentsAndDaysAsPeopleTypeThem) {
  const DateTimeOffset now = *DateTimeOffset::Parse("2026-10-19T22:30:00Z");
  const std::string moment_advice = "Use a time of today such as 09:30, or a date and time such as '2026-10-19 09:30'.";
  const std::string day_advice = "Use today, yesterday or a date such as 2026-10-19.";
  // This table accepts 12-hour forms, where 12:15am becomes 00:15, and offsets written +hh:mm,
  // -hhmm, +hh or Z; fractional seconds are kept. Slash dates are read month/day/year, so
  // 19/10/2026 and 13/19/2026 are refused and 1/5/2026 is 5 January. For "9:30 PM -05:00", now at
  // -05:00 is 17:30 on the 19th, so the 19th is taken.
  const std::pair<std::string, std::string> moments[] = {
      {"2026-10-19 9:30", "2026-10-19T09:30:00+02:00"},
      {"09:30:00", "2026-10-20T09:30:00+02:00"},
      {"9:30 PM", "2026-10-20T21:30:00+02:00"},
      {"12:15am", "2026-10-20T00:15:00+02:00"},
      {"2026-10-19 09:30 +02:00", "2026-10-19T09:30:00+02:00"},
      {"2026-10-19 09:30 -0530", "2026-10-19T09:30:00-05:30"},
      {"2026-10-19T09:30:15.25+02", "2026-10-19T09:30:15.25+02:00"},
      {"2026-10-19 09:30 Z", "2026-10-19T09:30:00+00:00"},
      // A time alone with an offset is of today at that offset: still the 19th there.
      {"07:00Z", "2026-10-19T07:00:00+00:00"},
      {"9:30 PM -05:00", "2026-10-19T21:30:00-05:00"},
      {"10/19/2026 09:30", "2026-10-19T09:30:00+02:00"},
      {"10/19/2026", "2026-10-19T00:00:00+02:00"},
      {"1/1/2026 9:30:05 am", "2026-01-01T09:30:05+01:00"},
      {"2026/10/19 9:30", "2026-10-19T09:30:00+02:00"},
      {"19 Oct 2026 09:30", "2026-10-19T09:30:00+02:00"},
      {"Oct 19, 2026 9:30 PM", "2026-10-19T21:30:00+02:00"},
      {"december 1 2026", "2026-12-01T00:00:00+01:00"},
      // Impossible, ambiguous or incomplete.
      {"2026-02-30", ""}, {"25:00", ""}, {"24:00", ""}, {"9:60", ""}, {"13/19/2026", ""}, {"19/10/2026", ""},
      {"1/5/2026", "2026-01-05T00:00:00+01:00"}, {"10/19/26", ""}, {"10/19", ""}, {"13:00 PM", ""}, {"0:30 AM", ""},
      {"2026-10-19 09:30 +15:00", ""}, {"2026-10-19T", ""}, {"10/19/2026T09:30", ""}, {"Oct 32, 2026", ""},
      {"19.10.2026", ""}, {"", ""}, {"  ", ""},
  };
  // An empty expectation means refused, and the message is then built with --start and the moment
  // advice.
  for (const auto& [value, iso] : moments)
    EXPECT_EQ(MomentOutcome(value, now),
              iso.empty() ? "Invalid value '" + value + "' for --start. " + moment_advice : iso)
        << value;

  // Days accept the same date shapes as moments, with surrounding blanks trimmed. Any time part or
  // zone letter makes the value refused.
  const std::pair<std::string, std::string> days[] = {
      {"2026-10-19", "2026-10-19"}, {"10/19/2026", "2026-10-19"}, {" 2026/10/19 ", "2026-10-19"},
      {"19 October 2026", "2026-10-19"}, {"Oct 19, 2026", "2026-10-19"}, {"12/12/2026", "2026-12-12"},
      {"10/19/2026 09:30", ""}, {"2026-10-19Z", ""}, {"1/5/2026", "2026-01-05"}, {"13/19/2026", ""}, {"", ""},
  };
  for (const auto& [value, day] : days)
    EXPECT_EQ(DayOutcome(value, now), day.empty() ? "Invalid value '" + value + "' for --date. " + day_advice : day)
        << value;
}

TEST(TimeEntry, ReferencesAndJson) {
  // Blanks are trimmed; digits fill Number and a GUID fills Id.
  EXPECT_EQ(TimeEntryReference::Parse(" 5814 ").Number, 5814);
  EXPECT_TRUE(TimeEntryReference::Parse("0f8fad5b-d9cb-469f-a165-70867728950e").Id.has_value());
  // Zero, negative numbers and a letter prefix all throw. The lambda dereferences Number only if
  // Parse returns, which none of these should.
  for (const std::string bad : {"0", "-3", "x5814"})
    EXPECT_EQ(InputOutcome([&] { return std::to_string(*TimeEntryReference::Parse(bad).Number); }),
              "'" + bad + "' is not a time record. Name it by its number (5814) or its id (GUID); 'zorv tasks time "
                          "list <task>' shows them.");

  // This builds the record as the portal model holds it, with local +02:00 times.
  models::BillingHour hour;
  hour.Hours = 2.125;
  hour.Type = models::BillingHourType::NotRelevantForBilling;
  hour.ActivityDate = DateTimeOffset::Parse("2026-05-05T00:00:00+02:00");
  hour.StartedAt = DateTimeOffset::Parse("2026-05-05T08:00:00+02:00");
  hour.EndedAt = DateTimeOffset::Parse("2026-05-05T10:07:30+02:00");
  const DateTimeOffset now = *DateTimeOffset::Parse("2026-05-05T12:00:00Z");
  // In the JSON, start and end go out in UTC (08:00+02:00 becomes 06:00Z), date is the local day
  // of ActivityDate, the type becomes "not-billing", and 2.125 hours is written with two decimals
  // as 2.12.
  EXPECT_EQ(TimeEntry::ToJson(TimeEntry::From(hour), now).dump(),
            R"({"id":null,"number":null,"taskId":null,"taskNumber":null,"title":"","executer":null,)"
            R"("type":"not-billing","date":"2026-05-05","start":"2026-05-05T06:00:00Z","end":"2026-05-05T08:07:30Z",)"
            R"("hours":2.12,"running":false,"description":null})");
  hour.Hours = 1.005;
  // With no type, the record is named "billing", and 1.005 hours is written as 1.0.
  hour.Type.reset();
  EXPECT_EQ(TimeEntry::ToJson(TimeEntry::From(hour), now)["hours"].dump(), "1.0");
  EXPECT_EQ(TimeEntry::From(hour).TypeName(), "billing");

  hour.Type = models::BillingHourType::InternalWork;
  // Without EndedAt the record is running, and its hours are measured to now, 12:00Z minus 06:00Z
  // giving 6.0; the stored 1.005 is not used.
  hour.EndedAt.reset();
  const Json running = TimeEntry::ToJson(TimeEntry::From(hour), now);  // 06:00Z to 12:00Z
  EXPECT_EQ(running["hours"].dump(), "6.0");
  EXPECT_EQ(running["running"], true);
  EXPECT_TRUE(running["end"].is_null());
  // When now is before the start (05:00Z against 06:00Z), the elapsed time is clamped to zero
  // instead of going negative.
  EXPECT_EQ(TimeEntry::ElapsedAt(TimeEntry::From(hour), *DateTimeOffset::Parse("2026-05-05T05:00:00Z")).count(), 0);
}

}  // namespace
}  // namespace zorv
