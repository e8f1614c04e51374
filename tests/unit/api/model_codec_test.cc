/*
 * Tests the generated model codec. ParseModel reads a Json tree into a model struct and WriteModel
 * writes it back, so Rewrite shows, for each property, whether it was kept, normalized or unset. A
 * property that is null or of the wrong kind is left unset. An enumeration value that is not a
 * string is the exception: it throws JsonReadError for the whole read. Members the model does not
 * know go to AdditionalData and are written after the known ones. Further tests pin the defaults,
 * escaping, write order, the enumeration reading rules and the generated member tables.
 */
#include <gtest/gtest.h>

#include <functional>

#include "api/generated/models.h"

namespace zorv::models {
namespace {

// Reads an answer into M and writes the model back: what a property became
// (kept, changed or unset) shows in the written text.
template <class M>
std::string Rewrite(std::string_view answer) {
  // The answer must be valid JSON, because the optional from TryParse is dereferenced unchecked.
  return WriteModel(ParseModel<M>(*json::TryParse(answer)));
}

// rewrite is a std::function so one table can mix model types.
struct RewriteCase {
  const char* what;
  std::function<std::string(std::string_view)> rewrite;
  const char* answer;
  const char* written;
};

TEST(ModelCodec, ReadsEachWireTypeByItsRules) {
  // Most cases use BillingHour; rows needing base64, untyped values, nested models, lists of
  // models or defaults switch to other models.
  const auto hour = &Rewrite<BillingHour>;
  const RewriteCase cases[] = {
      {"string", hour, R"({"activities": "fixed it"})", R"({"activities":"fixed it"})"},
      {"string of a wrong kind", hour, R"({"activities": 5})", "{}"},
      {"null", hour, R"({"activities": null})", "{}"},
      {"boolean", hour, R"({"travel": true})", R"({"travel":true})"},
      {"boolean as text", hour, R"({"travel": "true"})", "{}"},
      {"integer", hour, R"({"nights": -2})", R"({"nights":-2})"},
      {"integer with a fraction", hour, R"({"nights": 3.5})", "{}"},
      {"integer beyond 32 bits", hour, R"({"nights": 4294967296})", "{}"},
      {"integer as text", hour, R"({"nights": "3"})", "{}"},
      {"double", hour, R"({"hours": 1.5, "days": 2})", R"({"days":2,"hours":1.5})"},
      {"double as text", hour, R"({"hours": "1.5"})", "{}"},
      {"GUID in upper case", hour, R"({"taskID": "0F8FAD5B-D9CB-469F-A165-70867728950E"})",
       R"({"taskID":"0f8fad5b-d9cb-469f-a165-70867728950e"})"},
      {"GUID in braces", hour, R"({"taskID": "{0f8fad5b-d9cb-469f-a165-70867728950e}"})",
       R"({"taskID":"0f8fad5b-d9cb-469f-a165-70867728950e"})"},
      {"not a GUID", hour, R"({"taskID": "task-1"})", "{}"},
      {"date-time with offset", hour, R"({"created": "2026-06-01T09:30:00+02:00"})",
       R"({"created":"2026-06-01T09:30:00\u002B02:00"})"},
      {"date-time with fraction", hour, R"({"created": "2026-06-01T09:30:00.1200000Z"})",
       R"({"created":"2026-06-01T09:30:00.12\u002B00:00"})"},
      {"not a date-time", hour, R"({"created": "yesterday"})", "{}"},
      {"enumeration", hour, R"({"type": "InternalWork"})", R"({"type":"InternalWork"})"},
      {"enumeration by name in lower case", hour, R"({"type": "internalwork"})", R"({"type":"InternalWork"})"},
      {"enumeration by number", hour, R"({"type": "1"})", R"({"type":"NotRelevantForBilling"})"},
      {"enumeration text of no member", hour, R"({"type": "Billable"})", "{}"},
      {"enumeration empty", hour, R"({"type": ""})", "{}"},
      {"enumeration null", hour, R"({"type": null})", "{}"},
      {"list", hour, R"({"exportFieldnames": ["a", "b"]})", R"({"exportFieldnames":["a","b"]})"},
      {"list items of a wrong kind", hour, R"({"exportFieldnames": ["a", 1, null]})", R"({"exportFieldnames":["a"]})"},
      {"list of a wrong kind", hour, R"({"exportFieldnames": "a"})", R"({"exportFieldnames":[]})"},
      {"empty list", hour, R"({"exportFieldnames": []})", R"({"exportFieldnames":[]})"},
      {"base64", &Rewrite<ApplicationErrorReport>, R"({"exportedProposal": "AAEC/w=="})",
       R"({"exportedProposal":"AAEC/w==")"
       "}"},
      {"not base64", &Rewrite<ApplicationErrorReport>, R"({"exportedProposal": "A*B"})", "{}"},
      {"untyped", &Rewrite<TaskPropertyChange>, R"({"value": {"a": [1, "x", null]}})",
       R"({"value":{"a":[1,"x",null]}})"},
      {"untyped null", &Rewrite<TaskPropertyChange>, R"({"property": "p", "value": null})", R"({"property":"p"})"},
      {"nested model", &Rewrite<StartTimeTrackingResult>, R"({"started": {"hours": 1}, "stopped": null})",
       R"({"started":{"hours":1}})"},
      {"nested model of a wrong kind", &Rewrite<StartTimeTrackingResult>, R"({"started": "x"})", R"({"started":{}})"},
      {"list of models", &Rewrite<QuerySettings>, R"({"sorts": [{"direction": "descending"}, 5]})",
       R"({"sorts":[{"direction":"Descending"},{}]})"},
      {"list of enumerations", &Rewrite<ApplicationErrorsFilter>,
       R"({"status": ["New", "bogus", null, "closed"], "errorsListingType": null})",
       R"({"errorsListingType":"All","includeReportDebugVersions":false,"status":["New","Closed"]})"},
      {"a wrong kind replaces a default", &Rewrite<TasksFilter>, R"({"noDeveloperAssigned": "yes", "type": null})",
       R"({"showLinkedTasks":false,"type":"All","withoutTB":false})"},
      {"a root that is not an object", &Rewrite<QueryInfo>, R"([{"recordsTotal": 5}])", "{}"},
      {"names are matched exactly", &Rewrite<QueryInfo>, R"({"RecordsTotal": 57, "recordsTotal": 3})",
       R"({"recordsTotal":3,"RecordsTotal":57})"},
  };
  // The case name is printed on failure, so a broken row can be found without an index.
  for (const auto& c : cases) EXPECT_EQ(c.rewrite(c.answer), c.written) << c.what;
}

// Contrasts with the cases above: a string naming no member only unsets the property, but a
// number, boolean, object or array for an enumeration throws.
TEST(ModelCodec, AnEnumerationThatIsNotAStringFailsTheWholeRead) {
  const char* answers[] = {
      R"({"type": 2})",
      R"({"type": true})",
      R"({"type": {}})",
      R"({"type": ["InternalWork"]})",
  };
  for (const char* answer : answers) EXPECT_THROW(Rewrite<BillingHour>(answer), JsonReadError) << answer;
  // The throw also applies to an enumeration inside a list, and to one inside a model nested in a
  // list.
  EXPECT_THROW(Rewrite<ApplicationErrorsFilter>(R"({"status": ["New", 3]})"), JsonReadError);
  EXPECT_THROW(Rewrite<ApplyQueryResultOfListOfApplicationError>(R"({"value": [{"errorID": 1}, {"status": 4}]})"),
               JsonReadError);
}

// "status" is parsed into the typed field, while "Status" differs only in case and so stays
// unknown. The four unknown members are written after the known ones in their document order.
// 18446744073709551615 (2^64 - 1) comes back exactly, and the upper-case GUID inside the unknown
// tree is not normalized because nothing types it.
TEST(ModelCodec, UnknownPropertiesRoundTripAfterTheKnownOnes) {
  const char* answer =
      R"({"zeta": {"deep": [1, 2.5, "2026-01-01", "0F8FAD5B-D9CB-469F-A165-70867728950E", null, true]},)"
      R"( "reportCount": 3, "Status": "New", "alpha": -1, "status": "Fixed", "big": 18446744073709551615})";
  ApplicationError error = ParseModel<ApplicationError>(*json::TryParse(answer));
  EXPECT_EQ(error.ReportCount, 3);
  EXPECT_EQ(error.Status, ApplicationErrorStatus::Fixed);
  ASSERT_EQ(error.AdditionalData.size(), 4u);
  EXPECT_EQ(error.AdditionalData["Status"], "New");
  EXPECT_EQ(WriteModel(error), R"({"reportCount":3,"status":"Fixed","zeta":{"deep":[1,2.5,"2026-01-01",)"
                               R"("0F8FAD5B-D9CB-469F-A165-70867728950E",null,true]},"Status":"New","alpha":-1,)"
                               R"("big":18446744073709551615})");
}

// An answer object of very many members (of a portal gone wrong, or hostile) is read
// whole: each member goes into the tree and the additional data without a search of
// those before it, which made 160,000 members take half a minute.
TEST(ModelCodec, AnObjectOfManyMembersIsReadWhole) {
  // The names m0 to m159999 are all distinct; the closing part repeats "m5" and "errorID" to test
  // both the repeat rule and the last-value rule.
  constexpr size_t kMembers = 160'000;
  std::string text = R"({"value":[{"errorID":7)";
  for (size_t i = 0; i < kMembers; ++i) text += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  // The repeated errorID must leave the typed field at 8, its last value.
  text += R"(,"m5":"last","errorID":8}]})";
  std::optional<Json> node = json::TryParse(text);
  ASSERT_TRUE(node.has_value());
  const auto answer = models::ParseModel<models::ApplyQueryResultOfListOfApplicationError>(*node);
  ASSERT_EQ(answer.Value->size(), 1u);
  const models::ApplicationError& error = answer.Value->front();
  EXPECT_EQ(error.ErrorID, 8);
  // Every unknown member in document order; a repeated one at its first place with its last value.
  const Json::object_t::Container& extra = error.AdditionalData.get_ref<const Json::object_t&>();
  ASSERT_EQ(extra.size(), kMembers);
  EXPECT_EQ(extra[5].first, "m5");
  EXPECT_EQ(extra[5].second, "last");
  EXPECT_EQ(extra.back().first, "m159999");
  EXPECT_EQ(extra.back().second, 159999);
}

// Every key of claimCollection lands in its AdditionalData. The null userID leaves no trace on
// writing.
TEST(ModelCodec, ClaimCollectionIsAllAdditionalData) {
  User user =
      ParseModel<User>(*json::TryParse(R"({"claimCollection": {"ViewTasks": true, "x": [1]}, "userID": null})"));
  ASSERT_TRUE(user.ClaimCollection.has_value());
  EXPECT_EQ(user.ClaimCollection->AdditionalData.size(), 2u);
  EXPECT_EQ(WriteModel(user), R"({"claimCollection":{"ViewTasks":true,"x":[1]}})");
}

TEST(ModelCodec, WritesTextsWithTheProgramsEscaping) {
  TaskObject task;
  task.TaskName = "a \"b\" <c> & d\xc3\xa9";
  EXPECT_EQ(WriteModel(task), R"({"taskName":"a \u0022b\u0022 \u003Cc\u003E \u0026 d\u00E9"})");
  TaskPropertyChange clear;
  clear.Property = "Deadline";
  clear.Value = Json(nullptr);
  EXPECT_EQ(WriteModel(clear), R"({"property":"Deadline","value":null})");
  SaveTaskCommand save;
  save.Task = TaskObject{};
  save.Task->TaskName = "New";
  EXPECT_EQ(WriteModel(save), R"({"task":{"taskName":"New"}})");
}

// Defaulted properties are written even on a freshly built model, and set properties join them.
// QuerySettings has no defaults, so it writes "{}".
TEST(ModelCodec, DefaultsAreWrittenInTableOrder) {
  struct Case {
    const char* model;
    std::string written;
  };
  GetUsersRequestParameters users;
  users.Search = "ann";
  TasksFilter filter;
  filter.TaskNumberStartsWith = 102;
  filter.Status = std::vector<int32_t>{10, 20};
  GetBillingHoursRequestParameters hours;
  hours.ProductId = *Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  GetApplicationErrorsRequestParameters errors;
  errors.ProductId = hours.ProductId;
  const Case cases[] = {
      {"AuthLoginResponseDto", WriteModel(AuthLoginResponseDto{})},
      {"GetCustomersRequestParameters", WriteModel(GetCustomersRequestParameters{})},
      {"GetProductsRequestParameters", WriteModel(GetProductsRequestParameters{})},
      {"GetTaskBoardsRequestParameters", WriteModel(GetTaskBoardsRequestParameters{})},
      {"GetUsersRequestParameters", WriteModel(GetUsersRequestParameters{})},
      {"GetUsersRequestParameters with search", WriteModel(users)},
      {"UsersFilter", WriteModel(UsersFilter{})},
      {"TasksFilter", WriteModel(TasksFilter{})},
      {"TasksFilter with values", WriteModel(filter)},
      {"GetBillingHoursRequestParameters", WriteModel(hours)},
      {"ApplicationErrorsFilter", WriteModel(ApplicationErrorsFilter{})},
      {"ErrorReportsFilter", WriteModel(ErrorReportsFilter{})},
      {"GetApplicationErrorsRequestParameters", WriteModel(errors)},
      {"GetErrorReportsRequestParameters", WriteModel(GetErrorReportsRequestParameters{})},
      {"QuerySettings", WriteModel(QuerySettings{})},
  };
  const char* expected[] = {
      R"({"client":"Web"})",
      R"({"includeLastDownloadedVersion":false,"includePersons":false})",
      R"({"includeIcon":false})",
      R"({"includeInactiveBoards":false,"includeUserGroups":false,"loadAllBoards":false,"searchInDescription":false})",
      R"({"includeCustomers":false,"includeDeleted":false,"includeUserGroups":false})",
      R"({"includeCustomers":false,"includeDeleted":false,"includeUserGroups":false,"search":"ann"})",
      R"({"onlyOrvane":false})",
      R"({"noDeveloperAssigned":false,"showLinkedTasks":false,"type":"All","withoutTB":false})",
      R"({"noDeveloperAssigned":false,"showLinkedTasks":false,"status":[10,20],"taskNumberStartsWith":102,"type":"All","withoutTB":false})",
      R"({"includeApplicationError":false,"includeBillingDocument":false,"includeCreator":false,"includeCustomer":false,)"
      R"("includeExecuter":false,"includeInternalWork":false,"includeModifier":false,"includeTask":false,)"
      R"("productId":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
      R"({"errorsListingType":"All","includeReportDebugVersions":false})",
      R"({"reportsListingType":"All","showOrvaneErrors":false})",
      R"({"includeErrorUserAssignments":false,"includeUser":false,"productId":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
      R"({"includeApplicationError":false,"includeCustomer":false})",
      "{}",
  };
  // Keeps the cases and expected texts in step, so adding a case without its expected text fails
  // to compile.
  static_assert(std::size(cases) == std::size(expected));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].written, expected[i]) << cases[i].model;

