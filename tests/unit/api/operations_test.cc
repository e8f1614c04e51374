/*
 * Checks that each generated request builder of the API client turns typed arguments into the
 * expected HTTP method, absolute URI, Accept header and JSON body, without sending anything. A
 * table of rows is run in one loop against a single client whose base URL ends in extra slashes;
 * each row is a lambda that calls one builder chain on that client. The later tests cover a
 * caller-supplied Accept header, query parameters added after building, path parameters kept apart
 * between builders, and the base URL used when none is given. Every client gets its RequestAdapter
 * from Adapter, which pairs an anonymous authentication provider with a plain HttpClient.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "api/generated/zorv_api_client.h"

namespace zorv {
namespace {

using namespace models;

// Parse is dereferenced without a check, so these strings must parse. kProduct is parsed from
// upper-case hex while P is lower case; the expected URIs and bodies use P, so a Guid must be
// written back in lower case whatever case it was parsed from.
const Guid kTask = *Guid::Parse("11111111-2222-3333-4444-555555555555");
const Guid kProduct = *Guid::Parse("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
const Guid kHour = *Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
const Guid kError = *Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
const Guid kReport = *Guid::Parse("16fd2706-8baf-433b-82eb-8c7fada847da");
// Text forms of the Guids above, spliced into the expected paths, query strings and JSON bodies.
const std::string T = "11111111-2222-3333-4444-555555555555";
const std::string P = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
const std::string H = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string E = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const std::string R = "16fd2706-8baf-433b-82eb-8c7fada847da";

// kA is expected for operations that answer JSON, with plain text as a lower-weighted fallback; kT
// is expected for operations that answer only text.
constexpr const char* kA = "application/json, text/plain;q=0.9";
constexpr const char* kT = "text/plain;q=0.9";

// The base URL is passed through unchanged here; the expectations below show how trailing slashes
// and an empty value end up in the built URIs.
std::shared_ptr<RequestAdapter> Adapter(std::string_view base_url) {
  auto adapter = std::make_shared<RequestAdapter>(std::make_shared<AnonymousAuthenticationProvider>(),
                                                  std::make_shared<HttpClient>());
  adapter->SetBaseUrl(base_url);
  return adapter;
}

// One table row: build makes a request from the client, and the other fields say what that request
// must hold. Several rows may share a number to cover variants of one operation, because the test
// counts distinct numbers. A null accept means no Accept header may be present.
struct OperationCase {
  int number;
  std::function<RequestInformation(const ZorvApiClient&)> build;
  const char* method;
  std::string path;  // after the base URL
  const char* accept;
  std::string body;  // empty: none
};

TEST(Operations, EachOperationDescribesItsRequest) {
  const std::vector<OperationCase> cases = {
      {1,
       [](auto& c) {
         // Body keys come out in camelCase and sorted by name (client, password, username), and
         // enum values are written as their names, Wpf here.
         return c.Api().Auth().Login().ToPostRequestInformation(
             {.Client = AuthClientType::Wpf, .Password = "pw", .Username = "ann"});
       },
       "POST", "/api/auth/login", kA, R"({"client":"Wpf","password":"pw","username":"ann"})"},
      {2,
       [](auto& c) {
         return c.Api().Auth().Login().TwoFactor().ToPostRequestInformation(
             {.ChallengeToken = "ch", .Client = AuthClientType::Wpf, .Code = "123456"});
       },
       "POST", "/api/auth/login/two-factor", kA, R"({"challengeToken":"ch","client":"Wpf","code":"123456"})"},
      {3, [](auto& c) { return c.Api().Auth().Refresh().ToPostRequestInformation({.RefreshToken = "r"}); }, "POST",
       "/api/auth/refresh", kA, R"({"refreshToken":"r"})"},
      {4, [](auto& c) { return c.Api().Auth().Logout().ToPostRequestInformation({.RefreshToken = "r"}); }, "POST",
       "/api/auth/logout", nullptr, R"({"refreshToken":"r"})"},
      {5, [](auto& c) { return c.Api().Auth().Me().ToGetRequestInformation(); }, "GET", "/api/auth/me", kA, ""},
      {6, [](auto& c) { return c.Api().Products().List().ToPostRequestInformation({}); }, "POST", "/api/products/list",
       kA, R"({"includeIcon":false})"},
      {7,
       [](auto& c) {
         // As in row 6, where an empty argument still yields includeIcon:false, plain boolean
         // flags are written even when left at false, while fields the caller never sets are left
         // out.
         return c.Api().Crm().Customers().ToPostRequestInformation({.ProductId = kProduct, .Search = "acme"});
       },
       "POST", "/api/crm/customers", kA,
       R"({"includeLastDownloadedVersion":false,"includePersons":false,"productId":")" + P + R"(","search":"acme"})"},
      {8,
       [](auto& c) {
         // The second argument configures query parameters. Type is set before ProductId, yet the
         // expected URI lists productId first, so query parameters come out in sorted name order
         // rather than in assignment order.
         return c.Api().Customization().CustomValues().List().ToPostRequestInformation({.Take = 500}, [](auto& config) {
           config.QueryParameters.Type = CustomValueType::Status;
           config.QueryParameters.ProductId = kProduct;
         });
       },
       "POST", "/api/customization/custom-values/list?productId=" + P + "&type=Status", kA, R"({"take":500})"},
      {9, [](auto& c) { return c.Api().Users().List().ToPostRequestInformation({.Search = "ann"}); }, "POST",
       "/api/users/list", kA,
       R"({"includeCustomers":false,"includeDeleted":false,"includeUserGroups":false,"search":"ann"})"},
      {10,
       [](auto& c) { return c.Api().Tasks().Taskboards().List().ToPostRequestInformation({.LoadAllBoards = true}); },
       "POST", "/api/tasks/taskboards/list", kA,
       R"({"includeInactiveBoards":false,"includeUserGroups":false,"loadAllBoards":true,"searchInDescription":false})"},
      {11,
       [](auto& c) {
         // This operation uses PascalCase query names (IncludeHistory, ProductId), unlike
         // productId on row 8; each operation's own casing must be kept.
         return c.Api().Tasks().Item(kTask).ToGetRequestInformation([](auto& config) {
           config.QueryParameters.ProductId = kProduct;
           config.QueryParameters.IncludeHistory = true;
         });
       },
       "GET", "/api/tasks/" + T + "?IncludeHistory=true&ProductId=" + P, kA, ""},
      {11, [](auto& c) { return c.Api().Tasks().Item(kTask).ToGetRequestInformation(); }, "GET", "/api/tasks/" + T, kA,
       ""},
      {11,
       [](auto& c) {
         // A flag explicitly set to false still appears as IncludeAttachments=false, while flags
         // never touched are left out. IncludeTaskUsergroups sorts before
         // IncludeTaskboardAssignments because upper-case U sorts before lower-case b.
         return c.Api().Tasks().Item(kTask).ToGetRequestInformation([](auto& config) {
           config.QueryParameters.IncludeTaskboardAssignments = true;
           config.QueryParameters.IncludeTaskUsergroups = true;
           config.QueryParameters.IncludeAttachments = false;
         });
       },
       "GET",
       "/api/tasks/" + T + "?IncludeAttachments=false&IncludeTaskUsergroups=true&IncludeTaskboardAssignments=true", kA,
       ""},
      {12, [](auto& c) { return c.Api().Tasks().ByNumber().Item(10211).ToGetRequestInformation(); }, "GET",
       "/api/tasks/by-number/10211", kA, ""},
      {13,
       [](auto& c) {
         // The description GET spells its query name productId, while the history GET on row 15
         // spells it ProductId.
         return c.Api().Tasks().Item(kTask).Description().ToGetRequestInformation(
             [](auto& config) { config.QueryParameters.ProductId = kProduct; });
       },
       "GET", "/api/tasks/" + T + "/description?productId=" + P, kA, ""},
      {14,
       [](auto& c) {
         return c.Api().Tasks().Item(kTask).Description().ToPutRequestInformation(
             {.HtmlContent = "<p>x</p>", .ProductId = kProduct});
       },
       "PUT", "/api/tasks/" + T + "/description", kA,
       R"({"htmlContent":"\u003Cp\u003Ex\u003C/p\u003E","productId":")" + P + R"("})"},
      {15,
       [](auto& c) {
         // History, like links on row 16, expects the text-only Accept value kT.
         return c.Api().Tasks().Item(kTask).History().ToGetRequestInformation(
             [](auto& config) { config.QueryParameters.ProductId = kProduct; });
       },
       "GET", "/api/tasks/" + T + "/history?ProductId=" + P, kT, ""},
      {16, [](auto& c) { return c.Api().Tasks().Item(kTask).Links().ToGetRequestInformation(); }, "GET",
       "/api/tasks/" + T + "/links", kT, ""},
      {17,
       [](auto& c) {
         // Nested objects such as QuerySettings are written inline with the same sorted camelCase
         // keys. The task id appears both in the path and in the body.
         return c.Api().Tasks().Item(kTask).Attachments().ToPostRequestInformation(
             {.QuerySettings = QuerySettings{.Take = 100}, .TaskId = kTask});
       },
       "POST", "/api/tasks/" + T + "/attachments", kA, R"({"querySettings":{"take":100},"taskId":")" + T + R"("})"},
      {18,
       [](auto& c) {
         // A default-constructed TasksFilter still writes its booleans and its type, which comes
         // out as All, so an empty filter does not serialize as an empty object.
         return c.Api().Tasks().Query().ToPostRequestInformation({.Filter = TasksFilter{}, .ProductId = kProduct});
       },
       "POST", "/api/tasks/query", kA,
       R"({"filter":{"noDeveloperAssigned":false,"showLinkedTasks":false,"type":"All","withoutTB":false},"productId":")" +
           P + R"("})"},
      {19,
       [](auto& c) {
         // Json(nullptr) must serialize as a JSON null rather than be dropped like an unset field.
         ModifyTaskRequestParameters parameters;
         parameters.TaskIds = std::vector<Guid>{kTask};
         parameters.PropertyChanges = std::vector<TaskPropertyChange>{{.Property = "Deadline", .Value = Json(nullptr)},
                                                                      {.Property = "TaskName", .Value = Json("New")}};
         return c.Api().Tasks().Modifytask().ToPostRequestInformation({.Parameters = parameters});
       },
       "POST", "/api/tasks/modifytask", kA,
       R"({"parameters":{"propertyChanges":[{"property":"Deadline","value":null},{"property":"TaskName","value":"New"}],)"
       R"("taskIds":[")" +
           T + R"("]}})"},
      {20,
       [](auto& c) {
         return c.Api().Tasks().Savetask().ToPostRequestInformation({.Task = TaskObject{.TaskName = "New"}});
       },
       "POST", "/api/tasks/savetask", kA, R"({"task":{"taskName":"New"}})"},
      {21, [](auto& c) { return c.Api().BillingHours().List().ToPostRequestInformation({.TaskId = kTask}); }, "POST",
       "/api/billing-hours/list", kA,
       R"({"includeApplicationError":false,"includeBillingDocument":false,"includeCreator":false,)"
       R"("includeCustomer":false,"includeExecuter":false,"includeInternalWork":false,"includeModifier":false,)"
       R"("includeTask":false,"taskId":")" +
           T + R"("})"},
      {22,
       [](auto& c) {
         // Doubles are written as plain decimals, 1.5 here.
         return c.Api().BillingHours().Save().ToPostRequestInformation({.BillingHour = BillingHour{.Hours = 1.5}});
       },
       "POST", "/api/billing-hours/save", kA, R"({"billingHour":{"hours":1.5}})"},
      {23,
       [](auto& c) {
         return c.Api().BillingHours().Item(kHour).ToGetRequestInformation(
             [](auto& config) { config.QueryParameters.ProductId = kProduct; });
       },
       "GET", "/api/billing-hours/" + H + "?ProductId=" + P, kA, ""},
      {24,
       [](auto& c) {
         // The GET of this item spells its query name ProductId, while this DELETE spells it
         // productId. The DELETE also expects no Accept header and no body.
         return c.Api().BillingHours().Item(kHour).ToDeleteRequestInformation(
             [](auto& config) { config.QueryParameters.ProductId = kProduct; });
       },
       "DELETE", "/api/billing-hours/" + H + "?productId=" + P, nullptr, ""},
      {25,
       [](auto& c) {
         // By-number lookups put the integer straight into the path, 77 here, with the query
         // string after it.
         return c.Api().BillingHours().ByNumber().Item(77).ToGetRequestInformation([](auto& config) {
           config.QueryParameters.IncludeTask = true;
           config.QueryParameters.ProductId = kProduct;
         });
       },
       "GET", "/api/billing-hours/by-number/77?IncludeTask=true&ProductId=" + P, kA, ""},
      {26,
       [](auto& c) {
         return c.Api().BillingHours().TimeTracking().Active().ToGetRequestInformation(
             [](auto& config) { config.QueryParameters.ProductId = kProduct; });
       },
       "GET", "/api/billing-hours/time-tracking/active?productId=" + P, kA, ""},
      {27,
       [](auto& c) {
         // The fields are wrapped in a Parameters object, so the body nests them under
         // "parameters"; Stop on row 28 takes its field at top level.
         return c.Api().BillingHours().TimeTracking().Start().ToPostRequestInformation(
             {.Parameters = StartTimeTrackingRequestParameters{.ProductId = kProduct, .TaskId = kTask}});
       },
       "POST", "/api/billing-hours/time-tracking/start", kA,
       R"({"parameters":{"productId":")" + P + R"(","taskId":")" + T + R"("}})"},
      {28,
       [](auto& c) {
         return c.Api().BillingHours().TimeTracking().Stop().ToPostRequestInformation({.ProductId = kProduct});
       },
       "POST", "/api/billing-hours/time-tracking/stop", kA, R"({"productId":")" + P + R"("})"},
      {29,
       [](auto& c) {
         // Enum values are written as their names, BillingRelevant here, and Guid lists become
         // arrays of lower-case strings.
         return c.Api().BillingHours().TimeTracking().Convert().ToPostRequestInformation(
             {.Parameters = ConvertInternalWorkRequestParameters{.Activities = "a",
                                                                 .BillingHourIds = std::vector<Guid>{kHour},
                                                                 .ProductId = kProduct,
                                                                 .Type = BillingHourType::BillingRelevant}});
       },
       "POST", "/api/billing-hours/time-tracking/convert", kA,
       R"({"parameters":{"activities":"a","billingHourIds":[")" + H + R"("],"productId":")" + P +
           R"(","type":"BillingRelevant"}})"},
      {30,
       [](auto& c) { return c.Api().Errors().ApplicationErrors().ToPostRequestInformation({.ProductId = kProduct}); },
       "POST", "/api/errors/application-errors", kA,
       R"({"includeErrorUserAssignments":false,"includeUser":false,"productId":")" + P + R"("})"},
      {31,
       [](auto& c) {
         // The parameters are set in reverse alphabetical order, yet the URI must list
         // DoNotTruncateStacktrace, IncludeReports and ProductId in that order.
         return c.Api().Errors().ApplicationErrors().Item(kError).ToGetRequestInformation([](auto& config) {
           config.QueryParameters.ProductId = kProduct;
           config.QueryParameters.IncludeReports = false;
           config.QueryParameters.DoNotTruncateStacktrace = true;
         });
       },
       "GET",
       "/api/errors/application-errors/" + E + "?DoNotTruncateStacktrace=true&IncludeReports=false&ProductId=" + P, kA,
       ""},
      {32,
       [](auto& c) {
         return c.Api().Errors().ApplicationErrors().Item(kError).History().ToGetRequestInformation(
             [](auto& config) { config.QueryParameters.ProductId = kProduct; });
       },
       "GET", "/api/errors/application-errors/" + E + "/history?ProductId=" + P, kT, ""},
      {33,
       [](auto& c) {
         return c.Api().Errors().ApplicationErrors().Item(kError).History().Comments().ToPostRequestInformation(
             {.ProductId = kProduct, .Text = "hi"});
       },
       "POST", "/api/errors/application-errors/" + E + "/history/comments", kA,
       R"({"productId":")" + P + R"(","text":"hi"})"},
      {34,
       [](auto& c) {
         // Integer lists serialize as plain JSON arrays, [90,91] here.
         return c.Api().Errors().ApplicationErrors().Merge().ToPostRequestInformation(
             {.SourceErrorNumbers = std::vector<int32_t>{90, 91}, .TargetApplicationErrorId = kError});
       },
       "POST", "/api/errors/application-errors/merge", kA,
       R"({"sourceErrorNumbers":[90,91],"targetApplicationErrorId":")" + E + R"("})"},
      {35,
       [](auto& c) {
         return c.Api().Errors().ApplicationErrors().Batch().AssignDeveloper().ToPostRequestInformation(
             {.ApplicationErrorIds = std::vector<Guid>{kError}, .NewDeveloperId = kTask});
       },
       "POST", "/api/errors/application-errors/batch/assign-developer", kA,
       R"({"applicationErrorIds":[")" + E + R"("],"newDeveloperId":")" + T + R"("})"},
      {36,
       [](auto& c) {
         return c.Api().Errors().ApplicationErrors().Batch().SetComponent().ToPostRequestInformation(
             {.Comment = "c", .NewComponent = 4});
       },
       "POST", "/api/errors/application-errors/batch/set-component", kA, R"({"comment":"c","newComponent":4})"},
      {37,
       [](auto& c) {
         return c.Api().Errors().ApplicationErrors().Batch().SetStatus().ToPostRequestInformation(
             {.FixedInVersion = 12, .NewStatus = ApplicationErrorStatus::Fixed, .ProductId = kProduct});
       },
       "POST", "/api/errors/application-errors/batch/set-status", kA,
       R"({"fixedInVersion":12,"newStatus":"Fixed","productId":")" + P + R"("})"},
      {38,
       [](auto& c) {
         return c.Api().Errors().ApplicationErrors().Batch().SetTask().ToPostRequestInformation({.TaskId = kTask});
       },
       "POST", "/api/errors/application-errors/batch/set-task", kA, R"({"taskId":")" + T + R"("})"},
      {39,
       [](auto& c) {
         return c.Api().Errors().ApplicationErrors().Batch().SetType().ToPostRequestInformation(
             {.NewType = ApplicationErrorType::DatabaseError});
       },
       "POST", "/api/errors/application-errors/batch/set-type", kA, R"({"newType":"DatabaseError"})"},
      {40,
       [](auto& c) { return c.Api().Errors().Reports().ToPostRequestInformation({.Filter = ErrorReportsFilter{}}); },
       "POST", "/api/errors/reports", kA,
       R"({"filter":{"reportsListingType":"All","showOrvaneErrors":false},"includeApplicationError":false,)"
       R"("includeCustomer":false})"},
      {41,
       [](auto& c) {
         return c.Api().Errors().Reports().Item(kReport).ToGetRequestInformation([](auto& config) {
           config.QueryParameters.ProductId = kProduct;
           config.QueryParameters.IncludeFiles = true;
         });
       },
       "GET", "/api/errors/reports/" + R + "?IncludeFiles=true&ProductId=" + P, kA, ""},
      {42,
       [](auto& c) {
         return c.Api().Errors().Reports().Item(kReport).Files().ToPostRequestInformation(
             {.ApplicationErrorReportId = kReport, .ProductId = kProduct});
       },
       "POST", "/api/errors/reports/" + R + "/files", kA,
       R"({"applicationErrorReportId":")" + R + R"(","productId":")" + P + R"("})"},
      {43,
       [](auto& c) {
         return c.Api().Errors().Reports().Item(kReport).Logs().ToPostRequestInformation(
             {.QuerySettings = QuerySettings{.Skip = 0, .Take = 10}});
       },
       "POST", "/api/errors/reports/" + R + "/logs", kA, R"({"querySettings":{"skip":0,"take":10}})"},
      {44,
       [](auto& c) {
         // The four camelCase query names must come out sorted, and no Accept header may be
         // present.
         return c.Api().Download().ErrorReportFile().ToGetRequestInformation([](auto& config) {
           config.QueryParameters.ProductId = kProduct;
           config.QueryParameters.Inline = false;
           config.QueryParameters.ApplicationErrorReportId = kReport;
           config.QueryParameters.AdditionalErrorFileId = kHour;
         });
       },
       "GET",
       "/api/download/error-report-file?additionalErrorFileId=" + H + "&applicationErrorReportId=" + R +
           "&inline=false&productId=" + P,
       nullptr, ""},
  };

  ZorvApiClient client(Adapter("https://zorv.example/base//"));
  std::set<int> covered;
  for (const auto& c : cases) {
    // Labels every failure in this iteration with the row's number; three rows share number 11.
    SCOPED_TRACE("operation " + std::to_string(c.number));
    covered.insert(c.number);
    RequestInformation request = c.build(client);
    EXPECT_EQ(request.HttpMethod, c.method);
    EXPECT_EQ(request.Uri(), "https://zorv.example/base" + c.path);
    // Compares optionals, so a row with a null accept requires Get to report no Accept header at
    // all rather than an empty one.
    EXPECT_EQ(request.Headers.Get("Accept"), c.accept ? std::optional<std::string>(c.accept) : std::nullopt);
    // An empty expected body means the builder must set neither content nor a Content-Type header.
    if (c.body.empty()) {
      EXPECT_FALSE(request.Content.has_value());
      EXPECT_FALSE(request.Headers.ContainsKey("Content-Type"));
    } else {
      // value_or keeps a missing body from throwing and turns it into a visible mismatch instead.
      EXPECT_EQ(request.Content.value_or("(none)"), c.body);
      EXPECT_EQ(request.Headers.Get("Content-Type"), "application/json");
    }
  }
  // Counts distinct operation numbers, so the three rows numbered 11 count once. A row for a new
  // operation number requires raising this count.
  EXPECT_EQ(covered.size(), 44u);
}

// The history operation defaults to the text-only Accept value. A caller who adds its own Accept,
// even spelled in lower case, must end up with exactly that one entry and its value.
TEST(Operations, ACallersAcceptIsKeptAndNotDoubled) {
  ZorvApiClient client(Adapter("https://zorv.example"));
  RequestInformation request = client.Api().Tasks().Item(kTask).History().ToGetRequestInformation(
      [](auto& config) { config.Headers.Add("accept", "application/json"); });
  int accepts = 0;
  // Counts every entry whose name SameHeaderName pairs with Accept; a default entry left beside
  // the caller's would make the count 2.
  for (const auto& [name, value] : request.Headers.Entries()) accepts += SameHeaderName(name, "Accept");
  EXPECT_EQ(accepts, 1);
  EXPECT_EQ(request.Headers.Get("Accept"), "application/json");
}

// Uri is computed from the request's current state, so a query parameter added after building
// shows up on the next call.
TEST(Operations, TheDescriptionUpdateCarriesAQueryOnlyWhenTheCallerAddsOne) {
  ZorvApiClient client(Adapter("https://zorv.example"));
  RequestInformation request =
      client.Api().Tasks().Item(kTask).Description().ToPutRequestInformation({.HtmlContent = "<p/>"});
  EXPECT_EQ(request.Uri(), "https://zorv.example/api/tasks/" + T + "/description");
  request.QueryParameters.emplace("productId", kProduct);
  EXPECT_EQ(request.Uri(), "https://zorv.example/api/tasks/" + T + "/description?productId=" + P);
}

// Item must return a new builder with its own copy of the path parameters. The parent tasks
// builder gains no id, and two items built from it keep their own ids under the key
// mergedTask%2Did, which is used exactly as written.
TEST(Operations, BuildersCopyTheirPathParameters) {
  ZorvApiClient client(Adapter("https://zorv.example"));
  auto tasks = client.Api().Tasks();
  auto first = tasks.Item(kTask);
  auto second = tasks.Item(kProduct);
  EXPECT_FALSE(tasks.PathParameters().contains("mergedTask%2Did"));
  EXPECT_EQ(std::get<Guid>(first.PathParameters().at("mergedTask%2Did")), kTask);
  EXPECT_EQ(std::get<Guid>(second.PathParameters().at("mergedTask%2Did")), kProduct);
  // The template starts by expanding the base URL with {+baseurl} and then lists this operation's
  // optional query names, each marked with *.
  EXPECT_EQ(first.UrlTemplate(),
            "{+baseurl}/api/tasks/{mergedTask%2Did}{?IncludeAttachments*,IncludeBillingDocument*,IncludeBillingHours*,"
            "IncludeChangelogs*,IncludeCustomers*,IncludeHistory*,IncludeLinkedTasks*,IncludePersons*,"
            "IncludeTaskAttributes*,IncludeTaskNotifications*,IncludeTaskTimes*,IncludeTaskUsergroups*,"
            "IncludeTaskboardAssignments*,ProductId*}");
  EXPECT_EQ(client.Api().UrlTemplate(), "{+baseurl}/api");
}

// An adapter created with an empty base URL must hold a loopback address once the client is built;
// rfind at position 0 serves as a starts-with check.
TEST(Operations, AClientWithoutBaseUrlUsesALoopbackAddress) {
  auto adapter = Adapter("");
  ZorvApiClient client(adapter);
  EXPECT_EQ(adapter->BaseUrl().rfind("http://127.0.0.1:", 0), 0u) << adapter->BaseUrl();
  // Requests are built against whatever base URL the adapter holds at that point.
  EXPECT_EQ(client.Api().Auth().Me().ToGetRequestInformation().Uri(), adapter->BaseUrl() + "/api/auth/me");
  // Constructing a client without an adapter must throw std::invalid_argument.
  EXPECT_THROW(ZorvApiClient(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace zorv
