/*
 * SeedErrors fills the shared error table with generated rows for paging and benchmarks. Values
 * cycle with the row index, so tests can predict each row. It also sets the Version custom value
 * that the rows' version 12 resolves to.
 */
#include "fake_portal/error_routes.h"

#include <cstdio>

#include "fake_portal/lookup_routes.h"

namespace fake::errors {

void SeedErrors(FakePortal& portal, int count) {
  std::lock_guard lock(portal.DataMutex());
  Json& errors = portal.Data()["applicationErrors"];
  // Reset to an empty array, so seeding again replaces the table instead of appending; a count of
  // 0 leaves it empty.
  errors = Json::array();
  // Replaces the whole Version list with one entry, so NameOf resolves 12 to "1.2" for changes
  // made afterwards.
  portal.Data()["customValues"]["Version"] = Json::array({{{"integer", 12}, {"value", "1.2"}}});
  static const char* const kStatuses[] = {"New", "Assigned", "InProgress", "Fixed", "Closed"};
  static const char* const kTypes[] = {"Exception", "ScriptException", "DatabaseError"};
  for (int i = 0; i < count; ++i) {
    char id[40];
    // Ids count from 1 in the last twelve digits, so row 0 ends in 000000000001 while its errorID
    // is 1000.
    std::snprintf(id, sizeof id, "e0000000-0000-4000-8000-%012d", i + 1);
    const std::string number = std::to_string(1000 + i);
    // Fields cycle with the index: row 7 has status "InProgress", type "ScriptException" and a
    // reportCount of 8, which stays within 1 to 40.
    errors.push_back({{"applicationErrorID", id},
                      {"errorID", 1000 + i},
                      {"status", kStatuses[i % 5]},
                      {"type", kTypes[i % 3]},
                      {"exception", "System.NullReferenceException: Object reference not set to an instance of an "
                                    "object (case " + number + ")"},
                      {"stackTrace", "at Calveen.Login.Run()\nat Calveen.Main(String[] args)"},
                      {"reportCount", 1 + i % 40},
                      {"linkedErrorReportCount", 1 + i % 40},
                      {"pdUserCount", 1 + i % 7},
                      {"newestReportVersion", "5.2." + std::to_string(i % 10)},
                      {"userPriority", i % 4},
                      {"developmentPriority", i % 3},
                      {"component", 10},
                      {"fixedWithVersion", "1.2"},
                      {"fixedWithVersionInt", 12},
                      {"mustBeImplementedIn", 12},
                      {"customerNames", "Acme Corp, Globex Corporation"},
                      {"user", {{"fullName", "Ada Lovelace"}, {"username", "ada"}}},
                      {"errorUserAsignments", Json::array({{{"user", {{"fullName", "Grace Hopper"}}}}})},
                      {"productID", lookup::kDesktop},
                      {"creationTime", "2026-04-01T10:00:00Z"},
                      {"modified", "2026-05-01T10:00:00Z"}});
  }
}

}  // namespace fake::errors
