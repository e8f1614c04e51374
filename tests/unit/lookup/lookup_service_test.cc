/*
 * Tests LookupService, which turns values typed for options (names, GUIDs, numbers, "@me") into
 * ids by matching them against lists loaded from a fake portal. A value that matches nothing, or
 * more than one item, throws QueryException with a usage message; a failed or malformed portal
 * answer throws ZorvApiException. The static Find, Preview and DescribeStatuses are tested on
 * plain data. The fixture builds on PortalSessionTest, which supplies a session backed by a fake
 * portal, and checks the portal's request log for count, method, path, parameters and body. The
 * "@me" identity and each custom value type are cached per service: later calls make no request, a
 * failed load is not cached, and the caches serve several threads at once.
 */
#include "core/lookup/lookup_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "api/errors.h"
#include "core/errors.h"
#include "unit/lookup/portal_session.h"

namespace zorv {
namespace {

using models::CustomValueType;
using namespace test_support;

// Ids of the fake portal's product and signed-in user, parsed once; the dereference relies on
// these fixed texts being valid GUIDs.
const Guid kDesktop = *Guid::Parse(fake::lookup::kDesktop);
const Guid kAda = *Guid::Parse(fake::lookup::kAda);

// The result of a call: its value as text, or "usage: <message>" / "api: <message>".
template <class Call>
std::string Outcome(Call&& call) {
  try {
    return call();
  } catch (const QueryException& e) {
    return std::string("usage: ") + e.what();
  } catch (const ZorvApiException& e) {
    return std::string("api: ") + e.what();
  }
}

// Ids are assigned 1, 2, 3 in the order the names are given.
std::vector<LookupItem<int>> Items(std::initializer_list<const char*> names) {
  std::vector<LookupItem<int>> items;
  int id = 1;
  for (const char* name : names) items.push_back({id++, name});
  return items;
}

TEST(LookupFind, ExactThenPrefixThenContainsAndTheirFailures) {
  // Find tries a case-insensitive exact match first, then a unique beginning, then any part of the
  // name. It compares the trimmed value, and an ambiguity lists the matches in candidate order.
  // For "o", nothing begins with it, so the three names that contain it are listed.
  const auto statuses = Items({"New", "In Progress", "In Review", "Done", "Done later"});
  struct Case {
    std::string value;
    std::string expected;  // the found name or the failure
  } cases[] = {
      {"done", "Done"},                  // one exact match wins over a longer name that starts with it
      {"  In progress ", "In Progress"},  // trimmed for matching
      {"in p", "In Progress"},            // a unique beginning
      {"view", "In Review"},              // any part, when nothing begins with it
      {"in", "usage: 'in' is ambiguous for --to: In Progress, In Review."},
      {"o", "usage: 'o' is ambiguous for --to: In Progress, Done, Done later."},
      {"xyz", "usage: No value 'xyz' for --to. Known: New, In Progress, In Review, Done, Done later."},
      {"", "usage: --to cannot be blank."},
      {" \t", "usage: --to cannot be blank."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Outcome([&] { return LookupService::Find(statuses, c.value, "--to").Name; }), c.expected) << c.value;

  // Two exact matches are ambiguous even when they are the only ones.
  const auto twins = Items({"Done", "DONE", "Done later"});
  EXPECT_EQ(Outcome([&] { return LookupService::Find(twins, "done", "--to").Name; }),
            "usage: 'done' is ambiguous for --to: Done, DONE.");
  // Messages quote the value as typed; no candidates at all give no known list.
  EXPECT_EQ(Outcome([&] { return LookupService::Find(std::vector<LookupItem<int>>{}, " x ", "--to").Name; }),
            "usage: No value ' x ' for --to.");
}

TEST(LookupFind, PreviewShowsTenNamesThenAnEllipsis) {
  std::vector<std::string_view> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  // Preview joins up to ten names with ", " and adds ", ..." when there are more. The sentence's
  // closing period then makes "...." in the messages below.
  EXPECT_EQ(LookupService::Preview({}), "");
  EXPECT_EQ(LookupService::Preview(names), "a, b, c, d, e, f, g, h, i, j");
  names.push_back("k");
  EXPECT_EQ(LookupService::Preview(names), "a, b, c, d, e, f, g, h, i, j, ...");

  std::vector<LookupItem<int>> many;
  for (int i = 1; i <= 12; ++i) many.push_back({i, "Name " + std::to_string(i)});
  EXPECT_EQ(Outcome([&] { return LookupService::Find(many, "zzz", "--type").Name; }),
            "usage: No value 'zzz' for --type. Known: Name 1, Name 2, Name 3, Name 4, Name 5, Name 6, Name 7, "
            "Name 8, Name 9, Name 10, ....");
  // "name" begins all twelve names, so the ambiguity list is cut by the same preview.
  EXPECT_EQ(Outcome([&] { return LookupService::Find(many, "name", "--type").Name; }),
            "usage: 'name' is ambiguous for --type: Name 1, Name 2, Name 3, Name 4, Name 5, Name 6, Name 7, "
            "Name 8, Name 9, Name 10, ....");
}

TEST(LookupStatuses, DescribeGroupsTheSettableStatusesByCategory) {
  using C = TaskStatusCategory;
  // DescribeStatuses leaves out statuses without a category, such as the one with std::nullopt. It
  // names the groups in the order Initial, In progress, Finished, and keeps the input order within
  // a group, so Done comes before Closed.
  std::vector<TaskStatusInfo> statuses = {
      {1, "Done", C::Finished, false, true}, {2, "Parked", std::nullopt, false, false},
      {3, "New", C::Initial, false, false},  {4, "Doing", C::InProgress, false, false},
      {5, "Closed", C::Finished, false, false}, {6, "Review", C::InProgress, true, false}};
  EXPECT_EQ(LookupService::DescribeStatuses(statuses),
            "Statuses: Initial: New. In progress: Doing, Review. Finished: Done, Closed.");
  EXPECT_EQ(statuses[3].CategoryLabel(), "In progress");
  EXPECT_EQ(statuses[1].CategoryLabel(), "");
  EXPECT_EQ(TaskStatusInfo::Label(C::Testing), "Testing");
  EXPECT_EQ(TaskStatusInfo::Label(static_cast<C>(7)), "Finished");
}

class LookupServiceTest : public PortalSessionTest {
 protected:
  LookupService& Lookup() {
    // The service is created on first use for kDesktop over the fixture's session. Resetting
    // lookup gives the next call empty caches.
    if (!lookup) lookup = std::make_unique<LookupService>(session, kDesktop);
    return *lookup;
  }
  // Resolves one value as --assignee, then finds that id in the fake portal's users under its data
  // mutex. It returns the full name, falling back to the user name and then to the id text, or the
  // failure text from Outcome.
  std::string User(const std::string& value) {
    return Outcome([&] {
      Guid id = Lookup().ResolveUsersAsync({value}, "--assignee", {})->front();
      std::lock_guard lock(portal.DataMutex());
      for (const auto& user : portal.Data()["users"])
        if (user["userID"] == id.ToString()) return user.value("fullName", user.value("username", ""));
      return id.ToString();
    });
  }
  std::unique_ptr<LookupService> lookup;
};

TEST_F(LookupServiceTest, UsersByNameUserNameAddressAndWords) {
  struct Case {
    std::string value;
    std::string expected;
    std::string search;  // what the portal was asked for
  } cases[] = {
      {"alan.turing@example.com", "Alan Turing", "alan.turing"},  // the local part, matched by the whole address
      {"GRACE", "Grace Hopper", "GRACE"},                          // the user name, ignoring case
      {"Lovelace Ada", "Ada Lovelace", "Lovelace"},                // every word, in any order
      {"Lovelace", "usage: 'Lovelace' is ambiguous for --assignee: Ada Lovelace, Anne Lovelace.", "Lovelace"},
      // Found only through user names: the display names cannot decide.
      {"ops", "usage: 'ops' is ambiguous for --assignee: Kim Park, Lee Chen.", "ops"},
      {"Nobody Here", "usage: No value 'Nobody Here' for --assignee.", "Nobody"},
      {"old", "usage: No value 'old' for --assignee.", "old"},  // deleted users are not searched
  };
  for (const auto& c : cases) {
    // Clearing the log first means Count and LastBody see only this case's requests.
    portal.ClearLog();
    EXPECT_EQ(User(c.value), c.expected) << c.value;
    EXPECT_EQ(portal.Count("POST", "/api/users/list"), 1u) << c.value;
    EXPECT_EQ(LastBody("/api/users/list")["search"], c.search) << c.value;
  }
}

TEST_F(LookupServiceTest, RequestBodiesAreExactlyTheLookupsOwn) {
  const std::string ada = fake::lookup::kAda, desktop = fake::lookup::kDesktop;
  // Builds querySettings that select records whose given field equals one GUID, as an And
  // predicate inside a complex Or group, with take 1.
  auto ids = [](const std::string& field, const std::string& id) {
    return R"({"take":1,"where":[{"condition":"Or","isComplex":true,"predicate":[{"condition":"And","field":")" +
           field + R"(","operator":"Equals","value":{"isEnum":false,"stringValue":")" + id +
           R"(","typeCode":"Object","typeName":"System.Guid"}}]}]})";
  };
  const std::string acme = "c0ffee00-0000-4000-8000-000000000012";
  struct Case {
    std::function<void()> call;
    std::string path;
    std::string body;
  } cases[] = {
      {[&] { User("grace"); }, "/api/users/list",
       R"({"includeCustomers":false,"includeDeleted":false,"includeUserGroups":false,"querySettings":{"take":50},)"
       R"("search":"grace"})"},
      {[&] { Lookup().UserNamesAsync({kAda}, {}); }, "/api/users/list",
       R"({"includeCustomers":false,"includeDeleted":true,"includeUserGroups":false,"querySettings":)" +
           ids("UserID", ada) + "}"},
      {[&] { Lookup().ResolveCustomersAsync({"acme corp"}, "--customer", {}); }, "/api/crm/customers",
       R"({"includeLastDownloadedVersion":false,"includePersons":false,"productId":")" + desktop +
           R"(","querySettings":{"take":50},"search":"acme corp"})"},
      {[&] { Lookup().CustomerLabelsAsync({*Guid::Parse(acme)}, {}); }, "/api/crm/customers",
       R"({"includeLastDownloadedVersion":false,"includePersons":false,"productId":")" + desktop +
           R"(","querySettings":)" + ids("CustomerID", acme) + "}"},
      {[&] { Lookup().ResolveTaskBoardAsync("Sprint 2", "--board", {}); }, "/api/tasks/taskboards/list",
       R"({"includeInactiveBoards":false,"includeUserGroups":false,"loadAllBoards":true,"productId":")" + desktop +
           R"(","querySettings":{"take":50},"search":"Sprint 2","searchInDescription":false})"},
      {[&] { Lookup().StatusesAsync({}); }, "/api/customization/custom-values/list", R"({"take":1000})"},
  };
  for (const auto& c : cases) {
    portal.ClearLog();
    c.call();
    auto log = portal.Requests();
    // Each call makes exactly one request, and its body must match byte for byte.
    ASSERT_EQ(log.size(), 1u) << c.path;
    EXPECT_EQ(log[0].method + " " + log[0].path, "POST " + c.path);
    EXPECT_EQ(log[0].body, c.body);
  }
}

