#include <gtest/gtest.h>

#include "cli/tasks/time_output.h"

namespace zorv {
namespace {

TEST(TaskTimeOutput, Durations) {
  using std::chrono::minutes;
  using std::chrono::seconds;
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
  TimeEntry stopped;
  stopped.Hours = 1.33;
  EXPECT_EQ(TaskTimeOutput::Duration(TimeEntry::ElapsedAt(stopped, DateTimeOffset::UtcNow())), "1h 20m");
  stopped.Hours = 0.01;
  EXPECT_EQ(TaskTimeOutput::Duration(TimeEntry::ElapsedAt(stopped, DateTimeOffset::UtcNow())), "1m");
}

TEST(TaskTimeOutput, LabelsAndPlurals) {
  TimeEntry entry;
  entry.Title = "Login page";
  EXPECT_EQ(TaskTimeOutput::TaskLabel(entry), "Login page");
  entry.TaskNumber = 10211;
  EXPECT_EQ(TaskTimeOutput::TaskLabel(entry), "T10211 Login page");
  EXPECT_EQ(TaskTimeOutput::Plural(1, "record"), "1 record");
  EXPECT_EQ(TaskTimeOutput::Plural(0, "time record"), "0 time records");
  EXPECT_EQ(TaskTimeOutput::LocalTime(std::nullopt), "-");
}

}  // namespace
}  // namespace zorv
