// A portal or a connection that fails midway: a change reaches the portal once,
// whatever the connection does, and every failure says what happened.
#include <gtest/gtest.h>

#include <future>

#include "e2e/portal_fixture.h"
#include "fake_portal/error_routes.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/task_change_routes.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

using fake::errors::kErrors;
using fake::lookup::kDesktopId;
using fake::task_change::kT5;

// The error that the connection test comments on. kRecord is record 802's id and forms the DELETE
// path.
const std::string kE90 = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c";
const std::string kRecord = "b0000000-0000-4000-8000-000000000802";

// Read, then closed without a word: what a proxy does that passed a request on and lost the answer.
const fake::Script kLost{.raw = ""};

// Seeds one task T5 with status and priority, an empty descriptions map and the one record 802.
class TransportFaultsE2e : public e2e::PortalTest {
 protected:
  void SetUp() override {
    fake::lookup::SeedLookups(portal);
    std::lock_guard lock(portal.DataMutex());
    Json& data = portal.Data();
    data["tasks"] = Json::array({{{"taskID", kT5},
                                  {"taskNumber", 5},
                                  {"taskName", "Fix the login"},
                                  {"productID", fake::lookup::kDesktop},
                                  {"status", 1},
                                  {"priority", "Prio2"}}});
    data["descriptions"] = Json::object();
    data["billingHours"] = Json::array({{{"billingHourID", kRecord},
                                         {"billingHourNumber", 802},
                                         {"taskID", kT5},
                                         {"taskNumber", 5},
                                         {"title", "Review"},
                                         {"type", "InternalWork"},
                                         {"hours", 0.5},
                                         {"executerID", fake::lookup::kAda},
                                         {"activityDate", "2026-05-05T00:00:00+02:00"},
                                         {"productID", fake::lookup::kDesktop}}});
  }
  // The portal's base URL, which every transport error message names.
  std::string Origin() const { return portal.BaseUrl(); }
};

// In every case the change's answer is lost. The change must have been sent exactly once, with no
// retry, and the run must exit with 5, saying the change may have been made.
TEST_F(TransportFaultsE2e, AChangeWhoseAnswerIsLostReachesThePortalOnceAndMayHaveBeenMade) {
  Login();
  const std::string lost = "The connection to the ZORV API at " + Origin() +
                           " broke before an answer came. The request was sent, but its answer was lost: the "
                           "change may have been made.";
  // The create case relies on the portal giving the new task the first id, so the path of the
  // description PUT is known in advance. The edit cases show what was or was not already changed
  // before the loss.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string method;
    std::string path;  // of the change whose answer is lost
    std::string error;
  } cases[] = {
      // First: the portal gives the new task the first of its ids.
      {"create, then its description",
       {"tasks", "create", "--name", "New one", "--description", "Steps"}, "PUT",
       "/api/tasks/00000000-0000-4000-8000-000000000001/description",
       "Error: Task T6 was created, but its description could not be saved: " + lost + "\n"},
      {"time add", {"tasks", "time", "add", "T5", "--hours", "1"}, "POST", "/api/billing-hours/save",
       "Error: " + lost + "\n"},
      {"time delete", {"tasks", "time", "delete", "802"}, "DELETE", "/api/billing-hours/" + kRecord,
       "Error: " + lost + "\n"},
      {"edit, its first change", {"tasks", "edit", "T5", "--priority", "1", "--estimate", "3"}, "POST",
       "/api/tasks/modifytask", "Error: Could not change priority of T5: " + lost + " Nothing else was changed.\n"},
      {"status with a comment", {"tasks", "status", "T5", "--to", "In Progress", "--comment", "Started"}, "POST",
       "/api/tasks/modifytask", "Error: Could not set the status of T5: " + lost + "\n"},
      {"errors edit, second step",
       {"errors", "edit", "90", "--status", "fixed", "--type", "script-exception"}, "POST",
       kErrors + "/batch/set-type", "Error: Could not change the type: " + lost + " Already changed: status.\n"},
  };
  for (const auto& c : cases) {
    // The log is cleared so Count sees only this run. Scripts are cleared at the end of each pass
    // so a leftover script cannot answer the next case.
    portal.ClearLog();
    portal.Enqueue(c.method, c.path, kLost);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--product", kDesktopId});
    RunResult r = Zorv(args);
    EXPECT_EQ(portal.Count(c.method, c.path), 1u) << c.name << ": one copy, not sent again";
    EXPECT_EQ(r.exit_code, 5) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err, c.error) << c.name;
    portal.ClearScripts();
  }
}