TEST_F(LookupServiceTest, AUserWhoseNameHoldsTheValueIsPickedAmongOthers) {
  // Replaces the fake portal's users. The first two both match "alan", but only the first one's
  // display name begins with it, and that one is picked. The third has no full name, so its user
  // name "ops.b" is its name and begins with "ops"; the fourth only matches through its user name.
  Seed("users", fake::Json::array({
                    {{"userID", fake::lookup::kAda}, {"fullName", "Alan Turing"}, {"username", "turing"}},
                    {{"userID", fake::lookup::kGrace}, {"fullName", "Zed Zulu"}, {"username", "alanfan"}},
                    {{"userID", "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e07"}, {"username", "ops.b"}, {"name", "b"}},
                    {{"userID", "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e08"}, {"fullName", "Kim Park"}, {"username", "ops.k"}},
                }));
  EXPECT_EQ(User("alan"), "Alan Turing");
  // Without a full name the user name is the user's name, and it begins with the value.
  EXPECT_EQ(User("ops"), "ops.b");
}

TEST_F(LookupServiceTest, MeCostsOneRequestAndIdsNone) {
  std::optional<std::vector<Guid>> ids =
      Lookup().ResolveUsersAsync({"@me", "@ME", fake::lookup::kGrace, "{" + std::string(fake::lookup::kAda) + "}"},
                                 "--assignee", {});
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (std::vector<Guid>{kAda, kAda, *Guid::Parse(fake::lookup::kGrace), kAda}));
  EXPECT_EQ(Lookup().MeAsync({}), kAda);
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(portal.Count("GET", "/api/auth/me"), 1u);

  // No values means no filter: the result is std::nullopt, not an empty list.
  EXPECT_EQ(Lookup().ResolveUsersAsync({}, "--assignee", {}), std::nullopt) << "no values, no filter";
  // A blank value fails before "@me" is asked for.
  LookupService fresh(session, kDesktop);
  EXPECT_THROW(fresh.ResolveUsersAsync({"@me", " "}, "--assignee", {}), QueryException);
  EXPECT_EQ(Requests(), 1u);
}