  // A default holds when the answer leaves the property out or sends null.
  auto session = ParseModel<AuthLoginResponseDto>(*json::TryParse(R"({"accessToken": "t", "client": null})"));
  EXPECT_EQ(session.Client, AuthClientType::Web);
  // The underlying values of the defaults: TasksFilter's type is 1 and ApplicationErrorsFilter's
  // listing type is 0, matching the All members checked further down.
  EXPECT_EQ(static_cast<int>(*TasksFilter{}.Type), 1);
  EXPECT_EQ(static_cast<int>(*ApplicationErrorsFilter{}.ErrorsListingType), 0);
}

TEST(ModelCodec, WriteOrderFollowsThePortalNotTheAlphabet) {
  // Lists the keys of the written text in the order Json iteration yields them.
  auto names = [](const std::string& written) {
    std::vector<std::string> keys;
    Json doc = *json::TryParse(written);
    for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    return keys;
  };
  const Guid id = *Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");

  TaskObject task;
  task.DocumentationFileID = id;
  task.ZorvDetailUrl = "u";
  task.Grouping = "g";
  task.TaskBoardIDs = std::vector<Guid>{id};
  task.TaskboardIDsString = "s";
  task.TaskBoardOrder = 1;
  // TaskObject and BillingHour write these keys out of alphabetical order, while
  // ErrorReportsFilter, QuerySettings and QueryWhere below come out alphabetical. Each model
  // follows its own table.
  EXPECT_EQ(names(WriteModel(task)),
            (std::vector<std::string>{"documentationFileID", "zorvDetailUrl", "grouping", "taskBoardIDs",
                                      "taskboardIDsString", "taskBoardOrder"}));

  BillingHour hour;
  hour.ErrorID = id;
  hour.ZorvEditUrl = "u";
  hour.ExecuterID = id;
  EXPECT_EQ(names(WriteModel(hour)), (std::vector<std::string>{"errorID", "zorvEditUrl", "executerID"}));

  AuthUserDto me;
  me.UserId = id;
  me.Username = "ann";
  me.UserType = UserType::Developer;
  EXPECT_EQ(WriteModel(me),
            R"({"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","username":"ann","userType":"Developer"})");

  User user;
  user.UserID = id;
  user.Username = "ann";
  user.UserRights = "r";
  user.UserType = UserType::Support;
  EXPECT_EQ(names(WriteModel(user)), (std::vector<std::string>{"userID", "username", "userRights", "userType"}));

  ApplicationError error;
  error.FixedWithVersionInt = 1;
  error.PdUserCount = 2;
  error.LinkedErrorReportCount = 3;
  EXPECT_EQ(names(WriteModel(error)),
            (std::vector<std::string>{"fixedWithVersionInt", "pdUserCount", "linkedErrorReportCount"}));

  ApplicationErrorReport report;
  report.IsDebugVersion = false;
  report.PandeoDatabaseName = report.PandeoDatabaseServer = report.PandeoLanguage = report.PandeoUser =
      report.PandeoVersion = "p";
  report.Modified = DateTimeOffset::FromUtc(UtcTime{});
  EXPECT_EQ(names(WriteModel(report)),
            (std::vector<std::string>{"isDebugVersion", "pandeoDatabaseName", "pandeoDatabaseServer", "pandeoLanguage",
                                      "pandeoUser", "pandeoVersion", "modified"}));

  ErrorReportsFilter reports;
  reports.ReportsStateType = std::vector<int32_t>{0, 110};
  reports.TicketIdStartsWith = 12;
  EXPECT_EQ(
      WriteModel(reports),
      R"({"reportsListingType":"All","reportsStateType":[0,110],"showOrvaneErrors":false,"ticketIdStartsWith":12})");

  QuerySettings query;
  query.Take = 30;
  query.Skip = 0;
  query.Sorts = std::vector<QuerySort>{{.Direction = QuerySortDirection::Descending, .PropertyName = "Created"}};
  EXPECT_EQ(WriteModel(query), R"({"skip":0,"sorts":[{"direction":"Descending","propertyName":"Created"}],"take":30})");
  // An empty but set list is written as [], whereas an unset one is left out.
  query.Where = std::vector<QueryWhere>{};
  EXPECT_EQ(WriteModel(query),
            R"({"skip":0,"sorts":[{"direction":"Descending","propertyName":"Created"}],"take":30,"where":[]})");

  // The fields are assigned in reverse of the written order, which shows that assignment order
  // does not affect the output.
  QueryWhere where;
  where.Value = SerializableObject{
      .IsEnum = false, .StringValue = id.ToString(), .TypeCode = TypeCodeObject::Object, .TypeName = "System.Guid"};
  where.Operator = PredicateOperator::Equals;
  where.Field = "CustomerID";
  where.Condition = PredicateCondition::And;
  EXPECT_EQ(WriteModel(where), R"({"condition":"And","field":"CustomerID","operator":"Equals","value":{"isEnum":false,)"
                               R"("stringValue":"0f8fad5b-d9cb-469f-a165-70867728950e","typeCode":"Object",)"
                               R"("typeName":"System.Guid"}})");

  StartTimeTrackingCommand start;
  start.Parameters = StartTimeTrackingRequestParameters{.ProductId = id, .TaskId = id};
  EXPECT_EQ(names(WriteModel(start)), std::vector<std::string>{"parameters"});
  StopTimeTrackingCommand stop;
  stop.ProductId = id;
  EXPECT_EQ(WriteModel(stop), R"({"productId":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
}

// Reading tries the exact name, then the name in any case, then an optionally signed integer that
// fits 32 bits. A number is taken even when no member has it. Leading spaces, fractions,
// out-of-range numbers and the empty string read as nothing. Both the long wire string and the
// member name read as 12.
TEST(Enumerations, TheReadingLadder) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"InProgress", 2},
      {"inprogress", 2},
      {"INPROGRESS", 2},
      {"2", 2},
      {"+2", 2},
      {"99", 99},  // a number is taken even when no member has it
      {"-1", -1},
      {"In progress", std::nullopt},
      {" 2", std::nullopt},
      {"2.0", std::nullopt},
      {"99999999999", std::nullopt},
      {"", std::nullopt},
      {"openapi-json-null-sentinel-value-2BF93600-0FE4-4250-987A-E5DDB203E464", 12},
      {"OpenapiJsonNullSentinelValue2BF936000FE44250987AE5DDB203E464", 12},
  };
  for (const auto& c : cases) {
    auto value = ParseEnum<ApplicationErrorStatus>(c.text);
    EXPECT_EQ(value ? std::optional<int32_t>(static_cast<int32_t>(*value)) : std::nullopt, c.value) << c.text;
  }
}