// Refused at connect time, a change went nowhere: no word of a change that may have been made.
TEST_F(TransportFaultsE2e, AChangeThatFoundNoConnectionWasNotSent) {
  Login();
  const std::string error = kErrors + "/" + kE90;
  portal.Hold("GET", error, [] { return false; });  // until the portal stops
  // Zorv runs on another thread because its first GET is held. WaitForArrival makes sure the error
  // was read before the portal stops, so the comment request is the one that finds no connection.
  // The message then says nothing of a change that may have been made.
  auto run =
      std::async(std::launch::async, [&] { return Zorv({"errors", "comment", kE90, "x", "--product", kDesktopId}); });
  ASSERT_TRUE(portal.WaitForArrival("GET", error));
  portal.Stop();  // the error is loaded, then the comment finds no portal
  RunResult r = run.get();
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.err, "Error: Cannot reach the ZORV API: could not connect to " + Origin() +
                       " (Connection refused). Check the host URL.\n");
}

TEST_F(TransportFaultsE2e, EachFailureSaysWhatHappenedWithTheHostNamed) {
  std::string refused;
  {
    // The portal goes out of scope at once, leaving its URL with nothing listening.
    fake::FakePortal gone;
    refused = gone.BaseUrl();
  }
  // Each script answers the sign-in with a broken response. For example, the lying length declares
  // 100 bytes but sends the 2 of "{}", so 98 remain. With --json, every failure is a JSON error on
  // stderr with code unreachable and exit code 5.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  struct Case {
    const char* name;
    std::string host;
    std::optional<fake::Script> script;  // for the sign-in request
    std::string error;
  } cases[] = {
      {"refused", refused, std::nullopt,
       "Cannot reach the ZORV API: could not connect to " + refused + " (Connection refused). Check the host URL."},
      {"unknown host", "https://nohost.invalid", std::nullopt,
       "Cannot reach the ZORV API: the host nohost.invalid was not found. Check the host URL."},
      {"closed without an answer", Origin(), kLost,
       "The connection to the ZORV API at " + Origin() + " broke before an answer came."},
      {"body broken off", Origin(), fake::Script{.raw = head + "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"ses"},
       "The answer of the ZORV API at " + Origin() + " broke off or was malformed (transfer closed with outstanding "
       "read data remaining)."},
      {"lying length", Origin(), fake::Script{.raw = head + "Content-Length: 100\r\n\r\n{}"},
       "The answer of the ZORV API at " + Origin() + " broke off or was malformed (transfer closed with 98 bytes "
       "remaining to read)."},
      {"malformed head", Origin(), fake::Script{.raw = "HTTP/1.1 2OO OK\r\n\r\n"},
       "The answer of the ZORV API at " + Origin() + " broke off or was malformed (Unsupported response code in "
       "HTTP response)."},
  };
  for (const auto& c : cases) {
    // Cases without a script never reach this portal: their host refuses the connection or does
    // not resolve.
    if (c.script) portal.Enqueue("POST", "/api/auth/login", *c.script);
    RunResult r = Zorv({"auth", "login", "--host", c.host, "--json"},
                       {{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", fake::auth::kPassword}});
    EXPECT_EQ(r.exit_code, 5) << c.name;
    EXPECT_EQ(Json::parse(r.err), Json({{"error", {{"code", "unreachable"}, {"message", c.error}, {"exitCode", 5}}}}))
        << c.name;
    portal.ClearScripts();
  }
}

}  // namespace