TEST_F(LookupServiceTest, MeWithoutAnIdInTheAnswerFails) {
  // The queued answer replaces the next /api/auth/me reply. A reply without a user id is an API
  // failure, not a usage error.
  portal.Enqueue("GET", "/api/auth/me", {200, R"({"username":"ada"})"});
  EXPECT_EQ(Outcome([&] { return Lookup().MeAsync({}).ToString(); }), "api: The ZORV did not say who is signed in.");
}

TEST_F(LookupServiceTest, UserNamesIncludeDeletedUsersInOneRequest) {
  const Guid old = *Guid::Parse("2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e09");
  // The second id belongs to a deleted user, and the third is random and unknown to the portal;
  // unknown ids are left out of the map.
  const Guid unknown = Guid::NewRandom();
  std::map<Guid, std::string> names = Lookup().UserNamesAsync({kAda, old, unknown}, {});
  EXPECT_EQ(names, (std::map<Guid, std::string>{{kAda, "Ada Lovelace"}, {old, "Old Timer"}}));
  EXPECT_EQ(Requests(), 1u);
  // take equals the number of ids asked for, here 3.
  EXPECT_EQ(LastBody("/api/users/list")["querySettings"]["take"], 3);
  EXPECT_TRUE(Lookup().UserNamesAsync({}, {}).empty());
  EXPECT_EQ(Requests(), 1u) << "no ids, no request";
}

