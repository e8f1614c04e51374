// `tasks time` as a user runs it: usage errors before the sign-in, a day of
// tracking, durations and totals in text and JSON, dry runs that change
// nothing, refused requests and time stamps the portal sends without a zone.
#include <gtest/gtest.h>

#include <ctime>

#include "e2e/portal_fixture.h"
#include "util/datetime.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/task_change_routes.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

using fake::task_change::kT5;
using fake::task_change::kT6;

// Formats the instant that lies the given number of minutes before now as UTC with a trailing Z,
// to whole seconds. A running record started with IsoMinutesAgo(63) is measured by the CLI against
// the real clock, so it shows about 1h 03m.
std::string IsoMinutesAgo(int minutes) {
  std::time_t t = std::time(nullptr) - minutes * 60;
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
  return text;
}

class TasksTimeE2e : public e2e::PortalTest {
 protected:
  // The portal data is written under DataMutex. The same lock guards every later write in this
  // file, including Set and the running record added in DurationsAndTotalsInTextAndJson.
  void SetUp() override {
    fake::lookup::SeedLookups(portal);
    std::lock_guard lock(portal.DataMutex());
    Json& data = portal.Data();
    data["tasks"] = Json::array({Task(kT5, 5, "Fix the login"), Task(kT6, 6, "Add export")});
    data["billingHours"] = Json::array(
        {Record("b0000000-0000-4000-8000-000000000801", 801, "BillingRelevant", 1.25, "Analysis"),
         Record("b0000000-0000-4000-8000-000000000802", 802, "InternalWork", 0.5, "Review")});
  }
  // Every task built here belongs to the product fake::lookup::kDesktop, the product that Time
  // selects through ZORV_PRODUCT.
  static Json Task(const char* id, int number, const char* name) {
    return {{"taskID", id}, {"taskNumber", number}, {"taskName", name}, {"productID", fake::lookup::kDesktop}};
  }
  // Every record built here lies on T5, with executer kAda, the same activityDate and product.
  // Only id, number, type, hours and title vary, so records differ in nothing else the CLI could
  // sort or filter by.
  static Json Record(const char* id, int number, const char* type, double hours, const char* title) {
    return {{"billingHourID", id},          {"billingHourNumber", number}, {"taskID", kT5},
            {"taskNumber", 5},              {"title", title},              {"type", type},
            {"hours", hours},               {"executerID", fake::lookup::kAda},
            {"activityDate", "2026-05-05T00:00:00+02:00"}, {"productID", fake::lookup::kDesktop}};
  }
  // Replaces one top-level key of the portal data whole, under the data lock.
  void Set(const std::string& key, Json value) {
    std::lock_guard lock(portal.DataMutex());
    portal.Data()[key] = std::move(value);
  }
  // Runs `tasks time` with the given arguments. ZORV_PRODUCT is always set here and overrides any
  // value passed in env; other entries such as TZ pass through unchanged.
  RunResult Time(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), {"tasks", "time"});
    env["ZORV_PRODUCT"] = "Calveen Desktop";
    return Zorv(args, env);
  }
  // Requests that change time records.
  size_t Changes() const {
    // Counts the requests that could change a record: every DELETE, every call to the save path,
    // and POSTs whose path starts with the time-tracking prefix. rfind from position 0 is a prefix
    // test. GETs never count, so a run that only reads leaves this at 0.
    size_t n = 0;
    for (const auto& r : portal.Requests())
      if (r.method == "DELETE" || r.path == "/api/billing-hours/save" ||
          (r.path.rfind("/api/billing-hours/time-tracking/", 0) == 0 && r.method == "POST"))
        ++n;
    return n;
  }
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// No Login here. Every case must fail with exit code 2 before any request is made, and the empty
// request log at the end shows that not even a sign-in was tried.
TEST_F(TasksTimeE2e, MalformedValuesAreUsageErrorsBeforeTheSignIn) {
  // Shared tail of the --start and --end errors, appended to the value-specific head in the cases
  // below.
  const std::string moment = ". Use a time of today such as 09:30, or a date and time such as '2026-10-19 09:30'.";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"add", "T5"},
       "Say how long you worked: --hours 1.5 (with --date for another day), or --start and --end. To measure the time "
       "live use 'zorv tasks time start'."},
      {{"add", "T5", "--hours", "2", "--start", "09:00"}, "Use either --hours (a duration) or --start and --end, not both."},
      {{"add", "T5", "--hours", "1,5"}, "Invalid value '1,5' for --hours. Use hours such as 1.5, 1.5h, 90m or 1h30m."},
      {{"add", "T5", "--hours", "1", "--date", "19.10.2026"},
       "Invalid value '19.10.2026' for --date. Use today, yesterday or a date such as 2026-10-19."},
      {{"add", "T5", "--start", "9.30", "--end", "10:00"}, "Invalid value '9.30' for --start" + moment},
      {{"add", "T5", "--start", "2026-10-19 09:00", "--end", "2026-10-19 08:00"}, "The end must be after the start."},
      {{"add", "X5", "--hours", "1"}, "'X5' is not a task. Use the task number (10211 or T10211) or the id of the task."},
      {{"add", "T5", "--hours", "x", "--description", "a", "--description-file", "f"},
       "Use either --description or --description-file, not both."},
      {{"edit", "5814"}, "Nothing to change. Use --title, --description, --start, --end, --hours or --date."},
      {{"edit", "5814", "--end", "24:00"}, "Invalid value '24:00' for --end" + moment},
      {{"edit", "T5", "--title", "x"},
       "'T5' is not a time record. Name it by its number (5814) or its id (GUID); 'zorv tasks time list <task>' shows "
       "them."},
      {{"delete", "5814", "word"},
       "'word' is not a time record. Name it by its number (5814) or its id (GUID); 'zorv tasks time list <task>' "
       "shows them."},
      {{"convert", "0"},
       "'0' is not a time record. Name it by its number (5814) or its id (GUID); 'zorv tasks time list <task>' shows "
       "them."},
  };
  // Only the first line of stderr is compared, so anything the CLI prints after the error line is
  // left unchecked.
  for (const auto& c : cases) {
    RunResult r = Time(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[0];
    EXPECT_EQ(FirstLine(r.err), "Error: " + c.error);
  }
  // An unknown --type for convert is checked by exit code only.
  RunResult type = Time({"convert", "801", "--type", "other"});
  EXPECT_EQ(type.exit_code, 2);
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(TasksTimeE2e, ADayOfTracking) {
  Login();
  // From here on, each step depends on the tracking state the previous step left in the portal.
  RunResult started = Time({"start", "T5"});
  ASSERT_EQ(started.exit_code, 0) << started.err;
  EXPECT_EQ(started.out, "Started tracking T5 Fix the login.\n");
  // The same task named by its bare number, 5, while T5 is running: the JSON reports
  // alreadyRunning, and stopped carries the record the portal replaced. warnings is present but
  // empty, unlike in `active`, which leaves the key out.
  RunResult again = Time({"start", "5", "--json"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  Json restarted = Json::parse(again.out);
  EXPECT_EQ(restarted["alreadyRunning"], true);
  EXPECT_EQ(restarted["stopped"]["taskNumber"], 5) << "the portal stopped the record it replaced";
  EXPECT_EQ(restarted["warnings"], Json::array());

  // Switching to T6 prints the stop of T5, with its duration, before the start line.
  RunResult switched = Time({"start", "T6"});
  ASSERT_EQ(switched.exit_code, 0) << switched.err;
  EXPECT_TRUE(switched.out.starts_with("Stopped T5 Fix the login after ")) << switched.out;
  EXPECT_TRUE(Has(switched.out, "\nStarted tracking T6 Add export.\n")) << switched.out;

  Json active = Json::parse(Time({"active", "--json"}).out);
  EXPECT_EQ(active["running"], true);
  EXPECT_EQ(active["entry"]["taskNumber"], 6);
  EXPECT_EQ(active["entry"]["running"], true);
  EXPECT_FALSE(active.contains("warnings"));

  RunResult stopped = Time({"stop"});
  ASSERT_EQ(stopped.exit_code, 0) << stopped.err;
  EXPECT_TRUE(stopped.out.starts_with("Stopped T6 Add export after ")) << stopped.out;
  // A second stop finds nothing running. The text form and the JSON form are both checked.
  EXPECT_EQ(Time({"stop"}).out, "No time was being tracked; nothing to stop.\n");
  EXPECT_EQ(Json::parse(Time({"stop", "--json"}).out), Json::parse(R"({"stopped": false, "entry": null})"));
  EXPECT_EQ(Time({"active"}).out, "No time is being tracked.\n");
  EXPECT_EQ(Json::parse(Time({"active", "--json"}).out), Json::parse(R"({"running": false, "entry": null})"));

  // "1h30m" is one of the duration forms accepted by --hours. The reply echoes it back as "1h
  // 30m".
  RunResult added = Time({"add", "T5", "--hours", "1h30m", "--title", "Pairing"});
  ASSERT_EQ(added.exit_code, 0) << added.err;
  EXPECT_TRUE(Has(added.out, "Added time record 806 to T5 Pairing.\n")) << added.out;
  EXPECT_TRUE(Has(added.out, "1h 30m")) << added.out;

  // The count of 5 includes the two seeded records plus the T5 records this test created through
  // start and add.
  RunResult listed = Time({"list", "T5"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_TRUE(listed.out.starts_with("T5 Fix the login\n")) << listed.out;
  EXPECT_TRUE(Has(listed.out, "Total       ")) << listed.out;
  EXPECT_TRUE(Has(listed.out, " in 5 records\n")) << listed.out;
}

// Seeded hours traced through the formatting: 1.25 gives "1h 15m", 0.5 gives "30m", and their sum
// of 1.75 gives "1h 45m".
TEST_F(TasksTimeE2e, DurationsAndTotalsInTextAndJson) {
  Login();
  RunResult text = Time({"list", "T5"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_TRUE(Has(text.out, "1h 15m")) << text.out;
  EXPECT_TRUE(Has(text.out, "30m")) << text.out;
  EXPECT_TRUE(Has(text.out, "Total       1h 45m in 2 records\n")) << text.out;
  // The default limit of 100 holds both records, so no paging footer is printed.
  EXPECT_FALSE(Has(text.out, "Showing")) << "one page holds every record";
  // Both seeded records share one activityDate, and the table must still list 802 before 801.
  EXPECT_LT(text.out.find("802"), text.out.find("801")) << "newest first";

  // In the JSON, totalHours is 1.25 + 0.5. entries[1] is 801 because the order matches the text.
  // Its BillingRelevant type appears as "billing", its date is the date part of activityDate, and
  // start and end are null because the record carries hours only.
  Json page = Json::parse(Time({"list", "T5", "--json"}).out);
  EXPECT_EQ(page["taskId"], kT5);
  EXPECT_EQ(page["taskNumber"], 5);
  EXPECT_EQ(page["taskName"], "Fix the login");
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["page"], 1);
  EXPECT_EQ(page["limit"], 100);
  EXPECT_EQ(page["hasMore"], false);
  EXPECT_EQ(page["totalHours"], 1.75);
  EXPECT_EQ(page["running"], false);
  EXPECT_EQ(page["entries"][1], Json::parse(R"({"id": "b0000000-0000-4000-8000-000000000801", "number": 801,
      "taskId": "7a000000-0000-4000-8000-000000000005", "taskNumber": 5, "title": "Analysis", "executer": "Ada Lovelace",
      "type": "billing", "date": "2026-05-05", "start": null, "end": null, "hours": 1.25, "running": false,
      "description": null})"));

  // With --limit 1, the total covers only the shown page, and the next-page hint repeats the
  // arguments with --page 2.
  RunResult first = Time({"list", "T5", "--limit", "1"});
  EXPECT_TRUE(Has(first.out, "Showing 1-1 of 2 records; the total is for this page.\n")) << first.out;
  EXPECT_TRUE(Has(first.out, "Next page: zorv tasks time list T5 --limit 1 --page 2\n")) << first.out;
  // Page 3 at one record per page lies past the 2 records, so the message names the count.
  EXPECT_EQ(Time({"list", "T5", "--page", "3", "--limit", "1"}).out,
            "No time records on page 3 of T5 Fix the login. There are 2; use a lower --page.\n");
  EXPECT_EQ(Time({"list", "T6"}).out, "No time records on T6 Add export.\n");
  // A limit above 1000 is not refused. The command still succeeds and adds a warning to the JSON.
  Json clamped = Json::parse(Time({"list", "T5", "--limit", "5000", "--json"}).out);
  EXPECT_TRUE(clamped["warnings"][0].get<std::string>().starts_with("--limit 5000 is more than the maximum of 1000"));

  // A record started 63 minutes ago runs: the table, the tracking line and the totals measure it.
  Json running = {{"billingHourID", "b0000000-0000-4000-8000-000000000803"}, {"billingHourNumber", 803},
                  {"taskID", kT5}, {"taskNumber", 5}, {"title", "Timer"}, {"type", "InternalWork"},
                  {"startedAt", IsoMinutesAgo(63)}, {"productID", fake::lookup::kDesktop}};
  {
    // The record goes into both billingHours and activeTimeTracking, so list and active both see
    // it. The block releases the lock before the CLI runs.
    std::lock_guard lock(portal.DataMutex());
    portal.Data()["billingHours"].push_back(running);
    portal.Data()["activeTimeTracking"] = running;
  }
  RunResult active = Time({"active"});
  // 63 minutes print as "1h 03m", with the minutes padded to two digits.
  EXPECT_TRUE(active.out.starts_with("Tracking T5 Timer for 1h 03m.\nRecord      803\nStarted     ")) << active.out;
  RunResult with_running = Time({"list", "T5"});
  EXPECT_TRUE(Has(with_running.out, "running")) << with_running.out;
  // The total adds the running record: 1h 45m + 1h 03m = 2h 48m.
  EXPECT_TRUE(Has(with_running.out, "Total       2h 48m in 3 records, one is running\n")) << with_running.out;
  Json totals = Json::parse(Time({"list", "T5", "--json"}).out);
  EXPECT_EQ(totals["running"], true);
  // The timer keeps running while the commands run: the bound is the test's own pace.
  EXPECT_NEAR(totals["totalHours"].get<double>(), 2.8, 0.05);
  // The running record is listed first and has no end.
  EXPECT_NEAR(totals["entries"][0]["hours"].get<double>(), 1.05, 0.05);
  EXPECT_EQ(totals["entries"][0]["end"], nullptr);
}

TEST_F(TasksTimeE2e, ZonelessTimeStampsAreUtcWhateverTheLocalZone) {
  // The stored start and end carry no offset, and the end has a fraction of a second. The data is
  // replaced before the sign-in.
  Set("billingHours", Json::array({{{"billingHourID", "b0000000-0000-4000-8000-000000000811"},
                                    {"billingHourNumber", 811}, {"taskID", kT5}, {"taskNumber", 5},
                                    {"type", "InternalWork"}, {"hours", 1.5}, {"title", "Zoneless"},
                                    {"startedAt", "2026-05-05T08:00:00"}, {"endedAt", "2026-05-05T09:30:00.5"}}}));
  Login();
  for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
    // JSON always gives UTC with Z and drops the half second, whatever TZ is set.
    Json page = Json::parse(Time({"list", "T5", "--json"}, {{"TZ", zone}}).out);
    EXPECT_EQ(page["entries"][0]["start"], "2026-05-05T08:00:00Z") << zone;
    EXPECT_EQ(page["entries"][0]["end"], "2026-05-05T09:30:00Z") << zone;
  }
  RunResult berlin = Time({"list", "T5"}, {{"TZ", "Europe/Berlin"}});
  // Text shows local time: Berlin in May is two hours ahead of UTC, so 08:00Z becomes 10:00 and
  // 09:30Z becomes 11:30.
  EXPECT_TRUE(Has(berlin.out, "2026-05-05 10:00")) << berlin.out;
  EXPECT_TRUE(Has(berlin.out, "2026-05-05 11:30")) << berlin.out;
  // TZ as the rest of the system reads it: a POSIX rule, and a name after a colon.
  for (const char* zone : {"<+0530>-5:30", ":Asia/Kolkata"}) {
    // Both forms mean five and a half hours east of UTC; in a POSIX rule, a negative offset means
    // east. So 08:00Z shows as 13:30.
    RunResult india = Time({"list", "T5"}, {{"TZ", zone}});
    EXPECT_TRUE(Has(india.out, "2026-05-05 13:30")) << zone << ": " << india.out;
  }
}

TEST_F(TasksTimeE2e, MomentsAsPeopleTypeThemAreLocalTimesOfEachZone) {
  Login();
  // Two typed forms per run, as --start and --end; the instants sent are UTC.
  const struct Case {
    const char* start;
    const char* end;
    const char* utc;     // start and end with TZ=UTC
    const char* berlin;  // with TZ=Europe/Berlin
  } cases[] = {
      {"2025-12-01 9:30", "Dec 1, 2025 9:30:15 PM", "2025-12-01T09:30:00Z 2025-12-01T21:30:15Z",
       "2025-12-01T08:30:00Z 2025-12-01T20:30:15Z"},
      {"10/20/2025 09:30", "2025-10-20 13:30 +02:00", "2025-10-20T09:30:00Z 2025-10-20T11:30:00Z",
       "2025-10-20T07:30:00Z 2025-10-20T11:30:00Z"},
      {"20 Oct 2025", "2025/10/20 9:30 AM", "2025-10-20T00:00:00Z 2025-10-20T09:30:00Z",
       "2025-10-19T22:00:00Z 2025-10-20T07:30:00Z"},
  };
  // --dry-run keeps anything from being stored. On failure the lambda returns an empty object, so
  // the comparison fails instead of the parse throwing.
  auto entry = [&](const std::string& start, const std::string& end, const char* zone) {
    RunResult r = Time({"add", "T5", "--start", start, "--end", end, "--dry-run", "--json"}, {{"TZ", zone}});
    EXPECT_EQ(r.exit_code, 0) << start << " in " << zone << ": " << r.err;
    return r.exit_code == 0 ? Json::parse(r.out)["entry"] : Json::object();
  };
  // value() with a default keeps a missing key from throwing; the span then fails to match.
  auto span = [](const Json& e) { return e.value("start", "") + " " + e.value("end", ""); };
  for (const auto& c : cases) {
    EXPECT_EQ(span(entry(c.start, c.end, "UTC")), c.utc) << c.start;
    EXPECT_EQ(span(entry(c.start, c.end, "Europe/Berlin")), c.berlin) << c.start;
  }
  // Times alone are of today in the zone: its midnight and 30 seconds later.
  const std::pair<const char*, std::vector<const char*>> zones[] = {{"UTC", {"+00:00"}},
                                                                     {"Europe/Berlin", {"+01:00", "+02:00"}}};
  for (const auto& [zone, offsets] : zones) {
    // "12:00 AM" is midnight, and "0:00:30" is thirty seconds after it.
    const Json today = entry("12:00 AM", "0:00:30", zone);
    const auto start = zorv::DateTimeOffset::Parse(today.value("start", ""));
    const auto end = zorv::DateTimeOffset::Parse(today.value("end", ""));
    ASSERT_TRUE(start && end) << zone << ": " << today;
    bool midnight = false;
    for (const char* offset : offsets)
      midnight = midnight || *start == *zorv::DateTimeOffset::Parse(today.value("date", "") + "T00:00:00" + offset);
    EXPECT_TRUE(midnight) << zone << ": " << today;
    // Comparing UTC instants gives 30 s whatever offset each side carries.
    EXPECT_EQ(end->Utc() - start->Utc(), std::chrono::seconds(30)) << zone;
  }
  // Every run above was a dry run, so no request that could change a record was counted.
  EXPECT_EQ(Changes(), 0u);
}

// The calendar day of now seen at the offset, "yyyy-MM-dd".
std::string DayAt(std::chrono::minutes offset) {
  // Shifting now by the offset and formatting with gmtime gives the calendar day at that offset.
  // For example, at 23:00Z with +14:00 the result is already the next day.
  const std::time_t t = std::time(nullptr) + offset.count() * 60;
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&t));
  return text;
}

// Etc/GMT+12 is twelve hours behind UTC, so a time typed at +14:00 falls on another calendar day
// than the zone's own.
TEST_F(TasksTimeE2e, TimesTypedWithAnOffsetAreOfTodayAtThatOffset) {
  Login();
  using std::chrono::minutes;
  // Each zone's calendar is a day away from the one at the offset typed; for "Z" the zone is picked by the hour.
  std::tm utc_now{};
  const std::time_t t = std::time(nullptr);
  // Picks the zone for the "Z" case. From 12:00Z on, Kiritimati, fourteen hours ahead, is already
  // on the next day; before that, GMT+12 is still on the previous day. For example, at 15:00Z
  // Kiritimati reads 05:00 the next day.
  gmtime_r(&t, &utc_now);
  const struct Case {
    const char* zone;
    const char* offset;  // as typed after the time
    // Minutes east of UTC, matching the offset typed.
    minutes minutes_east;
  } cases[] = {
      {"Etc/GMT+12", "+14:00", minutes{14 * 60}},
      {"Pacific/Kiritimati", " -10:00", minutes{-10 * 60}},
      {utc_now.tm_hour >= 12 ? "Pacific/Kiritimati" : "Etc/GMT+12", "Z", minutes{0}},
  };
  for (const auto& c : cases) {
    // Within a minute of midnight at the offset the end typed may still be to come, and rightly refused.
    const auto second_of_day = (std::time(nullptr) + c.minutes_east.count() * 60) % 86400;
    if (second_of_day < 60 || second_of_day > 86400 - 60) continue;
    // Keeps what follows the first 19 characters of the ISO text (date and time), that is, the
    // offset part, to build the expected midnight.
    const std::string offset_iso = zorv::DateTimeOffset({}, c.minutes_east).ToIso().substr(19);
    // Taking the day both before and after the run lets either day pass if the date turns while
    // zorv runs.
    const std::string day_before = DayAt(c.minutes_east);
    RunResult r = Time({"add", "T5", "--start", std::string("00:00") + c.offset, "--end",
                        std::string("0:00:30") + c.offset, "--dry-run", "--json"},
                       {{"TZ", c.zone}});
    const std::string day_after = DayAt(c.minutes_east);
    EXPECT_EQ(r.exit_code, 0) << c.offset << " in " << c.zone << ": " << r.err;
    const Json entry = r.exit_code == 0 ? Json::parse(r.out)["entry"] : Json::object();
    const auto start = zorv::DateTimeOffset::Parse(entry.value("start", ""));
    const auto end = zorv::DateTimeOffset::Parse(entry.value("end", ""));
    // A failed run was already reported by the exit-code expectation, so the case is skipped.
    if (!start || !end) continue;
    // Midnight at the offset of its day now (the day may turn while zorv runs).
    const bool today = *start == *zorv::DateTimeOffset::Parse(day_before + "T00:00:00" + offset_iso) ||
                       *start == *zorv::DateTimeOffset::Parse(day_after + "T00:00:00" + offset_iso);
    EXPECT_TRUE(today) << c.offset << " in " << c.zone << ": " << entry << ", today there is " << day_before;
    EXPECT_EQ(end->Utc() - start->Utc(), std::chrono::seconds(30)) << c.offset;
  }
  EXPECT_EQ(Changes(), 0u);
}

TEST_F(TasksTimeE2e, DryRunsChangeNothingAndRealChangesSayWhatHappened) {
  Login();
  // A new record's dry run defaults its title to the task name and has no before state.
  RunResult add = Time({"add", "T5", "--hours", "2", "--dry-run", "--json"});
  ASSERT_EQ(add.exit_code, 0) << add.err;
  Json added = Json::parse(add.out);
  EXPECT_EQ(added["dryRun"], true);
  EXPECT_EQ(added["entry"]["title"], "Fix the login");
  EXPECT_EQ(added["entry"]["hours"], 2);
  EXPECT_EQ(added["before"], nullptr);
  RunResult edit = Time({"edit", "802", "--title", "Better", "--dry-run"});
  EXPECT_TRUE(Has(edit.out, "Dry run: nothing was changed. Run the command again without --dry-run to apply this "
                            "record.\n"))
      << edit.out;
  // Two records named in one delete are counted in the dry-run message.
  RunResult remove = Time({"delete", "801", "802", "--dry-run"});
  EXPECT_TRUE(Has(remove.out, "Dry run: nothing was changed. Without --dry-run 2 records would be deleted.\n"))
      << remove.out;
  RunResult convert = Time({"convert", "802", "--type", "not-billing", "--dry-run"});
  EXPECT_TRUE(Has(convert.out, "Dry run: nothing was changed. Without --dry-run 1 record would become hours that are "
                               "not relevant for billing.\n"))
      << convert.out;
  EXPECT_EQ(Changes(), 0u);

  // Real runs: edit, convert and delete each add one counted request, so three in all. A convert
  // without --type gives billing hours.
  RunResult changed = Time({"edit", "802", "--title", "Better"});
  EXPECT_TRUE(Has(changed.out, "Changed time record 802.\n")) << changed.out;
  RunResult converted = Time({"convert", "802"});
  EXPECT_TRUE(Has(converted.out, "Converted 1 record to billing hours.\n")) << converted.out;
  RunResult deleted = Time({"delete", "801"});
  EXPECT_TRUE(Has(deleted.out, "Deleted 1 time record.\n")) << deleted.out;
  EXPECT_EQ(Changes(), 3u);
}

TEST_F(TasksTimeE2e, RefusedRequestsNameTheClaim) {
  Login();
  // With these claims denied, the portal refuses the requests. The CLI exits with 1 and names the
  // claim in text, or under error.message in JSON on stderr.
  Set("deniedClaims", Json::array({"ModifyBillingHours", "TrackTime"}));
  RunResult text = Time({"delete", "801"});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.err,
            "Error: You are not allowed to delete the time record (the claim ModifyBillingHours or TrackTime is needed).\n");
  RunResult json = Time({"stop", "--json"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(Json::parse(json.err)["error"]["message"],
            "You are not allowed to stop time tracking (the claim TrackTime is needed).");
}

// A portal that answers with another task or record must not make zorv change that one.
TEST_F(TasksTimeE2e, ARecordOtherThanTheOneNamedIsRefusedBeforeAnythingIsSent) {
  // Each case queues one GET answer that names a different task (T6 for number 5) or record (801
  // for 802). Zorv must stop before sending any change. The cases hold references to t6, r801,
  // task and record, which live for the whole test.
  Login();
  const Json t6 = Task(kT6, 6, "Add export");
  const Json r801 = Record("b0000000-0000-4000-8000-000000000801", 801, "InternalWork", 1.25, "Analysis");
  const std::string task = "Error: The ZORV sent another task for T5; nothing was changed.\n";
  const std::string record = "Error: The ZORV sent another time record for 802; nothing was changed.\n";
  const struct Case {
    std::vector<std::string> args;
    std::string path;
    const Json& body;
    const std::string& error;
  } cases[] = {
      {{"add", "T5", "--hours", "1"}, "/api/tasks/by-number/5", t6, task},
      {{"start", "T5"}, "/api/tasks/by-number/5", t6, task},
      {{"edit", "802", "--title", "Other"}, "/api/billing-hours/by-number/802", r801, record},
      {{"delete", "802"}, "/api/billing-hours/by-number/802", r801, record},
  };
  for (const auto& c : cases) {
    portal.Enqueue("GET", c.path, {.body = c.body.dump()});
    RunResult r = Time(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.args[0];
    EXPECT_EQ(r.err, c.error) << c.args[0];
  }
  // No case produced a request that changes a record.
  EXPECT_EQ(Changes(), 0u);
}

}  // namespace
