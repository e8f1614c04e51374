// The portal side of `tasks time`: the running timer, a task's time records,
// adding, changing and deleting internal work and converting it into billing
// hours. One request per operation (one per record for deletion), sent one
// after another; a 403 becomes a message that names the missing claim.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/errors.h"
#include "api/session/zorv_api_errors.h"
#include "core/products/product_service.h"
#include "core/query/paging.h"
#include "core/tasks/task_reference.h"
#include "core/tasks/time_entry.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/datetime.h"

namespace zorv {

class ZorvApiSession;

class TaskTimeService {
 public:
  // The time of a record as add and edit compute it: a start and an end with the
  // day of the start, or a duration on a day (no start, no end).
  struct TimeValues {
    double Hours = 0;
    std::optional<DateTimeOffset> Date, Start, End;

    bool operator==(const TimeValues&) const = default;
  };

  // `host`: scheme, host and port of the portal; only the task loader uses it.
  TaskTimeService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // The record being tracked, on any task; none when nothing runs.
  std::optional<TimeEntry> ActiveAsync(const ResolvedProduct& product, const CancellationToken& cancel);
  // Always sends the start, also when the task already runs (AlreadyRunning then).
  TimeStartResult StartAsync(const ResolvedProduct& product, const TaskReference& task,
                             const CancellationToken& cancel);
  // The stopped record; none when nothing was running.
  std::optional<TimeEntry> StopAsync(const ResolvedProduct& product, const CancellationToken& cancel);
  // One page, highest number first.
  TaskTimeList ListAsync(const ResolvedProduct& product, const TaskReference& task, const PageRequest& page,
                         const CancellationToken& cancel);
  TimeChangeResult AddAsync(const ResolvedProduct& product, const TaskReference& task, const TimeAddRequest& request,
                            const DateTimeOffset& now, bool dry_run, const CancellationToken& cancel);
  TimeChangeResult EditAsync(const ResolvedProduct& product, const TimeEntryReference& record,
                             const TimeEditRequest& request, const DateTimeOffset& now, bool dry_run,
                             const CancellationToken& cancel);
  // Every record is loaded before the first deletion; the first failed deletion ends it.
  TimeDeleteResult DeleteAsync(const ResolvedProduct& product, const std::vector<TimeEntryReference>& records,
                               bool dry_run, const CancellationToken& cancel);
  // One conversion request for all records.
  TimeConvertResult ConvertAsync(const ResolvedProduct& product, const std::vector<TimeEntryReference>& records,
                                 bool billing, const std::optional<std::string>& activities, bool dry_run,
                                 const CancellationToken& cancel);

  // The checks of add and edit that need no portal (QueryException).
  static TimeValues ReadNewTime(const TimeAddRequest& request, const DateTimeOffset& now);
  static void CheckEdit(const TimeEditRequest& request, const DateTimeOffset& now);
  static TimeValues ReadChangedTime(const TimeEntry& entry, const TimeEditRequest& request, const DateTimeOffset& now);
  // QueryException when the end is not after the start or more than a minute after now.
  static TimeValues Range(const DateTimeOffset& start, const DateTimeOffset& end, const DateTimeOffset& now);

  // "You are not allowed to <action> (the claim <claim> is needed)."
  static std::string Denied(std::string_view action, std::string_view claim);

  // The result of `call`; its 403 failure becomes the Denied message, keeping status,
  // sign-in flag and the failure as cause. Other failures pass unchanged.
  template <class Call>
  static auto Guarded(Call&& call, std::string_view action, std::string_view claim) -> decltype(call()) {
    try {
      return call();
    } catch (const ZorvApiException& e) {
      if (e.StatusCode() != 403) throw;
      throw ZorvApiException(Denied(action, claim), e.StatusCode(), e.RequiresLogin(), std::current_exception());
    }
  }
  // Guarded for a request that changes something: a lost answer says the change may have been made.
  template <class Call>
  static auto Changing(Call&& call, std::string_view action, std::string_view claim) -> decltype(call()) {
    try {
      return Guarded(std::forward<Call>(call), action, claim);
    } catch (const ZorvApiException& e) {
      throw ZorvApiErrors::ForChange(e);
    }
  }
  // Guarded for reading the running record.
  template <class Call>
  static auto Tracked(Call&& call) -> decltype(call()) {
    return Guarded(std::forward<Call>(call), "track time", "TrackTime");
  }

 private:
  struct LoadedTask {
    std::string Name;
    Guid Id;
    std::optional<int> Number;
  };

  // With `to_change`, a record of another task than the one named is refused.
  LoadedTask LoadTaskAsync(const ResolvedProduct& product, const TaskReference& task, bool to_change,
                           const CancellationToken& cancel);
  // A record other than the one named is refused: every caller changes what it loads.
  TimeEntry LoadEntryAsync(const ResolvedProduct& product, const TimeEntryReference& record,
                           const CancellationToken& cancel);
  // Loads every record in order, refuses one without an id, and keeps the first of
  // records named twice.
  std::vector<TimeEntry> LoadEntriesAsync(const ResolvedProduct& product,
                                          const std::vector<TimeEntryReference>& records, std::string_view what,
                                          const CancellationToken& cancel);
  TimeEntry SaveAsync(const ResolvedProduct& product, const TimeEntry& entry, const std::string& action,
                      const CancellationToken& cancel);
  // TimeEntry::From, with a warning for hours that no record can hold.
  TimeEntry Entry(const models::BillingHour& hour) const;

  std::string host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