TEST_F(LookupServiceTest, CustomersByNameAndTheirLabels) {
  struct Case {
    std::string value;
    std::string expected;
  } cases[] = {
      {"acme corp", "c0ffee00-0000-4000-8000-000000000012"},
      {"Globex", "c0ffee00-0000-4000-8000-000000000014"},  // the full name when there is no name
      {"acme", "usage: 'acme' is ambiguous for --customer: Acme Corp, Acme Labs."},
      {"Initech", "usage: No value 'Initech' for --customer."},  // another product's customer
  };
  for (const auto& c : cases)
    EXPECT_EQ(Outcome([&] { return Lookup().ResolveCustomersAsync({c.value}, "--customer", {})->front().ToString(); }),
              c.expected);
  EXPECT_EQ(LastBody("/api/crm/customers")["productId"], fake::lookup::kDesktop);

  portal.ClearLog();
  const Guid acme = *Guid::Parse("c0ffee00-0000-4000-8000-000000000012");
  const Guid globex = *Guid::Parse("c0ffee00-0000-4000-8000-000000000014");
  // A GUID value resolves without any request.
  EXPECT_EQ(*Lookup().ResolveCustomersAsync({globex.ToString()}, "--customer", {}), std::vector<Guid>{globex});
  EXPECT_EQ(Requests(), 0u) << "a GUID needs no request";
  // All labels come from one request, and the random id is left out of the result.
  EXPECT_EQ(Lookup().CustomerLabelsAsync({acme, globex, Guid::NewRandom()}, {}),
            (std::map<Guid, std::string>{{acme, "Cu12 - Acme Corp"}, {globex, "Cu14 - Globex Corporation"}}));
  EXPECT_EQ(Requests(), 1u);
}

