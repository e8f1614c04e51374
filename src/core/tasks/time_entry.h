// Time records of tasks as the program shows them, the notations in which
// users type days, durations and moments, and the records the time commands
// exchange with the time service.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/generated/billing_models.h"
#include "core/query/paging.h"
#include "util/datetime.h"
#include "util/guid.h"
#include "util/json.h"

namespace zorv {

struct TimeEntry {
  Guid Id;                               // all zero when the portal sent none
  std::optional<int> Number;
  std::optional<Guid> TaskId;
  std::optional<int> TaskNumber;
  std::string Title;
  std::string Executer;
  std::optional<Guid> ExecuterId;
  std::optional<DateTimeOffset> Date;
  std::optional<DateTimeOffset> Start;
  std::optional<DateTimeOffset> End;
  double Hours = 0;
  std::string Activities;
  models::BillingHourType Type = models::BillingHourType::BillingRelevant;

  bool IsInternal() const { return Type == models::BillingHourType::InternalWork; }
  // A running timer is an internal-work record with a start and no end.
  bool IsRunning() const { return IsInternal() && Start && !End; }
  // "billing", "not-billing" or "internal".
  std::string TypeName() const;

  static TimeEntry From(const models::BillingHour& hour);
  // The fixed JSON object of every time output; `now` measures a running record.
  static Json ToJson(const TimeEntry& entry, const DateTimeOffset& now);
  // Running: start to now, never negative; otherwise the stored hours.
  static Ticks ElapsedAt(const TimeEntry& entry, const DateTimeOffset& now);
  // The hours a record shows: ElapsedAt in hours, to two decimals.
  static double ShownHours(const TimeEntry& entry, const DateTimeOffset& now);
  // The records' hours added up as they show them, to two decimals.
  static double TotalHours(const std::vector<TimeEntry>& entries, const DateTimeOffset& now);
  // Two decimals, halves to even on the double itself, as the portal's own rounding does.
  static double RoundHours(double hours);
  static double InHours(Ticks span);
  static Ticks HoursSpan(double hours);

  bool operator==(const TimeEntry&) const = default;
};

struct TimeEntryReference {
  std::optional<int> Number;  // exactly one of the two is set
  std::optional<Guid> Id;

  // QueryException "'<value>' is not a time record. ..." quoting the value as typed.
  static TimeEntryReference Parse(std::string_view value);

  bool operator==(const TimeEntryReference&) const = default;
};

namespace TimeInput {

// "today", "yesterday" (any case) or a date such as 2026-10-19; days in the local zone.
std::chrono::year_month_day ParseDate(std::string_view value, std::string_view option, const DateTimeOffset& now);
// "1.5", "1.5h", "90m", "1h30m"; above 0 and at most 24.
double ParseHours(std::string_view value, std::string_view option);
// "now", a time of today ("9:30", "09:30") or a date and time; local without an offset.
DateTimeOffset ParseMoment(std::string_view value, std::string_view option, const DateTimeOffset& now);
// The calendar date of the instant in the local zone.
std::chrono::year_month_day LocalDay(const DateTimeOffset& time);
// Digits with at most one decimal point; NaN otherwise.
double Number(std::string_view text);

}  // namespace TimeInput

// The option texts of `tasks time add`, as typed.
struct TimeAddRequest {
  std::optional<std::string> Title, Description, Start, End, Hours, Date, User;
};

// The option texts of `tasks time edit`, as typed.
struct TimeEditRequest {
  std::optional<std::string> Title, Description, Start, End, Hours, Date;

  bool ChangesTime() const { return Start || End || Hours || Date; }
  bool IsEmpty() const { return !Title && !Description && !ChangesTime(); }
};

// One page of a task's time records.
struct TaskTimeList {
  Guid TaskId;
  std::optional<int> TaskNumber;
  std::string TaskName;
  std::vector<TimeEntry> Entries;
  PageRequest Page;
  std::optional<int> Total;

  PagedResult<TimeEntry> Paged() const { return {Entries, Total, Page.Page, Page.Take}; }
};

struct TimeStartResult {
  std::optional<TimeEntry> Started;
  std::optional<TimeEntry> Stopped;
  bool AlreadyRunning = false;
};

struct TimeChangeResult {
  TimeEntry Entry;
  std::optional<TimeEntry> Before;
  bool DryRun = false;
};

struct TimeDeleteResult {
  std::vector<TimeEntry> Entries;
  bool DryRun = false;
};

struct TimeConvertResult {
  std::vector<TimeEntry> Entries;
  std::string Type;  // "billing" or "not-billing"
  int Converted = 0;
  bool DryRun = false;
};

}  // namespace zorv
