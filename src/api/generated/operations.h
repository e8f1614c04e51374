// The portal operations the program uses: one table of method, URI template,
// accepted content and query-parameter set, and the query-parameter sets with
// their wire names. The request builders take everything from here.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "api/generated/enums.h"
#include "api/runtime/request_information.h"
#include "util/guid.h"

namespace zorv::api {

// Q(Property, "wireName", type), in the order of the set's properties; the
// order in the address is the template's.
#define ZORV_QUERY_TaskIncludes(Q)                             \
  Q(IncludeAttachments, "IncludeAttachments", bool)            \
  Q(IncludeBillingDocument, "IncludeBillingDocument", bool)    \
  Q(IncludeBillingHours, "IncludeBillingHours", bool)          \
  Q(IncludeChangelogs, "IncludeChangelogs", bool)              \
  Q(IncludeCustomers, "IncludeCustomers", bool)                \
  Q(IncludeHistory, "IncludeHistory", bool)                    \
  Q(IncludeLinkedTasks, "IncludeLinkedTasks", bool)            \
  Q(IncludePersons, "IncludePersons", bool)                    \
  Q(IncludeTaskAttributes, "IncludeTaskAttributes", bool)      \
  Q(IncludeTaskboardAssignments, "IncludeTaskboardAssignments", bool) \
  Q(IncludeTaskNotifications, "IncludeTaskNotifications", bool) \
  Q(IncludeTaskTimes, "IncludeTaskTimes", bool)                \
  Q(IncludeTaskUsergroups, "IncludeTaskUsergroups", bool)      \
  Q(ProductId, "ProductId", Guid)
// One Guid parameter keyed "ProductId", for operations 15, 16 and 32, whose templates write
// "{?ProductId*}". URI templates match variable names exactly, so the wire name here must spell
// the template's name letter for letter, including its case.
#define ZORV_QUERY_ProductIdQuery(Q) Q(ProductId, "ProductId", Guid)
// The same property keyed "productId", for operations 13, 24 and 26, whose templates write
// "{?productId*}". The two sets differ only in the key AddTo inserts. Picking the set with the
// other spelling gives a key that no template variable names, so the value does not appear in the
// expanded address.
#define ZORV_QUERY_LowerProductIdQuery(Q) Q(ProductId, "productId", Guid)
// The set of operations 23 and 25. Their templates list the same names through
// ZORV_BILLING_HOUR_INCLUDE_NAMES, so adding a property here also needs that name in the template
// before it can reach the address.
#define ZORV_QUERY_BillingHourIncludes(Q)                          \
  Q(IncludeApplicationError, "IncludeApplicationError", bool)      \
  Q(IncludeBillingDocument, "IncludeBillingDocument", bool)        \
  Q(IncludeCreator, "IncludeCreator", bool)                        \
  Q(IncludeCustomer, "IncludeCustomer", bool)                      \
  Q(IncludeExecuter, "IncludeExecuter", bool)                      \
  Q(IncludeModifier, "IncludeModifier", bool)                      \
  Q(IncludeTask, "IncludeTask", bool)                              \
  Q(ProductId, "ProductId", Guid)
// The set of operation 8. Type is an enumeration, so QueryValue sends its wire string, and a value
// that names no member adds no "type" parameter.
#define ZORV_QUERY_CustomValuesQuery(Q) \
  Q(ProductId, "productId", Guid)       \
  Q(Type, "type", models::CustomValueType)
// The set of operation 31. Every wire name matches one variable in that operation's template, with
// the capital letters the template uses.
#define ZORV_QUERY_ApplicationErrorIncludes(Q)                                \
  Q(DoNotTruncateStacktrace, "DoNotTruncateStacktrace", bool)                 \
  Q(IncludeErrorUserAssignments, "IncludeErrorUserAssignments", bool)         \
  Q(IncludeLinkedErrorReportCount, "IncludeLinkedErrorReportCount", bool)     \
  Q(IncludeReports, "IncludeReports", bool)                                   \
  Q(IncludeScreenshotFiles, "IncludeScreenshotFiles", bool)                   \
  Q(IncludeUser, "IncludeUser", bool)                                         \
  Q(ProductId, "ProductId", Guid)
// The set of operation 41, keyed "ProductId" with a capital P like its template, unlike the
// download set below.
#define ZORV_QUERY_ErrorReportIncludes(Q)                                             \
  Q(IncludeAdditionalErrorFiles, "IncludeAdditionalErrorFiles", bool)                 \
  Q(IncludeApplicationError, "IncludeApplicationError", bool)                         \
  Q(IncludeApplicationErrorStacktrace, "IncludeApplicationErrorStacktrace", bool)     \
  Q(IncludeCustomer, "IncludeCustomer", bool)                                         \
  Q(IncludeDynamicInfos, "IncludeDynamicInfos", bool)                                 \
  Q(IncludeFiles, "IncludeFiles", bool)                                               \
  Q(IncludeLogInfo, "IncludeLogInfo", bool)                                           \
  Q(ProductId, "ProductId", Guid)
// The set of operation 44, all keys in lower case to match
// "{?additionalErrorFileId*,applicationErrorReportId*,inline*,productId*}". Inline is a bool and
// goes to UriValue as it is.
#define ZORV_QUERY_ErrorReportFileQuery(Q)                        \
  Q(AdditionalErrorFileId, "additionalErrorFileId", Guid)         \
  Q(ApplicationErrorReportId, "applicationErrorReportId", Guid)   \
  Q(Inline, "inline", bool)                                       \
  Q(ProductId, "productId", Guid)

// A query value as the address carries it; an enumeration by its wire string.
template <class T>
std::optional<UriValue> QueryValue(const T& value) {
  // An enumeration goes by the string WireString gives. That is nullopt for a value naming no
  // member, such as one cast from an integer outside the enumeration, and then no parameter is
  // added rather than an empty one.
  if constexpr (std::is_enum_v<T>) {
    auto wire = models::WireString(value);
    if (!wire) return std::nullopt;
    return UriValue(std::string(*wire));
  } else {
    // bool and Guid values go straight to UriValue's own constructor, which decides how they are
    // formatted in the address.
    return UriValue(value);
  }
}

// Every property is an optional, so a default-constructed set adds nothing to the request.
#define ZORV_QUERY_MEMBER(property, wire_name, type) std::optional<type> property;
// insert_or_assign keeps one value per wire name. Adding a set twice, or after the caller already
// put that key in QueryParameters, replaces the earlier value instead of failing or adding a
// second one. A property that is set but has no query value is skipped. For example, a
// TaskIncludes with only IncludeHistory = true inserts just "IncludeHistory".
#define ZORV_QUERY_ADD(property, wire_name, type) \
  if (property)                                   \
    if (auto value = QueryValue(*property)) request.QueryParameters.insert_or_assign(wire_name, std::move(*value));
// Expands one ZORV_QUERY_<Name> list twice: once into optional members and once into the body of
// AddTo. ZORV_DEFINE_QUERY_SET(ProductIdQuery), for example, yields a struct with
// std::optional<Guid> ProductId and an AddTo that inserts "ProductId". A new set needs a list
// above and a line below, and its name must match the last column of ZORV_OPERATIONS, which uses
// it as a type.
#define ZORV_DEFINE_QUERY_SET(Name)                                          \
  struct Name {                                                              \
    ZORV_QUERY_##Name(ZORV_QUERY_MEMBER)                                     \
    /* Adds the set parameters under their wire names; unset ones stay out. */ \
    void AddTo(RequestInformation& request) const { ZORV_QUERY_##Name(ZORV_QUERY_ADD) } \
  };
// Every set must be defined here, before ZORV_OPERATION_QUERY below names it as a type.
ZORV_DEFINE_QUERY_SET(TaskIncludes)
ZORV_DEFINE_QUERY_SET(ProductIdQuery)
ZORV_DEFINE_QUERY_SET(LowerProductIdQuery)
ZORV_DEFINE_QUERY_SET(BillingHourIncludes)
ZORV_DEFINE_QUERY_SET(CustomValuesQuery)
ZORV_DEFINE_QUERY_SET(ApplicationErrorIncludes)
ZORV_DEFINE_QUERY_SET(ErrorReportIncludes)
ZORV_DEFINE_QUERY_SET(ErrorReportFileQuery)
#undef ZORV_DEFINE_QUERY_SET

// Accepted content: A, T, or none.
#define ZORV_ACCEPT_A "application/json, text/plain;q=0.9"
#define ZORV_ACCEPT_T "text/plain;q=0.9"
#define ZORV_ACCEPT_NONE nullptr

#define ZORV_TASK_INCLUDE_NAMES                                                                               \
  "{?IncludeAttachments*,IncludeBillingDocument*,IncludeBillingHours*,IncludeChangelogs*,IncludeCustomers*," \
  "IncludeHistory*,IncludeLinkedTasks*,IncludePersons*,IncludeTaskAttributes*,IncludeTaskNotifications*,"     \
  "IncludeTaskTimes*,IncludeTaskUsergroups*,IncludeTaskboardAssignments*,ProductId*}"
#define ZORV_BILLING_HOUR_INCLUDE_NAMES                                                                   \
  "IncludeApplicationError*,IncludeBillingDocument*,IncludeCreator*,IncludeCustomer*,IncludeExecuter*," \
  "IncludeModifier*,IncludeTask*,ProductId*"

// X(number, Name, method, URI template, accepted content, query-parameter set)
#define ZORV_OPERATIONS(X)                                                                                         \
  X(1, AuthLogin, "POST", "{+baseurl}/api/auth/login", ZORV_ACCEPT_A, DefaultQueryParameters)                      \
  X(2, AuthTwoFactor, "POST", "{+baseurl}/api/auth/login/two-factor", ZORV_ACCEPT_A, DefaultQueryParameters)       \
  X(3, AuthRefresh, "POST", "{+baseurl}/api/auth/refresh", ZORV_ACCEPT_A, DefaultQueryParameters)                  \
  X(4, AuthLogout, "POST", "{+baseurl}/api/auth/logout", ZORV_ACCEPT_NONE, DefaultQueryParameters)                 \
  X(5, AuthMe, "GET", "{+baseurl}/api/auth/me", ZORV_ACCEPT_A, DefaultQueryParameters)                             \
  X(6, ListProducts, "POST", "{+baseurl}/api/products/list", ZORV_ACCEPT_A, DefaultQueryParameters)                \
  X(7, ListCustomers, "POST", "{+baseurl}/api/crm/customers", ZORV_ACCEPT_A, DefaultQueryParameters)               \
  X(8, ListCustomValues, "POST", "{+baseurl}/api/customization/custom-values/list{?productId*,type*}",            \
    ZORV_ACCEPT_A, CustomValuesQuery)                                                                              \
  X(9, ListUsers, "POST", "{+baseurl}/api/users/list", ZORV_ACCEPT_A, DefaultQueryParameters)                      \
  X(10, ListTaskBoards, "POST", "{+baseurl}/api/tasks/taskboards/list", ZORV_ACCEPT_A, DefaultQueryParameters)     \
  X(11, GetTask, "GET", "{+baseurl}/api/tasks/{mergedTask%2Did}" ZORV_TASK_INCLUDE_NAMES, ZORV_ACCEPT_A,          \
    TaskIncludes)                                                                                                  \
  X(12, GetTaskByNumber, "GET", "{+baseurl}/api/tasks/by-number/{taskNumber}" ZORV_TASK_INCLUDE_NAMES,            \
    ZORV_ACCEPT_A, TaskIncludes)                                                                                   \
  X(13, GetTaskDescription, "GET", "{+baseurl}/api/tasks/{mergedTask%2Did}/description{?productId*}",             \
    ZORV_ACCEPT_A, LowerProductIdQuery)                                                                            \
  X(14, UpdateTaskDescription, "PUT", "{+baseurl}/api/tasks/{mergedTask%2Did}/description{?productId*}",          \
    ZORV_ACCEPT_A, DefaultQueryParameters)                                                                         \
  X(15, GetTaskHistory, "GET", "{+baseurl}/api/tasks/{mergedTask%2Did}/history{?ProductId*}", ZORV_ACCEPT_T,      \
    ProductIdQuery)                                                                                                \
  X(16, GetTaskLinks, "GET", "{+baseurl}/api/tasks/{mergedTask%2Did}/links{?ProductId*}", ZORV_ACCEPT_T,          \
    ProductIdQuery)                                                                                                \
  X(17, ListTaskAttachments, "POST", "{+baseurl}/api/tasks/{mergedTask%2Did}/attachments", ZORV_ACCEPT_A,         \
    DefaultQueryParameters)                                                                                        \
  X(18, QueryTasks, "POST", "{+baseurl}/api/tasks/query", ZORV_ACCEPT_A, DefaultQueryParameters)                   \
  X(19, ModifyTask, "POST", "{+baseurl}/api/tasks/modifytask", ZORV_ACCEPT_A, DefaultQueryParameters)              \
  X(20, SaveTask, "POST", "{+baseurl}/api/tasks/savetask", ZORV_ACCEPT_A, DefaultQueryParameters)                  \
  X(21, ListBillingHours, "POST", "{+baseurl}/api/billing-hours/list", ZORV_ACCEPT_A, DefaultQueryParameters)      \
  X(22, SaveBillingHour, "POST", "{+baseurl}/api/billing-hours/save", ZORV_ACCEPT_A, DefaultQueryParameters)       \
  X(23, GetBillingHour, "GET",                                                                                     \
    "{+baseurl}/api/billing-hours/{billingHourId}{?" ZORV_BILLING_HOUR_INCLUDE_NAMES ",productId*}", ZORV_ACCEPT_A, \
    BillingHourIncludes)                                                                                           \
  X(24, DeleteBillingHour, "DELETE",                                                                               \
    "{+baseurl}/api/billing-hours/{billingHourId}{?" ZORV_BILLING_HOUR_INCLUDE_NAMES ",productId*}",                \
    ZORV_ACCEPT_NONE, LowerProductIdQuery)                                                                         \
  X(25, GetBillingHourByNumber, "GET",                                                                             \
    "{+baseurl}/api/billing-hours/by-number/{billingHourNumber}{?" ZORV_BILLING_HOUR_INCLUDE_NAMES "}",             \
    ZORV_ACCEPT_A, BillingHourIncludes)                                                                            \
  X(26, GetActiveTimeTracking, "GET", "{+baseurl}/api/billing-hours/time-tracking/active{?productId*}",           \
    ZORV_ACCEPT_A, LowerProductIdQuery)                                                                            \
  X(27, StartTimeTracking, "POST", "{+baseurl}/api/billing-hours/time-tracking/start", ZORV_ACCEPT_A,             \
    DefaultQueryParameters)                                                                                        \
  X(28, StopTimeTracking, "POST", "{+baseurl}/api/billing-hours/time-tracking/stop", ZORV_ACCEPT_A,               \
    DefaultQueryParameters)                                                                                        \
  X(29, ConvertInternalWork, "POST", "{+baseurl}/api/billing-hours/time-tracking/convert", ZORV_ACCEPT_A,         \
    DefaultQueryParameters)                                                                                        \
  X(30, ListApplicationErrors, "POST", "{+baseurl}/api/errors/application-errors", ZORV_ACCEPT_A,                  \
    DefaultQueryParameters)                                                                                        \
  X(31, GetApplicationError, "GET",                                                                                \
    "{+baseurl}/api/errors/application-errors/{applicationErrorId}{?DoNotTruncateStacktrace*,"                     \
    "IncludeErrorUserAssignments*,IncludeLinkedErrorReportCount*,IncludeReports*,IncludeScreenshotFiles*,"         \
    "IncludeUser*,ProductId*}",                                                                                    \
    ZORV_ACCEPT_A, ApplicationErrorIncludes)                                                                       \
  X(32, GetApplicationErrorHistory, "GET",                                                                         \
    "{+baseurl}/api/errors/application-errors/{applicationErrorId}/history{?ProductId*}", ZORV_ACCEPT_T,          \
    ProductIdQuery)                                                                                                \
  X(33, AddApplicationErrorComment, "POST",                                                                        \
    "{+baseurl}/api/errors/application-errors/{applicationErrorId}/history/comments", ZORV_ACCEPT_A,              \
    DefaultQueryParameters)                                                                                        \
  X(34, MergeApplicationErrors, "POST", "{+baseurl}/api/errors/application-errors/merge", ZORV_ACCEPT_A,          \
    DefaultQueryParameters)                                                                                        \
  X(35, AssignApplicationErrorDeveloper, "POST",                                                                   \
    "{+baseurl}/api/errors/application-errors/batch/assign-developer", ZORV_ACCEPT_A, DefaultQueryParameters)     \
  X(36, SetApplicationErrorComponent, "POST", "{+baseurl}/api/errors/application-errors/batch/set-component",     \
    ZORV_ACCEPT_A, DefaultQueryParameters)                                                                         \
  X(37, SetApplicationErrorStatus, "POST", "{+baseurl}/api/errors/application-errors/batch/set-status",           \
    ZORV_ACCEPT_A, DefaultQueryParameters)                                                                         \
  X(38, SetApplicationErrorTask, "POST", "{+baseurl}/api/errors/application-errors/batch/set-task",               \
    ZORV_ACCEPT_A, DefaultQueryParameters)                                                                         \
  X(39, SetApplicationErrorType, "POST", "{+baseurl}/api/errors/application-errors/batch/set-type",               \
    ZORV_ACCEPT_A, DefaultQueryParameters)                                                                         \
  X(40, ListErrorReports, "POST", "{+baseurl}/api/errors/reports", ZORV_ACCEPT_A, DefaultQueryParameters)          \
  X(41, GetErrorReport, "GET",                                                                                     \
    "{+baseurl}/api/errors/reports/{applicationErrorReportId}{?IncludeAdditionalErrorFiles*,"                      \
    "IncludeApplicationError*,IncludeApplicationErrorStacktrace*,IncludeCustomer*,IncludeDynamicInfos*,"           \
    "IncludeFiles*,IncludeLogInfo*,ProductId*}",                                                                   \
    ZORV_ACCEPT_A, ErrorReportIncludes)                                                                            \
  X(42, ListErrorReportFiles, "POST", "{+baseurl}/api/errors/reports/{applicationErrorReportId}/files",           \
    ZORV_ACCEPT_A, DefaultQueryParameters)                                                                         \
  X(43, ListErrorReportLogs, "POST", "{+baseurl}/api/errors/reports/{applicationErrorReportId}/logs",             \
    ZORV_ACCEPT_A, DefaultQueryParameters)                                                                         \
  X(44, DownloadErrorReportFile, "GET",                                                                            \
    "{+baseurl}/api/download/error-report-file{?additionalErrorFileId*,applicationErrorReportId*,inline*,"         \
    "productId*}",                                                                                                 \
    ZORV_ACCEPT_NONE, ErrorReportFileQuery)

#define ZORV_OPERATION_ENUM(number, name, method, url_template, accept, query) name = number,
enum class Operation { ZORV_OPERATIONS(ZORV_OPERATION_ENUM) };
#undef ZORV_OPERATION_ENUM

// One row of kOperations. The pointers refer to string literals expanded from ZORV_OPERATIONS, so
// the table can be constexpr and each row lasts as long as the program. The row's number and name
// are not stored: the number is the row's position.
struct OperationInfo {
  const char* method;
  const char* url_template;
  const char* accept;  // nullptr: the request carries no Accept header
};

// Returns a reference into that constant table. The argument must be one of the Operation
// enumerators, numbered 1 to 44.
const OperationInfo& InfoOf(Operation operation);

// The query-parameter set of an operation.
template <Operation>
struct OperationQuery;
// Specializes OperationQuery for each row, so QueryOf<Operation::GetTask> is TaskIncludes and
// QueryOf<Operation::AuthLogin> is DefaultQueryParameters. The request builders take the type of
// their configure callback from this at compile time, so changing a row's last column changes the
// signature of that builder method.
#define ZORV_OPERATION_QUERY(number, name, method, url_template, accept, query) \
  template <>                                                                   \
  struct OperationQuery<Operation::name> {                                      \
    using type = query;                                                         \
  };
// Expanded after all sets are defined. A row whose last column names no known type fails to
// compile here.
ZORV_OPERATIONS(ZORV_OPERATION_QUERY)
#undef ZORV_OPERATION_QUERY
template <Operation op>
using QueryOf = typename OperationQuery<op>::type;

}  // namespace zorv::api
