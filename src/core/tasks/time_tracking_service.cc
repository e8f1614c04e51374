/*
 * Carries out the task time commands against the ZORV billing-hour endpoints: listing a task's
 * records, starting and stopping the timer, adding, editing, deleting and converting records.
 * Typed option texts are checked and turned into TimeValues (hours, day, start, end) before
 * anything is sent, and records named by number or id are loaded and matched before they are
 * changed. Every record received passes through Entry, so out-of-range hours are reported through
 * warn_. Session calls are wrapped in Changing, Guarded or Tracked, the first two given an action
 * text and the claims it needs. Dry runs build the same result as a real call but stop before the
 * final request.
 */
#include "core/tasks/time_tracking_service.h"

#include <algorithm>
#include <cmath>

#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/lookup/lookup_service.h"
#include "core/tasks/task_change_support.h"
#include "core/tasks/task_detail_service.h"
#include "util/text.h"

namespace zorv {
namespace {

// Messages shared by add, check and edit so that each rule is worded the same wherever it fails.
constexpr const char* kNoRecord = "Name at least one time record by its number (5814).";
constexpr const char* kBothTimes = "Use either --hours (a duration) or --start and --end, not both.";
constexpr const char* kDateWithRange = "--date goes with --hours. A record with a start and an end has its day from the start.";
constexpr const char* kNothingToChange = "Nothing to change. Use --title, --description, --start, --end, --hours or --date.";
constexpr const char* kTitleNeedsText = "--title needs text.";

// The ZORV's own missing answers.
ZorvApiException Missing(const std::string& message) { return ZorvApiException(message, 500); }

// 00:00 of the day at offset zero.
DateTimeOffset Midnight(const std::chrono::year_month_day& day) {
  // Day-only records are stored at 00:00 UTC of the chosen calendar day, not at local midnight.
  return DateTimeOffset::FromUtc(UtcTime{std::chrono::sys_days{day}});
}

// The stored day of a record: its date in the offset it was stored with, else today.
std::chrono::year_month_day StoredDay(const TimeEntry& entry, const DateTimeOffset& now) {
  // Uses the day in the record's own stored offset, so re-dating with --hours alone keeps the day
  // it had.
  return entry.Date ? entry.Date->Day() : TimeInput::LocalDay(now);
}

std::string NumberText(const std::optional<int>& number) { return number ? std::to_string(*number) : ""; }

std::string ReferenceText(const TimeEntryReference& record) {
  // Relies on exactly one of Number and Id being set, as Parse guarantees.
  return record.Number ? std::to_string(*record.Number) : record.Id->ToString();
}

// "601, 602": the numbers of entries[from, to).
std::string Numbers(const std::vector<TimeEntry>& entries, size_t from, size_t to) {
  std::string text;
  // For records numbered 601, 602, 603 the range [0, 2) gives "601, 602"; a record without a
  // number adds an empty item.
  for (size_t k = from; k < to; ++k) text += (text.empty() ? "" : ", ") + NumberText(entries[k].Number);
  return text;
}

std::optional<std::string> Trimmed(const std::optional<std::string>& text) {
  // Keeps absence apart from blank text: "  " becomes "", which EditAsync stores to clear a
  // description.
  if (!text) return std::nullopt;
  return std::string(text::Trim(*text));
}

}  // namespace

TaskTimeService::TaskTimeService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(TaskChange::Host(std::move(host))), session_(std::move(session)), warn_(std::move(warn)) {}

std::string TaskTimeService::Denied(std::string_view action, std::string_view claim) {
  // Example: "You are not allowed to delete the time record (the claim TrackTime is needed)."
  return "You are not allowed to " + std::string(action) + " (the claim " + std::string(claim) + " is needed).";
}

// ---- time values ----

TaskTimeService::TimeValues TaskTimeService::Range(const DateTimeOffset& start, const DateTimeOffset& end,
                                                    const DateTimeOffset& now) {
  // Equal start and end are refused as well, so a record always has a positive length.
  if (!(start < end)) throw QueryException("The end must be after the start.");
  // An end up to one minute past now is accepted, so an end typed to the current minute, such as
  // 09:30 at 09:29:40, passes.
  if (end > now + std::chrono::duration_cast<Ticks>(std::chrono::minutes(1)))
    throw QueryException("The end must not be in the future.");
  // Hours come from the UTC difference: 09:00 to 10:20 gives 1.3333, then 133.33, rounded to 133,
  // so 1.33; std::round sends halves away from zero.
  const double hours = std::chrono::duration<double, std::ratio<3600>>(end.Utc() - start.Utc()).count();
  return {std::max(0.0, std::round(hours * 100) / 100), Midnight(TimeInput::LocalDay(start)), start.ToUtc(),
          end.ToUtc()};
}

TaskTimeService::TimeValues TaskTimeService::ReadNewTime(const TimeAddRequest& request, const DateTimeOffset& now) {
  // Mixing both forms is refused before any text is parsed.
  if (request.Hours && (request.Start || request.End)) throw QueryException(kBothTimes);
  if (request.Hours) {
    // Without --date the record falls on today's local day.
    const auto day = request.Date ? TimeInput::ParseDate(*request.Date, "--date", now) : TimeInput::LocalDay(now);
    return {TimeInput::ParseHours(*request.Hours, "--hours"), Midnight(day), std::nullopt, std::nullopt};
  }
  if (request.Start && request.End) {
    // --date is refused here because the day of a range comes from its start.
    if (request.Date) throw QueryException(kDateWithRange);
    const DateTimeOffset start = TimeInput::ParseMoment(*request.Start, "--start", now);
    const DateTimeOffset end = TimeInput::ParseMoment(*request.End, "--end", now);
    return Range(start, end, now);
  }
  if (request.Start || request.End) throw QueryException("Give both --start and --end, or use --hours for a duration.");
  throw QueryException(
      "Say how long you worked: --hours 1.5 (with --date for another day), or --start and --end. To measure the time "
      "live use 'zorv tasks time start'.");
}

void TaskTimeService::CheckEdit(const TimeEditRequest& request, const DateTimeOffset& now) {
  // Checks every typed text with the same parsers and messages as the real change, without loading
  // the record; the parsed values are thrown away.
  if (request.IsEmpty()) throw QueryException(kNothingToChange);
  if (request.Title && text::IsBlank(*request.Title)) throw QueryException(kTitleNeedsText);
  if (request.Hours) {
    if (request.Start || request.End) throw QueryException(kBothTimes);
    TimeInput::ParseHours(*request.Hours, "--hours");
  }
  if (request.Start) TimeInput::ParseMoment(*request.Start, "--start", now);
  if (request.End) TimeInput::ParseMoment(*request.End, "--end", now);
  if (request.Date) TimeInput::ParseDate(*request.Date, "--date", now);
}

TaskTimeService::TimeValues TaskTimeService::ReadChangedTime(const TimeEntry& entry, const TimeEditRequest& request,
                                                              const DateTimeOffset& now) {
  // No time option given: the stored hours, date, start and end go back unchanged.
  if (!request.ChangesTime()) return {entry.Hours, entry.Date, entry.Start, entry.End};
  // A running timer's time cannot be edited, while title and description can.
  if (entry.IsRunning())
    throw QueryException("Time record " + NumberText(entry.Number) +
                         " is still running; stop it first (zorv tasks time stop) to change its time.");
  if (request.Hours) {
    if (request.Start || request.End) throw QueryException(kBothTimes);
    const double hours = TimeInput::ParseHours(*request.Hours, "--hours");
    // Without --date the new duration keeps the record's stored day; start and end are cleared.
    const auto day = request.Date ? TimeInput::ParseDate(*request.Date, "--date", now) : StoredDay(entry, now);
    return {hours, Midnight(day), std::nullopt, std::nullopt};
  }
  if (request.Start || request.End) {
    if (request.Date) throw QueryException(kDateWithRange);
    const std::optional<DateTimeOffset> start =
        request.Start ? TimeInput::ParseMoment(*request.Start, "--start", now) : entry.Start;
    // A side not typed is taken from the record: 09:00 to 10:00 edited with --end 11:00 gives
    // Range(09:00, 11:00), 2 hours.
    const std::optional<DateTimeOffset> end = request.End ? TimeInput::ParseMoment(*request.End, "--end", now) : entry.End;
    if (start && end) return Range(*start, *end, now);
    throw QueryException(std::string("A record needs both --start and --end; this one has no ") +
                         (start ? "end" : "start") + " yet.");
  }
  // Only --date is left here; a record with a start refuses it, any other keeps its hours on the
  // new day.
  if (entry.Start) throw QueryException(kDateWithRange);
  return {entry.Hours, Midnight(TimeInput::ParseDate(*request.Date, "--date", now)), std::nullopt, std::nullopt};
}

// ---- loads ----

TaskTimeService::LoadedTask TaskTimeService::LoadTaskAsync(const ResolvedProduct& product, const TaskReference& task,
                                                           bool to_change, const CancellationToken& cancel) {
  TaskDetailService loader(host_, session_, warn_);
  // to_change picks the loader meant for changes, so tasks that may not be changed fail here
  // before any time request.
  TaskDetail detail = to_change ? loader.LoadToChangeAsync(product, task, {}, 0, cancel)
                                : loader.LoadAsync(product, task, {}, 0, cancel);
  // The exception carries status 500, as an answer the ZORV owed.
  if (!detail.Id) throw Missing("The ZORV did not send the task.");
  return {detail.Name, *detail.Id, detail.Number};
}

TimeEntry TaskTimeService::Entry(const models::BillingHour& hour) const {
  TimeEntry entry = TimeEntry::From(hour);
  // Every record from the API passes through here, so each one received raises its hours warning
  // once.
  if (std::optional<std::string> warning = TimeEntry::HoursWarning(entry)) warn_(*warning);
  return entry;
}

TimeEntry TaskTimeService::LoadEntryAsync(const ResolvedProduct& product, const TimeEntryReference& record,
                                          const CancellationToken& cancel) {
  const std::string name = ReferenceText(record);
  std::optional<models::BillingHour> hour = session_->RunAsync(
      [&](const ZorvApiClient& client) {
        auto include = [&](auto& config) {
          config.QueryParameters.IncludeExecuter = true;
          config.QueryParameters.ProductId = product.Id;
        };
        // Numbers go through the ByNumber route, ids through the item route; both ask for the
        // executer within the product.
        if (record.Number) return client.Api().BillingHours().ByNumber().Item(*record.Number).GetAsync(include, cancel);
        return client.Api().BillingHours().Item(*record.Id).GetAsync(include, cancel);
      },
      "Could not load time record " + name + ".", cancel);
  // An empty answer means the record does not exist and is reported as 404.
  if (!hour) throw ZorvApiException("There is no time record " + name + ".", 404);
  TimeEntry entry = Entry(*hour);
  // Every caller changes what it loads: another record than the one named would be the wrong one.
  if ((record.Id && !entry.Id.IsEmpty() && entry.Id != *record.Id) ||
      (record.Number && entry.Number && *entry.Number != *record.Number))
    throw Missing("The ZORV sent another time record for " + name + "; nothing was changed.");
  return entry;
}

std::vector<TimeEntry> TaskTimeService::LoadEntriesAsync(const ResolvedProduct& product,
                                                         const std::vector<TimeEntryReference>& records,
                                                         std::string_view what, const CancellationToken& cancel) {
  // An empty list is a usage error, not a no-op.
  if (records.empty()) throw QueryException(kNoRecord);
  std::vector<TimeEntry> loaded;
  // Records load one by one in the order named; any failure stops before anything is changed.
  for (const auto& record : records) loaded.push_back(LoadEntryAsync(product, record, cancel));
  // Without its id a record cannot be named in a deletion or a conversion.
  for (const auto& entry : loaded)
    if (entry.Id.IsEmpty())
      throw Missing("The ZORV sent time record " + NumberText(entry.Number) + " without its id; nothing was " +
                    std::string(what) + ".");
  // A record named twice (by number and by id, or twice) is handled once.
  std::vector<TimeEntry> entries;
  // Keeps the first occurrence and the named order: 601, the id of 601 and 602 give two entries,
  // 601 and 602.
  for (auto& entry : loaded)
    if (std::none_of(entries.begin(), entries.end(), [&](const TimeEntry& e) { return e.Id == entry.Id; }))
      entries.push_back(std::move(entry));
  return entries;
}

// ---- operations ----

std::optional<TimeEntry> TaskTimeService::ActiveAsync(const ResolvedProduct& product, const CancellationToken& cancel) {
  // Wrapped in Tracked, without the action and claim texts the changing calls pass.
  std::optional<models::BillingHour> hour = Tracked([&] {
    return session_->RunAsync(
        [&](const ZorvApiClient& client) {
          return client.Api().BillingHours().TimeTracking().Active().GetAsync(
              [&](auto& config) { config.QueryParameters.ProductId = product.Id; }, cancel);
        },
        "Could not load the running time record.", cancel);
  });
  // An empty answer is read as no running record.
  if (!hour) return std::nullopt;
  return Entry(*hour);
}

TimeStartResult TaskTimeService::StartAsync(const ResolvedProduct& product, const TaskReference& task,
                                            const CancellationToken& cancel) {
  // The task is loaded for change before the start, so a task that may not be changed fails before
  // the timer moves.
  const LoadedTask loaded = LoadTaskAsync(product, task, true, cancel);
  // Read before the start request, so AlreadyRunning describes the state the user started from.
  const std::optional<TimeEntry> active = ActiveAsync(product, cancel);
  const bool already = active && active->TaskId && *active->TaskId == loaded.Id;
  models::StartTimeTrackingCommand command;
  command.Parameters = models::StartTimeTrackingRequestParameters{};
  command.Parameters->ProductId = product.Id;
  command.Parameters->TaskId = loaded.Id;
  std::optional<models::StartTimeTrackingResult> answer = Changing(
      [&] {
        return session_->RunAsync(
            [&](const ZorvApiClient& client) {
              return client.Api().BillingHours().TimeTracking().Start().PostAsync(command, {}, cancel);
            },
            "Could not start time tracking.", cancel);
      },
      "start time tracking", "TrackTime");
  // The answer must hold the started record; a missing one is an error even if the call succeeded.
  if (!answer || !answer->Started) throw Missing("The ZORV did not send the running time record.");
  TimeStartResult result;
  result.Started = Entry(*answer->Started);
  // The ZORV may stop another timer while starting this one and sends it back as Stopped.
  if (answer->Stopped) result.Stopped = Entry(*answer->Stopped);
  result.AlreadyRunning = already;
  return result;
}

std::optional<TimeEntry> TaskTimeService::StopAsync(const ResolvedProduct& product, const CancellationToken& cancel) {
  models::StopTimeTrackingCommand command;
  command.ProductId = product.Id;
  std::optional<models::BillingHour> hour = Changing(
      [&] {
        return session_->RunAsync(
            [&](const ZorvApiClient& client) {
              return client.Api().BillingHours().TimeTracking().Stop().PostAsync(command, {}, cancel);
            },
            "Could not stop time tracking.", cancel);
      },
      "stop time tracking", "TrackTime");
  // An empty answer gives nullopt rather than an error.
  if (!hour) return std::nullopt;
  return Entry(*hour);
}

TaskTimeList TaskTimeService::ListAsync(const ResolvedProduct& product, const TaskReference& task,
                                        const PageRequest& page, const CancellationToken& cancel) {
  const LoadedTask loaded = LoadTaskAsync(product, task, false, cancel);
  models::GetBillingHoursRequestParameters body;
  body.ProductId = product.Id;
  body.TaskId = loaded.Id;
  body.IncludeExecuter = true;
  // Internal work is included so running timers and unconverted records appear next to billing
  // hours.
  body.IncludeInternalWork = true;
  models::QuerySettings settings;
  settings.Skip = page.Skip;
  settings.Take = page.Take;
  // The ZORV sorts by number, highest first, before applying Skip and Take, so each page holds the
  // newest records.
  settings.Sorts = std::vector<models::QuerySort>{{models::QuerySortDirection::Descending, "BillingHourNumber"}};
  body.QuerySettings = std::move(settings);
  std::optional<models::ApplyQueryResultOfListOfBillingHour> answer = Guarded(
      [&] {
        return session_->RunAsync(
            [&](const ZorvApiClient& client) { return client.Api().BillingHours().List().PostAsync(body, {}, cancel); },
            "Could not load the time records.", cancel);
      },
      "list the time records", "TrackTime or ViewBillingHours");
  PagedResult<TimeEntry> entries =
      MapPage(PageOf(std::move(answer), page), [&](const models::BillingHour& hour) { return Entry(hour); });
  TaskTimeList list{loaded.Id, loaded.Number, loaded.Name, std::move(entries.Items), page, entries.Total};
  // Sorts the page again in the same order; records without a number count as 0, and stable_sort
  // keeps the ZORV's order among equals.
  std::stable_sort(list.Entries.begin(), list.Entries.end(),
                   [](const TimeEntry& a, const TimeEntry& b) { return a.Number.value_or(0) > b.Number.value_or(0); });
  return list;
}

TimeChangeResult TaskTimeService::AddAsync(const ResolvedProduct& product, const TaskReference& task,
                                           const TimeAddRequest& request, const DateTimeOffset& now, bool dry_run,
                                           const CancellationToken& cancel) {
  // Typed times are read before anything is loaded, so a mistyped option fails without a request.
  const TimeValues time = ReadNewTime(request, now);
  const LoadedTask loaded = LoadTaskAsync(product, task, true, cancel);
  LookupService lookups(session_, product.Id);
  Guid executer;
  if (request.User) {
    // --user must resolve to at least one person; only the first id found is used.
    std::optional<std::vector<Guid>> ids = lookups.ResolveUsersAsync({*request.User}, "--user", cancel);
    if (!ids || ids->empty()) throw QueryException("--user needs one person.");
    executer = ids->front();
  } else {
    executer = lookups.MeAsync(cancel);
  }
  TimeEntry entry;
  entry.TaskId = loaded.Id;
  entry.TaskNumber = loaded.Number;
  // A blank or absent --title falls back to the task's name.
  entry.Title = request.Title && !text::IsBlank(*request.Title) ? std::string(text::Trim(*request.Title)) : loaded.Name;
  entry.ExecuterId = executer;
  entry.Hours = time.Hours;
  entry.Date = time.Date;
  entry.Start = time.Start;
  entry.End = time.End;
  entry.Activities = Trimmed(request.Description).value_or("");
  // Records added here are always internal work; conversion to billing happens in ConvertAsync.
  entry.Type = models::BillingHourType::InternalWork;
  // The dry-run entry has no id and no number, since only the ZORV assigns them.
  if (dry_run) return {entry, std::nullopt, true};
  return {SaveAsync(product, entry, "add the time record", cancel), std::nullopt, false};
}

TimeChangeResult TaskTimeService::EditAsync(const ResolvedProduct& product, const TimeEntryReference& record,
                                            const TimeEditRequest& request, const DateTimeOffset& now, bool dry_run,
                                            const CancellationToken& cancel) {
  // Checked before loading, so an empty edit needs no request.
  if (request.IsEmpty()) throw QueryException(kNothingToChange);
  const TimeEntry loaded = LoadEntryAsync(product, record, cancel);
  // Billing and non-billing hours are refused, only internal work may be changed.
  if (loaded.Type != models::BillingHourType::InternalWork)
    throw QueryException("Time record " + NumberText(loaded.Number) +
                         " is a billing hour. Only internal work can be changed here; billing hours are edited in "
                         "the ZORV.");
  const TimeValues time = ReadChangedTime(loaded, request, now);
  TimeEntry changed = loaded;
  changed.Title = request.Title ? std::string(text::Trim(*request.Title)) : loaded.Title;
  // Catches both a blank --title and a stored record whose title is already empty.
  if (changed.Title.empty()) throw QueryException(kTitleNeedsText);
  if (request.Description) changed.Activities = *Trimmed(request.Description);
  changed.Hours = time.Hours;
  changed.Date = time.Date;
  changed.Start = time.Start;
  changed.End = time.End;
  // Before carries the loaded record so the caller can show what changed.
  if (dry_run) return {changed, loaded, true};
  return {SaveAsync(product, changed, "change the time record", cancel), loaded, false};
}

TimeEntry TaskTimeService::SaveAsync(const ResolvedProduct& product, const TimeEntry& entry, const std::string& action,
                                     const CancellationToken& cancel) {
  models::SaveBillingHourCommand command;
  models::BillingHour& hour = command.BillingHour.emplace();
  // An empty description is left unset rather than sent as an empty text.
  if (!entry.Activities.empty()) hour.Activities = entry.Activities;
  hour.ActivityDate = entry.Date;
  // A new record goes out with the all-zero id and number 0.
  hour.BillingHourID = entry.Id;
  hour.BillingHourNumber = entry.Number.value_or(0);
  hour.CreatorID = Guid();
  if (entry.End) hour.EndedAt = entry.End->ToUtc();
  hour.ExecuterID = entry.ExecuterId;
  // With a start the duration comes from start and end, so the stored hours are sent as 0.
  hour.Hours = entry.Start ? 0 : entry.Hours;
  hour.ProductID = product.Id;
  if (entry.Start) hour.StartedAt = entry.Start->ToUtc();
  hour.TaskID = entry.TaskId;
  hour.Title = entry.Title;
  hour.Travel = false;
  hour.Type = models::BillingHourType::InternalWork;
  std::optional<models::BillingHour> saved = Changing(
      [&] {
        return session_->RunAsync(
            [&](const ZorvApiClient& client) { return client.Api().BillingHours().Save().PostAsync(command, {}, cancel); },
            "Could not " + action + ".", cancel);
      },
      action, "TrackTime");
  // A save without a returned record counts as an error, though the change may already be stored.
  if (!saved) throw Missing("The ZORV did not send the saved time record.");
  return Entry(*saved);
}

TimeDeleteResult TaskTimeService::DeleteAsync(const ResolvedProduct& product,
                                              const std::vector<TimeEntryReference>& records, bool dry_run,
                                              const CancellationToken& cancel) {
  // All records are loaded and checked for ids before the first delete is sent.
  std::vector<TimeEntry> entries = LoadEntriesAsync(product, records, "deleted", cancel);
  if (dry_run) return {std::move(entries), true};
  // One request per record, in the order named.
  for (size_t i = 0; i < entries.size(); ++i) {
    try {
      Changing(
          [&] {
            return session_->RunAsync(
                [&](const ZorvApiClient& client) {
                  return client.Api().BillingHours().Item(entries[i].Id).DeleteAsync(
                      [&](auto& config) { config.QueryParameters.ProductId = product.Id; }, cancel);
                },
                "Could not delete the time record.", cancel);
          },
          "delete the time record", "ModifyBillingHours or TrackTime");
    } catch (const ZorvApiException& e) {
      // A failure on the first record deleted nothing, so the error passes on unchanged.
      if (i == 0) throw;
      // What was deleted stays deleted; the message says which ones. One whose answer was lost may be gone too.
      const size_t lost = e.AnswerLost() ? 1 : 0;
      std::string progress = " Already deleted: " + Numbers(entries, 0, i) + ".";
      if (lost) progress += " Maybe deleted: " + Numbers(entries, i, i + 1) + ".";
      if (i + lost < entries.size()) progress += " Not deleted: " + Numbers(entries, i + lost, entries.size()) + ".";
      // Only ZorvApiException gets the progress text; other exceptions pass through without it.
      throw TaskChange::Rewrap(e, e.what() + progress);
    }
  }
  return {std::move(entries), false};
}

TimeConvertResult TaskTimeService::ConvertAsync(const ResolvedProduct& product,
                                                const std::vector<TimeEntryReference>& records, bool billing,
                                                const std::optional<std::string>& activities, bool dry_run,
                                                const CancellationToken& cancel) {
  std::vector<TimeEntry> entries = LoadEntriesAsync(product, records, "converted", cancel);
  // Every record is checked before the single request, so one bad record converts none.
  for (const auto& entry : entries) {
    if (entry.Type != models::BillingHourType::InternalWork)
      throw QueryException("Time record " + NumberText(entry.Number) +
                           " is already a billing hour; only internal work can be converted.");
    if (entry.IsRunning())
      throw QueryException("Time record " + NumberText(entry.Number) +
                           " is still running. Stop it first (zorv tasks time stop).");
  }
  const std::string type = billing ? "billing" : "not-billing";
  // A dry run reports 0 converted because no request is made.
  if (dry_run) return {std::move(entries), type, 0, true};
  models::ConvertInternalWorkCommand command;
  models::ConvertInternalWorkRequestParameters& parameters = command.Parameters.emplace();
  // Blank activities are left out instead of sent as empty text.
  if (activities && !text::IsBlank(*activities)) parameters.Activities = std::string(text::Trim(*activities));
  std::vector<Guid> ids;
  for (const auto& entry : entries) ids.push_back(entry.Id);
  parameters.BillingHourIds = std::move(ids);
  parameters.ProductId = product.Id;
  parameters.Type = billing ? models::BillingHourType::BillingRelevant : models::BillingHourType::NotRelevantForBilling;
  std::optional<models::ConvertInternalWorkResult> answer = Changing(
      [&] {
        return session_->RunAsync(
            [&](const ZorvApiClient& client) {
              return client.Api().BillingHours().TimeTracking().Convert().PostAsync(command, {}, cancel);
            },
            "Could not convert the time records.", cancel);
      },
      "convert the time records", "ModifyBillingHours");
  // The count is what the ZORV reports, and 0 when it sends none.
  const int converted = answer && answer->ConvertedCount ? *answer->ConvertedCount : 0;
  return {std::move(entries), type, converted, false};
}

}  // namespace zorv