TEST_F(LookupServiceTest, TaskBoardsByNameOrNameWithNumber) {
  // Boards match by name ignoring case; "Sprint" begins two names and is ambiguous. A GUID value
  // and a blank value both resolve or fail without a request.
  EXPECT_EQ(Lookup().ResolveTaskBoardAsync("sprint 1", "--board", {}).ToString(),
            "b0a4d000-0000-4000-8000-000000000001");
  EXPECT_EQ(Lookup().ResolveTaskBoardAsync("backlog", "--board", {}).ToString(),
            "b0a4d000-0000-4000-8000-000000000003");
  EXPECT_EQ(Outcome([&] { return Lookup().ResolveTaskBoardAsync("Sprint", "--board", {}).ToString(); }),
            "usage: 'Sprint' is ambiguous for --board: Sprint 1, Sprint 2.");
  portal.ClearLog();
  EXPECT_EQ(Lookup().ResolveTaskBoardAsync("b0a4d000-0000-4000-8000-000000000002", "--board", {}).ToString(),
            "b0a4d000-0000-4000-8000-000000000002");
  EXPECT_EQ(Outcome([&] { return Lookup().ResolveTaskBoardAsync("  ", "--board", {}).ToString(); }),
            "usage: --board cannot be blank.");
  EXPECT_EQ(Requests(), 0u);
}