// 180 falls in UserClaim's value gap, so WireString has nothing for it. The 17 CustomValueType
// members run from Type at 0 to PunchLocation at 16.
TEST(Enumerations, WireStringsAndValues) {
  EXPECT_EQ(WireString(ApplicationErrorStatus::OpenapiJsonNullSentinelValue2BF936000FE44250987AE5DDB203E464),
            "openapi-json-null-sentinel-value-2BF93600-0FE4-4250-987A-E5DDB203E464");
  EXPECT_EQ(WireString(CustomValueType::RepdocuctionSqlServer), "RepdocuctionSqlServer");
  EXPECT_FALSE(WireString(static_cast<UserClaim>(180)).has_value());
  EXPECT_EQ(WireString(UserClaim::UseCompanyDetails), "UseCompanyDetails");
  EXPECT_EQ(static_cast<int>(UserClaim::EditPictures), 198);

  auto custom = EnumMembers<CustomValueType>();
  ASSERT_EQ(custom.size(), 17u);
  EXPECT_EQ(custom.front().name, "Type");
  EXPECT_EQ(custom.back().name, "PunchLocation");
  EXPECT_EQ(custom.back().value, 16);
  EXPECT_EQ(EnumMembers<ErrorReportAdditionalInfoName>().size(), 40u);
  EXPECT_EQ(EnumMembers<TypeCodeObject>().size(), 19u);
  EXPECT_EQ(static_cast<int>(TypeCodeObject::DateTime), 16);
  EXPECT_EQ(static_cast<int>(TasksListingType::All), 1);
  EXPECT_EQ(static_cast<int>(ReportListingType::All), 0);
  // Values count from 0 in declaration order, without gaps (UserClaim's 179-181 excepted).
  int enums = 0;
// From index 179 on, UserClaim's values run three higher than their index. For example,
// EditPictures at 198 sits at index 195.
#define ZORV_CHECK_ENUM_ORDER(Name)                                                                   \
  ++enums;                                                                                            \
  for (size_t i = 0; i < EnumMembers<Name>().size(); ++i) {                                           \
    int32_t expected = static_cast<int32_t>(i);                                                       \
    if (std::string_view(#Name) == "UserClaim" && i >= 179) expected += 3;                            \
    EXPECT_EQ(EnumMembers<Name>()[i].value, expected) << #Name << " " << EnumMembers<Name>()[i].name; \
  }
  // ZORV_ENUMS applies the macro once per generated enumeration, so enums counts them and must
  // reach 23.
  ZORV_ENUMS(ZORV_CHECK_ENUM_ORDER)
#undef ZORV_CHECK_ENUM_ORDER
  EXPECT_EQ(enums, 23);
}

}  // namespace
}  // namespace zorv::models
