/*
 * Tests how TaskTimeOutput turns time records into text: a span into a duration, a record's stored
 * hours into a span, the stop and start messages, list totals in JSON and text, and the small
 * label and plural helpers. Console output goes to string streams with colors disabled and a width
 * of 200, so rendered text compares exactly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/tasks/time_output.h"

namespace zorv {
namespace {

TEST(TaskTimeOutput, Durations) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  // Duration truncates: under a minute it shows whole seconds (59.999 s reads 59s), under an hour
  // whole minutes, and from an hour on "Nh MMm" with no day unit. HoursSpan(1.33) is 79.8 minutes
  // and so reads 1h 19m.
  const std::pair<Ticks, std::string> cases[] = {
      {Ticks{0}, "0s"},
      {seconds(45), "45s"},
      {seconds(59) + std::chrono::milliseconds(999), "59s"},
      {seconds(60), "1m"},
      {minutes(30), "30m"},
      {minutes(59) + seconds(59), "59m"},
      {minutes(65), "1h 05m"},
      {minutes(26 * 60), "26h 00m"},
      {TimeEntry::HoursSpan(0.5), "30m"},
      {TimeEntry::HoursSpan(1.33), "1h 19m"},
  };
  for (const auto& [span, expected] : cases) EXPECT_EQ(TaskTimeOutput::Duration(span), expected) << expected;
}

TEST(TaskTimeOutput, StoredHoursShowToTheNearestMinute) {
  // Hours that are not zero never read 0s.
  const std::pair<double, std::string> cases[] = {
      {1.33, "1h 20m"}, {0.01, "1m"}, {0.004, "1m"}, {0.0001, "1m"}, {-1.5, "-1h 30m"}, {0, "0s"},
  };
  for (const auto& [hours, expected] : cases) {
    TimeEntry stopped;
    stopped.Hours = hours;
    // Shown rounds stored hours to the nearest minute, so 1.33 h (79.8 min) reads 1h 20m. Any
    // nonzero amount under half a minute still reads 1m; for example, 0.004 h is 14.4 s.
    EXPECT_EQ(TaskTimeOutput::Duration(TaskTimeOutput::Shown(stopped, DateTimeOffset::UtcNow())), expected) << hours;
  }
}

TEST(TaskTimeOutput, StoppedRecordsShowTheirStoredHoursAlsoWithoutAnEnd) {
  const DateTimeOffset now = *DateTimeOffset::Parse("2026-06-01T12:00:00Z");
  TimeEntry stopped;
  stopped.TaskNumber = 5;
  stopped.Title = "Fix the login";
  stopped.Type = models::BillingHourType::InternalWork;
  // Start lies 110h 27m before now, yet both messages say 1h 30m, so a stopped record is shown by
  // Hours, not by Start or End.
  stopped.Start = now - std::chrono::minutes(110 * 60 + 27);
  stopped.Hours = 1.5;
  for (const auto& end : {std::optional<DateTimeOffset>(), std::optional<DateTimeOffset>(now)}) {
    stopped.End = end;
    std::ostringstream stop, start;
    TaskTimeOutput::WriteStop(RichTables::CreateConsole(stop, Palette::Disabled(), 200), stopped);
    // The braced start result carries the stopped record as its second member, and WriteStart
    // reports it with the same line WriteStop writes.
    TaskTimeOutput::WriteStart(RichTables::CreateConsole(start, Palette::Disabled(), 200),
                               {std::nullopt, stopped, false}, now);
    EXPECT_EQ(stop.str(), "Stopped T5 Fix the login after 1h 30m.\n") << end.has_value();
    EXPECT_EQ(start.str(), "Stopped T5 Fix the login after 1h 30m.\n") << end.has_value();
  }
}

TEST(TaskTimeOutput, ListTotalsAddUpTheStoredHours) {
  const DateTimeOffset now = *DateTimeOffset::Parse("2026-06-01T12:00:00Z");
  const struct Case {
    std::vector<double> hours;
    double total_hours;
    std::string total_line;
  } cases[] = {
      {{7.33, 7.33, 6.67, 6.68}, 28.01, "Total       28h 01m in 4 records"},
      {{2.66, 0.01, 0.01, 0.01}, 2.69, "Total       2h 41m in 4 records"},
  };
  for (const auto& c : cases) {
    TaskTimeList list;
    list.TaskNumber = 5;
    list.TaskName = "Fix the login";
    list.Page = {1, 100, 0};
    for (double hours : c.hours) {
      TimeEntry entry;
      entry.Number = static_cast<int>(list.Entries.size()) + 1;
      entry.Hours = hours;
      list.Entries.push_back(entry);
    }
    EXPECT_EQ(TaskTimeOutput::ListJson(list, now, {})["totalHours"].get<double>(), c.total_hours) << c.total_line;
    std::ostringstream out;
    TaskTimeOutput::WriteList(RichTables::CreateConsole(out, Palette::Disabled(), 200), list, now, "");
    // The newlines on both sides make the total line match only as a whole line.
    EXPECT_NE(out.str().find("\n" + c.total_line + "\n"), std::string::npos) << out.str();
  }
}

TEST(TaskTimeOutput, LabelsAndPlurals) {
  TimeEntry entry;
  entry.Title = "Login page";
  EXPECT_EQ(TaskTimeOutput::TaskLabel(entry), "Login page");
  entry.TaskNumber = 10211;
  // TaskLabel adds "T" and the number in front only once TaskNumber is set.
  EXPECT_EQ(TaskTimeOutput::TaskLabel(entry), "T10211 Login page");
  EXPECT_EQ(TaskTimeOutput::Plural(1, "record"), "1 record");
  // Plural adds "s" for any count other than 1, including 0.
  EXPECT_EQ(TaskTimeOutput::Plural(0, "time record"), "0 time records");
  EXPECT_EQ(TaskTimeOutput::LocalTime(std::nullopt), "-");
}

}  // namespace
}  // namespace zorv