TEST_F(LookupServiceTest, CustomValuesLoadOncePerTypeAndNumbersNeedNoRequest) {
  auto& lookup = Lookup();
  // A number with a sign and surrounding spaces is parsed and taken without checking it against
  // any list, so it needs no request.
  EXPECT_EQ(lookup.ResolveCustomValueAsync(CustomValueType::Component, " +42 ", "--component", {}), 42);
  EXPECT_EQ(lookup.ResolveCustomValueAsync(CustomValueType::Component, "-3", "--component", {}), -3);
  EXPECT_EQ(Requests(), 0u) << "a number is taken unchecked";

  // One request loads the Component list. Names then match ignoring case and by beginning, and
  // "11" is taken as a number, so the result keeps the order given.
  EXPECT_EQ(*lookup.ResolveCustomValuesAsync(CustomValueType::Component, {"front", "BACKEND", "11"}, "--component", {}),
            (std::vector<int>{11, 10, 11}));
  EXPECT_EQ(lookup.CustomValuesAsync(CustomValueType::Component, {}),
            (std::vector<LookupItem<int>>{{10, "Backend"}, {11, "Frontend"}, {12, "Installer"}}));
  EXPECT_EQ(Requests(), 1u);
  const fake::LoggedRequest request = portal.Requests().front();
  EXPECT_EQ(request.path, "/api/customization/custom-values/list");
  // The list is asked for with the product id and the type as query parameters.
  EXPECT_EQ(request.params, (std::multimap<std::string, std::string>{{"productId", fake::lookup::kDesktop},
                                                                      {"type", "Component"}}));

  // No values gives std::nullopt. "+ 1" is not a number because of the space after the sign, so it
  // is looked up as a name and fails against the cached list. Department is a new type, so it
  // costs a second request, and its empty list gives no "Known:" part.
  EXPECT_EQ(lookup.ResolveCustomValuesAsync(CustomValueType::Component, {}, "--component", {}), std::nullopt);
  EXPECT_EQ(Outcome([&] { return std::to_string(lookup.ResolveCustomValueAsync(CustomValueType::Component, "+ 1",
                                                                               "--component", {})); }),
            "usage: No value '+ 1' for --component. Known: Backend, Frontend, Installer.");
  EXPECT_EQ(Outcome([&] { return std::to_string(lookup.ResolveCustomValueAsync(CustomValueType::Department, "x",
                                                                               "--department", {})); }),
            "usage: No value 'x' for --department.");
  EXPECT_EQ(Requests(), 2u) << "one more type, one more request";
}

TEST_F(LookupServiceTest, NamedCustomValueChecksNumbersUnlessTheListIsFull) {
  // Unlike ResolveCustomValueAsync, this returns the id together with its name, and it checks a
  // number against the list.
  auto named = [&](LookupService& lookup, const std::string& value) {
    return Outcome([&] {
      LookupItem<int> item = lookup.ResolveNamedCustomValueAsync(CustomValueType::Component, value, "--component", {});
      return std::to_string(item.Id) + " " + item.Name;
    });
  };
  EXPECT_EQ(named(Lookup(), "11"), "11 Frontend");
  EXPECT_EQ(named(Lookup(), "inst"), "12 Installer");
  // A number that is not in the list fails. The message shows it unquoted and adds "in this
  // product".
  EXPECT_EQ(named(Lookup(), "99"), "usage: No value 99 for --component in this product. Known: Backend, Frontend, "
                                   "Installer.");

  // With 1000 entries the list counts as full, so a number it lacks is accepted under its own
  // number as its name, while a number it holds gets its name. A fresh service is needed so the
  // seeded list is loaded instead of the cached one.
  fake::Json full = fake::Json::array();
  for (int i = 1; i <= 1000; ++i) full.push_back({{"integer", i}, {"value", "V" + std::to_string(i)}});
  Seed("customValues", {{"Component", full}});
  LookupService fresh(session, kDesktop);
  EXPECT_EQ(named(fresh, "1001"), "1001 1001") << "the list may have been cut";
  EXPECT_EQ(named(fresh, "999"), "999 V999");
}

TEST_F(LookupServiceTest, StatusesCarryTheirCategoryFromNamesOrCodes) {
  using C = TaskStatusCategory;
  // Six statuses in portal order. Parked and Inbox get no category, and the list is asked for with
  // type "Status".
  std::vector<TaskStatusInfo> expected = {
      {1, "New", C::Initial, false, false},      {2, "In Progress", C::InProgress, false, false},
      {3, "In Review", C::Testing, true, false}, {4, "Done", C::Finished, false, true},
      {5, "Parked", std::nullopt, false, false}, {6, "Inbox", std::nullopt, false, false}};
  EXPECT_EQ(Lookup().StatusesAsync({}), expected);
  EXPECT_EQ(portal.Requests().front().params.find("type")->second, "Status");
}

