// The results of `tasks time`: one JSON document per subcommand, or text with
// the record table. `now` measures running records.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/output/rich_tables.h"
#include "core/tasks/time_entry.h"
#include "util/json.h"

namespace zorv::TaskTimeOutput {

Json ActiveJson(const std::optional<TimeEntry>& entry, const DateTimeOffset& now);
Json StartJson(const TimeStartResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings);
Json StopJson(const std::optional<TimeEntry>& entry, const DateTimeOffset& now);
Json ListJson(const TaskTimeList& list, const DateTimeOffset& now, const std::vector<std::string>& warnings);
Json SaveJson(const TimeChangeResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings);
Json DeleteJson(const TimeDeleteResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings);
Json ConvertJson(const TimeConvertResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings);

void WriteActive(const RichTables::Console& console, const std::optional<TimeEntry>& entry, const DateTimeOffset& now);
void WriteStart(const RichTables::Console& console, const TimeStartResult& result, const DateTimeOffset& now);
void WriteStop(const RichTables::Console& console, const std::optional<TimeEntry>& entry);
void WriteList(const RichTables::Console& console, const TaskTimeList& list, const DateTimeOffset& now,
               const std::string& next_command);
void WriteSave(const RichTables::Console& console, const TimeChangeResult& result, const DateTimeOffset& now);
void WriteDelete(const RichTables::Console& console, const TimeDeleteResult& result, const DateTimeOffset& now);
void WriteConvert(const RichTables::Console& console, const TimeConvertResult& result, const DateTimeOffset& now);

// The record table: No, Date, Who, From, To, Time, Type, Title.
void WriteEntries(const RichTables::Console& console, const std::vector<TimeEntry>& entries, const DateTimeOffset& now);
// 42s, 5m, 1h 05m, 26h 00m.
std::string Duration(Ticks span);
// Stored hours to the nearest minute; hours that are not zero show at least one minute.
Ticks StoredSpan(double hours);
// What the Time column shows: the stored hours, or the time a running record has run so far.
Ticks Shown(const TimeEntry& entry, const DateTimeOffset& now);
// Local "yyyy-MM-dd HH:mm", "-" without one.
std::string LocalTime(const std::optional<DateTimeOffset>& time);
// "T10211 Login page", or the title alone without a task number.
std::string TaskLabel(const TimeEntry& entry);
// "1 record", "3 records".
std::string Plural(long long count, const std::string& noun);

}  // namespace zorv::TaskTimeOutput
