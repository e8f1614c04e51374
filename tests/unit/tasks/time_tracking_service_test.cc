// The time service against the fake portal: the time checks of add and edit,
// the exact save body, deletions that stop at the first failure, one conversion
// request, records named twice or sent without an id, and the 403 texts.
#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors.h"
#include "core/tasks/time_tracking_service.h"
#include "unit/lookup/portal_session.h"
#include "fake_portal/task_change_routes.h"

namespace zorv {
namespace {

using fake::Json;

using fake::task_change::kT5;
// kA and kB are the ids of records 701 and 702 in SetUp, so tests can name those records by id as
// well as by number.
const char* kA = "b0000000-0000-4000-8000-000000000701";
const char* kB = "b0000000-0000-4000-8000-000000000702";
// This value is compared literally as billingHourID and creatorID in the expected save bodies.
const char* kZero = "00000000-0000-0000-0000-000000000000";
// Every service call gets this product; its id reappears as productID or productId in the request
// bodies checked below.
const ResolvedProduct kTimeProduct{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop", ProductSource::Option, {}};
// 14:00 in Berlin, the zone of the unit tests.
const DateTimeOffset kTimeNow = *DateTimeOffset::Parse("2026-10-19T12:00:00Z");

// The result is "ok" when call returns, the message of a QueryException for input refused before
// any request, or the ZorvApiException message followed by its status in brackets ("-" when it has
// none). The brackets let a check tell a portal answer such as "[404]" from an input error.
template <class Call>
std::string ServiceOutcome(Call&& call) {
  try {
    call();
  } catch (const QueryException& e) {
    return e.what();
  } catch (const ZorvApiException& e) {
    return std::string(e.what()) + " [" + (e.StatusCode() ? std::to_string(*e.StatusCode()) : "-") + "]";
  }
  return "ok";
}

// This builds one billingHours row for the portal data, with defaults for task 5, 1.5 hours, an
// executer, activities and the product.
Json Record(const char* id, int number, const char* type, Json more = Json::object()) {
  Json row = {{"billingHourNumber", number},  {"taskID", kT5},           {"taskNumber", 5},
              {"title", "Review"},            {"type", type},            {"hours", 1.5},
              {"executerID", fake::lookup::kAda}, {"activities", "Read it"}, {"productID", fake::lookup::kDesktop},
              {"activityDate", "2026-05-05T00:00:00+02:00"}};
  // A null id leaves billingHourID out, which is how record 705 lacks an id.
  if (id) row["billingHourID"] = id;
  // update overwrites same-named keys, so more can add startedAt/endedAt or replace a default.
  row.update(more);
  return row;
}

class TimeServiceTest : public test_support::PortalSessionTest {
 protected:
  // Seeding happens under DataMutex, as Stored does when it reads.
  void SetUp() override {
    PortalSessionTest::SetUp();
    std::lock_guard lock(portal.DataMutex());
    Json& data = portal.Data();
    data["tasks"] = Json::array({{{"taskID", kT5},
                                  {"taskNumber", 5},
                                  {"taskName", "Fix the login"},
                                  {"productID", fake::lookup::kDesktop}}});
    // The seeded records are: 701, a plain duration; 702, with a start and an end; 703, a billing
    // hour; 704, started at 11:00Z with no end and so running at kTimeNow; 705, with no id.
    data["billingHours"] = Json::array(
        {Record(kA, 701, "InternalWork"),
         Record(kB, 702, "InternalWork", {{"startedAt", "2026-05-05T08:00:00Z"}, {"endedAt", "2026-05-05T09:00:00Z"}}),
         Record("b0000000-0000-4000-8000-000000000703", 703, "BillingRelevant"),
         Record("b0000000-0000-4000-8000-000000000704", 704, "InternalWork", {{"startedAt", "2026-10-19T11:00:00Z"}}),
         Record(nullptr, 705, "InternalWork")});
  }

  // Each call gets a new service on the portal's base URL with a trailing slash, and a callback
  // that ignores the text it is given.
  TaskTimeService Service() { return TaskTimeService(portal.BaseUrl() + "/", session, [](const std::string&) {}); }
  // Each text is parsed as a command-line reference would be, so numbers, ids and padded numbers
  // can be mixed in one list.
  std::vector<TimeEntryReference> Refs(std::initializer_list<const char*> texts) {
    std::vector<TimeEntryReference> refs;
    for (const char* text : texts) refs.push_back(TimeEntryReference::Parse(text));
    return refs;
  }
  // This counts recorded requests of one HTTP method on any path.
  size_t Sent(const std::string& method) const {
    size_t n = 0;
    for (const auto& r : portal.Requests())
      if (r.method == method) ++n;
    return n;
  }
  // This looks up a record number in the portal data, to show what a deletion really removed.
  bool Stored(int number) {
    std::lock_guard lock(portal.DataMutex());
    for (const auto& row : portal.Data()["billingHours"])
      if (row.value("billingHourNumber", 0) == number) return true;
    return false;
  }
};

// The rows show the order of checks: missing input first, then conflicting options, then parsing,
// then the time range. The last two rows put the limit one minute after kTimeNow (14:00 local): an
// end of 14:01 passes and 14:02 is refused.
TEST(TimeServiceChecks, NewTimeMessagesAndValues) {
  struct Case {
    TimeAddRequest request;
    std::string expected;
  } cases[] = {
      {{}, "Say how long you worked: --hours 1.5 (with --date for another day), or --start and --end. To measure the "
           "time live use 'zorv tasks time start'."},
      {{.Start = "09:00", .Hours = "2"}, "Use either --hours (a duration) or --start and --end, not both."},
      {{.End = "10:00"}, "Give both --start and --end, or use --hours for a duration."},
      {{.Start = "09:00", .End = "10:00", .Date = "today"},
       "--date goes with --hours. A record with a start and an end has its day from the start."},
      {{.Hours = "1,5"}, "Invalid value '1,5' for --hours. Use hours such as 1.5, 1.5h, 90m or 1h30m."},
      {{.Hours = "2", .Date = "tomorrow"},
       "Invalid value 'tomorrow' for --date. Use today, yesterday or a date such as 2026-10-19."},
      {{.Start = "9.30", .End = "10:00"},
       "Invalid value '9.30' for --start. Use a time of today such as 09:30, or a date and time such as '2026-10-19 "
       "09:30'."},
      {{.Start = "10:00", .End = "10:00"}, "The end must be after the start."},
      {{.Start = "10:00", .End = "14:02"}, "The end must not be in the future."},
      {{.Start = "10:00", .End = "14:01"}, "ok"},
  };
  // ReadNewTime only validates, so no portal session is needed and plain TEST is used.
  for (const auto& c : cases)
    EXPECT_EQ(ServiceOutcome([&] { TaskTimeService::ReadNewTime(c.request, kTimeNow); }), c.expected) << c.expected;

  using Values = TaskTimeService::TimeValues;
  // A duration's day is the local calendar date written as midnight at +00:00: 14:00 local on the
  // 19th gives 2026-10-19T00:00:00Z.
  const DateTimeOffset day = *DateTimeOffset::Parse("2026-10-19T00:00:00Z");
  EXPECT_EQ(TaskTimeService::ReadNewTime({.Hours = "1h30m"}, kTimeNow), (Values{1.5, day, {}, {}}));
  EXPECT_EQ(TaskTimeService::ReadNewTime({.Hours = "2", .Date = "yesterday"}, kTimeNow),
            (Values{2, *DateTimeOffset::Parse("2026-10-18T00:00:00Z"), {}, {}}));
  // 09:00–10:20 local is 07:00Z–08:20Z, and 80 minutes is 1.333... hours, expected as 1.33.
  const Values range = TaskTimeService::ReadNewTime({.Start = "09:00", .End = "10:20"}, kTimeNow);
  EXPECT_EQ(range, (Values{1.33, day, *DateTimeOffset::Parse("2026-10-19T07:00:00Z"),
                           *DateTimeOffset::Parse("2026-10-19T08:20:00Z")}));
  // The offset is checked as well as the value, so the start must be expressed at +00:00.
  EXPECT_EQ(range.Start->Offset(), std::chrono::minutes(0)) << "starts go out in UTC";
}

// The rows show the order of checks. An empty request is refused first. A blank title is refused
// before the bad hours in the same request are read. Mixing --start with --hours is refused before
// "x" is parsed. Hours above 24, an hour of 25 and month 13 are refused. An empty description
// counts as a change and passes.
TEST(TimeServiceChecks, EditMessagesInOrder) {
  struct Case {
    TimeEditRequest request;
    std::string expected;
  } cases[] = {
      {{}, "Nothing to change. Use --title, --description, --start, --end, --hours or --date."},
      {{.Title = "  ", .Hours = "x"}, "--title needs text."},
      {{.Start = "09:00", .Hours = "x"}, "Use either --hours (a duration) or --start and --end, not both."},
      {{.Hours = "25"}, "Invalid value '25' for --hours. Use hours such as 1.5, 1.5h, 90m or 1h30m."},
      {{.End = "25:00"},
       "Invalid value '25:00' for --end. Use a time of today such as 09:30, or a date and time such as '2026-10-19 "
       "09:30'."},
      {{.Date = "2026-13-01"}, "Invalid value '2026-13-01' for --date. Use today, yesterday or a date such as 2026-10-19."},
      {{.Description = ""}, "ok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ServiceOutcome([&] { TaskTimeService::CheckEdit(c.request, kTimeNow); }), c.expected) << c.expected;
}

// Adding trims spaces and line breaks from the description and takes the title from the task name
// when none is given. It writes the local day as midnight +00:00 and sends the full record shown.
// The answer gives the next number, 706, and the executer's display name; Before stays empty
// because nothing existed before.
TEST_F(TimeServiceTest, AddSavesExactlyTheRecordsProperties) {
  TimeChangeResult added =
      Service().AddAsync(kTimeProduct, TaskReference::ForNumber(5), {.Description = " Fixed it \n", .Hours = "1.5"}, kTimeNow,
                         false, {});
  EXPECT_EQ(LastBody("/api/billing-hours/save"),
            Json::parse(std::string(R"({"billingHour": {"activities": "Fixed it", "activityDate": "2026-10-19T00:00:00+00:00",
                "billingHourID": ")") + kZero + R"(", "billingHourNumber": 0, "creatorID": ")" + kZero +
                        R"(", "executerID": ")" + fake::lookup::kAda + R"(", "hours": 1.5, "productID": ")" +
                        fake::lookup::kDesktop + R"(", "taskID": ")" + kT5 +
                        R"(", "title": "Fix the login", "travel": false, "type": "InternalWork"}})"));
  EXPECT_EQ(added.Entry.Number, 706);
  EXPECT_EQ(added.Entry.Executer, "Ada Lovelace");
  EXPECT_FALSE(added.Before);

  // 09:00–10:30 local goes out as 07:00Z–08:30Z with hours 0 and a trimmed title. With no
  // description, the activities key is left out.
  Service().AddAsync(kTimeProduct, TaskReference::ForNumber(5),
                     {.Title = " Pairing ", .Start = "09:00", .End = "10:30", .User = "@me"}, kTimeNow, false, {});
  const Json range = LastBody("/api/billing-hours/save")["billingHour"];
  EXPECT_EQ(range["hours"], 0) << "a record with a start sends no hours";
  EXPECT_EQ(range["startedAt"], "2026-10-19T07:00:00+00:00");
  EXPECT_EQ(range["endedAt"], "2026-10-19T08:30:00+00:00");
  EXPECT_EQ(range["title"], "Pairing");
  EXPECT_FALSE(range.contains("activities"));

  // The dry run still fills the entry, including the task name as title, but the save count stays
  // the same.
  const size_t saves = portal.Count("POST", "/api/billing-hours/save");
  TimeChangeResult dry = Service().AddAsync(kTimeProduct, TaskReference::ForNumber(5), {.Hours = "2"}, kTimeNow, true, {});
  EXPECT_TRUE(dry.DryRun);
  EXPECT_EQ(dry.Entry.Title, "Fix the login");
  EXPECT_EQ(portal.Count("POST", "/api/billing-hours/save"), saves) << "a dry run saves nothing";
}

// Editing loads record 701 and saves it back with only the title replaced; Before holds the loaded
// copy and Entry the changed one.
TEST_F(TimeServiceTest, EditSavesTheLoadedRecordWithTheChanges) {
  TimeChangeResult edited = Service().EditAsync(kTimeProduct, TimeEntryReference::Parse("701"), {.Title = "New"}, kTimeNow,
                                                false, {});
  EXPECT_EQ(LastBody("/api/billing-hours/save"),
            Json::parse(std::string(R"({"billingHour": {"activities": "Read it", "activityDate": "2026-05-05T00:00:00+02:00",
                "billingHourID": ")") + kA + R"(", "billingHourNumber": 701, "creatorID": ")" + kZero +
                        R"(", "executerID": ")" + fake::lookup::kAda + R"(", "hours": 1.5, "productID": ")" +
                        fake::lookup::kDesktop + R"(", "taskID": ")" + kT5 +
                        R"(", "title": "New", "travel": false, "type": "InternalWork"}})"));
  ASSERT_TRUE(edited.Before);
  EXPECT_EQ(edited.Before->Title, "Review");
  EXPECT_EQ(edited.Entry.Title, "New");

  // Only --date moves a duration to that day and keeps its hours.
  Service().EditAsync(kTimeProduct, TimeEntryReference::Parse(kA), {.Description = "", .Date = "2026-10-01"}, kTimeNow, false,
                      {});
  // --date moves the duration to midnight +00:00 of that day and keeps its 1.5 hours. The empty
  // description removes the activities key.
  const Json moved = LastBody("/api/billing-hours/save")["billingHour"];
  EXPECT_EQ(moved["activityDate"], "2026-10-01T00:00:00+00:00");
  EXPECT_EQ(moved["hours"], 1.5);
  EXPECT_FALSE(moved.contains("activities")) << "an empty description empties the record's";

  // Each row pairs a request with a record that breaks one rule. Record 703 is a billing hour and
  // 704 is running. Record 701 has neither start nor end, so giving only one side is refused.
  // Record 702 has both, so --date is refused. None of these may save.
  const size_t saves = portal.Count("POST", "/api/billing-hours/save");
  const std::pair<TimeEditRequest, std::string> refused[] = {
      {{.Title = "x"}, "703"},  // billing hour
      {{.Hours = "1"}, "704"},  // running
      {{.Start = "09:00"}, "701"},
      {{.End = "09:00"}, "701"},
      {{.Date = "today"}, "702"},
  };
  const std::string expected[] = {
      "Time record 703 is a billing hour. Only internal work can be changed here; billing hours are edited in the ZORV.",
      "Time record 704 is still running; stop it first (zorv tasks time stop) to change its time.",
      "A record needs both --start and --end; this one has no end yet.",
      "A record needs both --start and --end; this one has no start yet.",
      "--date goes with --hours. A record with a start and an end has its day from the start."};
  // The refused and expected arrays are read by the same index, so their rows must stay in step.
  for (size_t i = 0; i < std::size(refused); ++i)
    EXPECT_EQ(ServiceOutcome([&] {
                Service().EditAsync(kTimeProduct, TimeEntryReference::Parse(refused[i].second), refused[i].first, kTimeNow,
                                    false, {});
              }),
              expected[i]);
  EXPECT_EQ(portal.Count("POST", "/api/billing-hours/save"), saves);
  // The dry run on running record 704 passes because only its time fields are locked, not its
  // text.
  EXPECT_EQ(ServiceOutcome([&] { Service().EditAsync(kTimeProduct, TimeEntryReference::Parse("704"), {.Title = "Still"}, kTimeNow, true, {}); }),
            "ok") << "a running record may change its text";
}

// Record 999 does not exist, so the whole run fails with 404 before any DELETE. Every record is
// loaded before the first deletion.
TEST_F(TimeServiceTest, DeleteLoadsEverythingFirstAndStopsAtTheFirstFailure) {
  EXPECT_EQ(ServiceOutcome([&] { Service().DeleteAsync(kTimeProduct, Refs({"701", "999", "702"}), false, {}); }),
            "ZORV API 404: Could not load time record 999. [404]");
  EXPECT_EQ(Sent("DELETE"), 0u) << "nothing is deleted before every record is found";

  {
    std::lock_guard lock(portal.DataMutex());
    // This setting makes the portal answer 500; the counts below show that the second DELETE is
    // the one that fails.
    portal.Data()["failTimeAt"] = {{"at", 2}, {"status", 500}};
  }
  EXPECT_EQ(ServiceOutcome([&] { Service().DeleteAsync(kTimeProduct, Refs({"701", "702", "703"}), false, {}); }),
            "ZORV API 500: Could not delete the time record. Already deleted: 701. Not deleted: 702, 703. [500]");
  // The message lists what was already deleted and what was not. The first record is gone, while
  // the failed one and the one never sent remain.
  EXPECT_EQ(Sent("DELETE"), 2u) << "the third is not sent";
  EXPECT_FALSE(Stored(701));
  EXPECT_TRUE(Stored(702));
  EXPECT_TRUE(Stored(703));
}

// "702", kB and " 702 " all name the same record, so it is deleted once. The results keep
// first-seen order, 702 then 701.
TEST_F(TimeServiceTest, RecordsNamedTwiceAreHandledOnceAndOnesWithoutIdAreRefused) {
  TimeDeleteResult deleted = Service().DeleteAsync(kTimeProduct, Refs({"702", kB, "701", " 702 "}), false, {});
  ASSERT_EQ(deleted.Entries.size(), 2u);
  EXPECT_EQ(deleted.Entries[0].Number, 702);
  EXPECT_EQ(deleted.Entries[1].Number, 701);
  EXPECT_EQ(Sent("DELETE"), 2u);

  // Record 705 has no id, so the whole run is refused with status 500 before any request, and 703
  // survives as well.
  EXPECT_EQ(ServiceOutcome([&] { Service().DeleteAsync(kTimeProduct, Refs({"703", "705"}), false, {}); }),
            "The ZORV sent time record 705 without its id; nothing was deleted. [500]");
  EXPECT_EQ(ServiceOutcome([&] { Service().ConvertAsync(kTimeProduct, Refs({"705"}), true, std::nullopt, false, {}); }),
            "The ZORV sent time record 705 without its id; nothing was converted. [500]");
  EXPECT_EQ(Sent("DELETE"), 2u);
  EXPECT_EQ(portal.Count("POST", "/api/billing-hours/time-tracking/convert"), 0u);
}

// Billing hours and running records are refused before anything is sent. A dry run converts 0
// records and sends nothing.
TEST_F(TimeServiceTest, ConvertSendsOneRequestForAllRecords) {
  EXPECT_EQ(ServiceOutcome([&] { Service().ConvertAsync(kTimeProduct, Refs({"701", "703"}), true, std::nullopt, false, {}); }),
            "Time record 703 is already a billing hour; only internal work can be converted.");
  EXPECT_EQ(ServiceOutcome([&] { Service().ConvertAsync(kTimeProduct, Refs({"704"}), true, std::nullopt, false, {}); }),
            "Time record 704 is still running. Stop it first (zorv tasks time stop).");
  // The third argument is true here; the later call passes false and gets NotRelevantForBilling in
  // the body.
  TimeConvertResult dry = Service().ConvertAsync(kTimeProduct, Refs({"701"}), true, std::nullopt, true, {});
  EXPECT_EQ(dry.Converted, 0);
  EXPECT_EQ(portal.Count("POST", "/api/billing-hours/time-tracking/convert"), 0u);

  // 701 named twice and kB collapse to two ids sent in a single request. The description is
  // trimmed, and the type is reported back as "not-billing".
  TimeConvertResult converted = Service().ConvertAsync(kTimeProduct, Refs({"701", kB, "701"}), false, " Done ", false, {});
  EXPECT_EQ(portal.Count("POST", "/api/billing-hours/time-tracking/convert"), 1u);
  EXPECT_EQ(LastBody("/api/billing-hours/time-tracking/convert"),
            Json::parse(std::string(R"({"parameters": {"activities": "Done", "billingHourIds": [")") + kA + R"(", ")" +
                        kB + R"("], "productId": ")" + fake::lookup::kDesktop + R"(", "type": "NotRelevantForBilling"}})"));
  EXPECT_EQ(converted.Converted, 2);
  EXPECT_EQ(converted.Type, "not-billing");
}

// Each case scripts one 403 on the path its operation uses. The expected message names the
// operation and the claim it needs, and ServiceOutcome appends " [403]".
TEST_F(TimeServiceTest, ForbiddenAnswersNameTheOperationAndTheClaim) {
  const std::string records = "/api/billing-hours/";
  struct Case {
    std::string method, path;
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {"GET", records + "time-tracking/active", [&] { Service().ActiveAsync(kTimeProduct, {}); },
       "You are not allowed to track time (the claim TrackTime is needed)."},
      {"POST", records + "time-tracking/start", [&] { Service().StartAsync(kTimeProduct, TaskReference::ForNumber(5), {}); },
       "You are not allowed to start time tracking (the claim TrackTime is needed)."},
      {"POST", records + "time-tracking/stop", [&] { Service().StopAsync(kTimeProduct, {}); },
       "You are not allowed to stop time tracking (the claim TrackTime is needed)."},
      {"POST", records + "list", [&] { Service().ListAsync(kTimeProduct, TaskReference::ForNumber(5), {1, 30, 0}, {}); },
       "You are not allowed to list the time records (the claim TrackTime or ViewBillingHours is needed)."},
      {"POST", records + "save",
       [&] { Service().AddAsync(kTimeProduct, TaskReference::ForNumber(5), {.Hours = "1"}, kTimeNow, false, {}); },
       "You are not allowed to add the time record (the claim TrackTime is needed)."},
      {"POST", records + "save",
       [&] { Service().EditAsync(kTimeProduct, TimeEntryReference::Parse("701"), {.Title = "x"}, kTimeNow, false, {}); },
       "You are not allowed to change the time record (the claim TrackTime is needed)."},
      {"DELETE", records + kA, [&] { Service().DeleteAsync(kTimeProduct, Refs({"701", "702"}), false, {}); },
       "You are not allowed to delete the time record (the claim ModifyBillingHours or TrackTime is needed)."},
      {"POST", records + "time-tracking/convert",
       [&] { Service().ConvertAsync(kTimeProduct, Refs({"701"}), true, std::nullopt, false, {}); },
       "You are not allowed to convert the time records (the claim ModifyBillingHours is needed)."},
  };
  for (const auto& c : cases) {
    // The scripted answer is queued before the call and is served to the next matching request.
    portal.Enqueue(c.method, c.path, fake::Script{.status = 403, .body = R"({"title": "Forbidden"})"});
    EXPECT_EQ(ServiceOutcome(c.call), c.expected + " [403]");
  }
  // The 403 was scripted on the path of 701 (kA), the first deletion. Because the run stopped
  // there, 702 is still stored.
  EXPECT_TRUE(Stored(702)) << "the refused first deletion ends the run";
}

// The portal sends numbers 3, 12, none and 7. The service orders them by number, descending, with
// the row that has no number last.
TEST_F(TimeServiceTest, ListIsOrderedByNumberWhateverThePortalSent) {
  portal.Enqueue("POST", "/api/billing-hours/list",
                 fake::Script{.body = R"({"queryInfo": {"recordsTotal": 9}, "value": [
                     {"billingHourNumber": 3}, {"billingHourNumber": 12}, {}, {"billingHourNumber": 7}]})"});
  // The paging values {2, 4, 4} reach the body as take 4 and skip 4.
  TaskTimeList list = Service().ListAsync(kTimeProduct, TaskReference::ForNumber(5), {2, 4, 4}, {});
  std::vector<int> numbers;
  for (const auto& entry : list.Entries) numbers.push_back(entry.Number.value_or(0));
  // The row without a number reads as 0 only through value_or here.
  EXPECT_EQ(numbers, (std::vector<int>{12, 7, 3, 0}));
  // Total comes from queryInfo.recordsTotal (9), not from the four rows received.
  EXPECT_EQ(list.Total, 9);
  EXPECT_EQ(list.TaskName, "Fix the login");
  EXPECT_EQ(LastBody("/api/billing-hours/list"),
            Json::parse(std::string(R"({"includeApplicationError": false, "includeBillingDocument": false,
                "includeCreator": false, "includeCustomer": false, "includeExecuter": true, "includeInternalWork": true,
                "includeModifier": false, "includeTask": false, "productId": ")") +
                        fake::lookup::kDesktop + R"(", "querySettings": {"skip": 4, "sorts": [{"direction": "Descending",
                "propertyName": "BillingHourNumber"}], "take": 4}, "taskId": ")" + kT5 + R"("})"));
}

}  // namespace
}  // namespace zorv