TEST_F(LookupServiceTest, OnlySettableStatusesResolve) {
  // Only statuses with a category can be set. Numbers are matched by id, a failure lists the
  // settable statuses grouped as DescribeStatuses does, and name misses list only the settable
  // names. The whole run uses the one status request.
  auto status = [&](const std::string& value) {
    return Outcome([&] { return Lookup().ResolveStatusAsync(value, "--to", {}).Name; });
  };
  const std::string settable = "Statuses: Initial: New. In progress: In Progress. Testing: In Review. Finished: Done.";
  EXPECT_EQ(status("in progress"), "In Progress");
  EXPECT_EQ(status(" 4 "), "Done");
  EXPECT_EQ(status("5"), "usage: Status 5 cannot be set. " + settable);  // exists, but has no category
  EXPECT_EQ(status("77"), "usage: Status 77 cannot be set. " + settable);
  EXPECT_EQ(status("park"), "usage: No value 'park' for --to. Known: New, In Progress, In Review, Done.");
  EXPECT_EQ(status("in"), "usage: 'in' is ambiguous for --to: In Progress, In Review.");
  EXPECT_EQ(Requests(), 1u);

  // Seeds only a status with no category and drops the cached service, so the next call loads it.
  // Any value then fails, because no status can be set at all.
  Seed("customValues", {{"Status", fake::Json::array({{{"integer", 5}, {"value", "Parked"}, {"attributesList", {"Other"}}}})}});
  lookup.reset();
  EXPECT_EQ(status("Parked"),
            "usage: The product has no status that can be set (none is marked initial, in progress, testing or "
            "finished).");
}

TEST_F(LookupServiceTest, FailuresCarryTheOperationsContext) {
  // The queued bad answer is used for one request. Each message names what was being loaded before
  // the cause.
  portal.Enqueue("POST", "/api/customization/custom-values/list", {200, "{not json"});
  EXPECT_EQ(Outcome([&] { return std::to_string(Lookup().CustomValuesAsync(CustomValueType::Version, {}).size()); }),
            "api: Could not load the Version values. The answer is not valid JSON.");
  portal.Enqueue("POST", "/api/users/list", {200, "{not json"});
  EXPECT_EQ(User("grace"), "api: Could not load the users. The answer is not valid JSON.");
  // An error answer in problem+json form surfaces its status code and title.
  portal.Enqueue("POST", "/api/tasks/taskboards/list", {500, R"({"title":"Boom"})", "application/problem+json"});
  EXPECT_EQ(Outcome([&] { return Lookup().ResolveTaskBoardAsync("x", "--board", {}).ToString(); }),
            "api: ZORV API 500: Boom");
  // A failed load is not cached: the next call asks again.
  EXPECT_EQ(Lookup().CustomValuesAsync(CustomValueType::Version, {}).size(), 0u);
  EXPECT_EQ(portal.Count("POST", "/api/customization/custom-values/list"), 2u);
}

TEST_F(LookupServiceTest, ParallelLoadsShareTheCaches) {
  auto& lookup = Lookup();
  std::vector<std::future<std::pair<Guid, size_t>>> loads;
  // Fifteen threads share one service. Each asks for "@me", odd threads for the Status list and
  // even threads for the Component list, and every thread must see the same identity and list
  // sizes.
  for (int i = 0; i < 15; ++i)
    loads.push_back(std::async(std::launch::async, [&, i] {
      auto type = i % 2 ? CustomValueType::Status : CustomValueType::Component;
      return std::make_pair(lookup.MeAsync({}), lookup.CustomValuesAsync(type, {}).size());
    }));
  for (int i = 0; i < 15; ++i) {
    auto [me, count] = loads[i].get();
    EXPECT_EQ(me, kAda);
    EXPECT_EQ(count, i % 2 ? 6u : 3u);
  }
  // Once filled, the caches answer without requests.
  const size_t before = Requests();
  EXPECT_EQ(lookup.MeAsync({}), kAda);
  EXPECT_EQ(lookup.StatusesAsync({}).size(), 6u);
  EXPECT_EQ(Requests(), before);
}

}  // namespace
}  // namespace zorv
