// Application-error and error-report models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/generated/enums.h"
#include "api/generated/model_codec.h"
#include "api/generated/query_models.h"
#include "util/datetime.h"
#include "util/guid.h"

namespace zorv::models {

// The fields of ApplicationError, one F entry per member. None has a default, so every member
// starts as nullopt. Status and Type are enumerations, so in an answer a JSON number there throws
// JsonReadError and fails the whole read. By contrast, "errorID": "x" only leaves ErrorID unset.
// The text FixedWithVersion and the integer FixedWithVersionInt are separate members, each read
// from its own key; neither is derived from the other.
#define ZORV_FIELDS_ApplicationError(F)                            \
  F(ApplicationErrorID, "applicationErrorID", Guid)                \
  F(Component, "component", int32_t)                               \
  F(CreationTime, "creationTime", DateTimeOffset)                  \
  F(CustomerNames, "customerNames", std::string)                   \
  F(DevelopmentPriority, "developmentPriority", int32_t)           \
  F(ErrorID, "errorID", int32_t)                                   \
  F(Exception, "exception", std::string)                           \
  F(ExceptionHash, "exceptionHash", std::string)                   \
  F(FixComment, "fixComment", std::string)                         \
  F(FixedWithVersion, "fixedWithVersion", std::string)             \
  F(FixedWithVersionInt, "fixedWithVersionInt", int32_t)           \
  F(PdUserCount, "pdUserCount", int32_t)                           \
  F(LinkedErrorReportCount, "linkedErrorReportCount", int32_t)     \
  F(LinkedTaskName, "linkedTaskName", std::string)                 \
  F(LinkedTaskNumber, "linkedTaskNumber", int32_t)                 \
  F(Memo, "memo", std::string)                                     \
  F(Modified, "modified", DateTimeOffset)                          \
  F(MustBeImplementedIn, "mustBeImplementedIn", int32_t)           \
  F(NewestReportVersion, "newestReportVersion", std::string)       \
  F(ProductID, "productID", Guid)                                  \
  F(ReportCount, "reportCount", int32_t)                           \
  F(ScreenshotFilesList, "screenshotFilesList", std::vector<Guid>) \
  F(StackTrace, "stackTrace", std::string)                         \
  F(Status, "status", ApplicationErrorStatus)                      \
  F(TaskID, "taskID", Guid)                                        \
  F(Type, "type", ApplicationErrorType)                            \
  F(UserID, "userID", Guid)                                        \
  F(UserPriority, "userPriority", int32_t)

// Takes its fields from ZORV_FIELDS_ApplyQueryResult in query_models.h, with ApplicationError as
// the element type. A change to that shared list changes this model and every other query result
// built from it.
#define ZORV_FIELDS_ApplyQueryResultOfListOfApplicationError(F) ZORV_FIELDS_ApplyQueryResult(F, ApplicationError)

// The fields of one error report. ErrorStatus here is plain text, so unlike
// ApplicationError::Status a non-string value there leaves it unset rather than throwing.
// ExportedProposal has the Bytes wire type, handled by ReadBytes and AppendBytes as standard
// base64 text; a text that does not decode leaves the member unset. Modified and ReportTime are
// written as ISO text through AppendDateTime.
#define ZORV_FIELDS_ApplicationErrorReport(F)                              \
  F(AdditionalInfos, "additionalInfos", std::string)                       \
  F(ApplicationErrorID, "applicationErrorID", Guid)                        \
  F(ApplicationErrorNumber, "applicationErrorNumber", int32_t)             \
  F(ApplicationErrorReportID, "applicationErrorReportID", Guid)            \
  F(ApplicationErrorStacktraceID, "applicationErrorStacktraceID", Guid)    \
  F(CustomerID, "customerID", Guid)                                        \
  F(ErrorAssignee, "errorAssignee", std::string)                           \
  F(ErrorStatus, "errorStatus", std::string)                               \
  F(ExceptionHash, "exceptionHash", std::string)                           \
  F(ExceptionMessage, "exceptionMessage", std::string)                     \
  F(ExportedProposal, "exportedProposal", Bytes)                           \
  F(Filename, "filename", std::string)                                     \
  F(HasFiles, "hasFiles", bool)                                            \
  F(HasLogs, "hasLogs", bool)                                              \
  F(IsDebugVersion, "isDebugVersion", bool)                                \
  F(PandeoDatabaseName, "pandeoDatabaseName", std::string)                 \
  F(PandeoDatabaseServer, "pandeoDatabaseServer", std::string)             \
  F(PandeoLanguage, "pandeoLanguage", std::string)                         \
  F(PandeoUser, "pandeoUser", std::string)                                 \
  F(PandeoVersion, "pandeoVersion", std::string)                           \
  F(Modified, "modified", DateTimeOffset)                                  \
  F(ProductID, "productID", Guid)                                          \
  F(ReportTime, "reportTime", DateTimeOffset)                              \
  F(StackTrace, "stackTrace", std::string)                                 \
  F(TicketID, "ticketID", int32_t)                                         \
  F(UserID, "userID", Guid)

// Same shape as the ApplicationError query result, with ApplicationErrorReport as the element
// type.
#define ZORV_FIELDS_ApplyQueryResultOfListOfApplicationErrorReport(F) \
  ZORV_FIELDS_ApplyQueryResult(F, ApplicationErrorReport)

// One additional-info condition. Name is an enumeration, so in an answer a non-string name throws
// JsonReadError, while Value is free text. Its flag is true, so it may be read from answers, and
// it is the element type of ApplicationErrorsFilter::AdditionalInfoFilters.
#define ZORV_FIELDS_ApplicationErrorAdditionalInfoFilterEntry(F) \
  F(Name, "name", ErrorReportAdditionalInfoName)                 \
  F(Value, "value", std::string)

// The application-error filter. Only ErrorsListingType (ApplicationErrorsListingType::All) and
// IncludeReportDebugVersions (false) have defaults, so a fresh filter already holds those two
// values while every other member is nullopt. Reading an answer keeps a default when the key is
// null but replaces it with nullopt on a wrong kind. For example, "includeReportDebugVersions":
// null stays false, while "includeReportDebugVersions": "yes" becomes unset. A number in
// "errorsListingType" throws instead, because it is an enumeration.
#define ZORV_FIELDS_ApplicationErrorsFilter(F)                                                        \
  F(AdditionalInfoFilters, "additionalInfoFilters", std::vector<ApplicationErrorAdditionalInfoFilterEntry>) \
  F(Customer, "customer", std::vector<Guid>)                                                          \
  F(CustomerNot, "customerNot", std::vector<Guid>)                                                    \
  F(Developer, "developer", std::vector<Guid>)                                                        \
  F(ErrorId, "errorId", int32_t)                                                                      \
  F(ErrorIdStartsWith, "errorIdStartsWith", int32_t)                                                  \
  F(ErrorsListingType, "errorsListingType", ApplicationErrorsListingType, ApplicationErrorsListingType::All) \
  F(FixedWithVersion, "fixedWithVersion", std::vector<int32_t>)                                       \
  F(IncludeReportDebugVersions, "includeReportDebugVersions", bool, false)                            \
  F(LastReportFromVersion, "lastReportFromVersion", int32_t)                                          \
  F(LastReportToVersion, "lastReportToVersion", int32_t)                                              \
  F(MustBeFixedInVersion, "mustBeFixedInVersion", std::vector<int32_t>)                               \
  F(Priority, "priority", std::vector<int32_t>)                                                       \
  F(PriorityNot, "priorityNot", std::vector<int32_t>)                                                 \
  F(Regex, "regex", std::string)                                                                      \
  F(ReportCountFrom, "reportCountFrom", int32_t)                                                      \
  F(ReportCountTo, "reportCountTo", int32_t)                                                          \
  F(ReportsFromDate, "reportsFromDate", DateTimeOffset)                                               \
  F(ReportsFromVersion, "reportsFromVersion", int32_t)                                                \
  F(ReportsToDate, "reportsToDate", DateTimeOffset)                                                   \
  F(ReportsToVersion, "reportsToVersion", int32_t)                                                    \
  F(Status, "status", std::vector<ApplicationErrorStatus>)                                            \
  F(StatusNot, "statusNot", std::vector<ApplicationErrorStatus>)                                      \
  F(TaskId, "taskId", Guid)                                                                           \
  F(Type, "type", std::vector<ApplicationErrorType>)                                                  \
  F(TypeNot, "typeNot", std::vector<ApplicationErrorType>)                                            \
  F(User, "user", std::vector<Guid>)

// Request parameters for listing application errors. Its flag is false, so it is marked as not
// occurring in answers. Filter nests a whole ApplicationErrorsFilter, which is why that model has
// to come earlier in ZORV_ERROR_MODELS. The type is spelled models::QuerySettings because a member
// named QuerySettings would otherwise change what that name means inside the struct.
#define ZORV_FIELDS_GetApplicationErrorsRequestParameters(F)                 \
  F(Filter, "filter", ApplicationErrorsFilter)                               \
  F(IncludeErrorUserAssignments, "includeErrorUserAssignments", bool, false) \
  F(IncludeUser, "includeUser", bool, false)                                 \
  F(ProductId, "productId", Guid)                                            \
  F(QuerySettings, "querySettings", models::QuerySettings)                   \
  F(Search, "search", std::string)

// "reportsStateType" takes the portal's state numbers, not ApplicationErrorStatus.
#define ZORV_FIELDS_ErrorReportsFilter(F)                                                        \
  F(ApplicationErrorId, "applicationErrorId", Guid)                                              \
  F(Customer, "customer", std::vector<Guid>)                                                     \
  F(ErrorNumber, "errorNumber", int32_t)                                                         \
  F(NotCustomer, "notCustomer", std::vector<Guid>)                                               \
  F(Regex, "regex", std::string)                                                                 \
  F(ReportsListingType, "reportsListingType", ReportListingType, ReportListingType::All)         \
  F(ReportsStateType, "reportsStateType", std::vector<int32_t>)                                  \
  F(ShowOrvaneErrors, "showOrvaneErrors", bool, false)                                           \
  F(TicketIdStartsWith, "ticketIdStartsWith", int32_t)

// Request parameters for listing error reports, built like the application-error request. Filter
// nests the ErrorReportsFilter defined before it in ZORV_ERROR_MODELS. The two Include flags start
// as false, so they hold a value unless a caller resets them.
#define ZORV_FIELDS_GetErrorReportsRequestParameters(F)              \
  F(Filter, "filter", ErrorReportsFilter)                            \
  F(IncludeApplicationError, "includeApplicationError", bool, false) \
  F(IncludeCustomer, "includeCustomer", bool, false)                 \
  F(ProductId, "productId", Guid)                                    \
  F(QuerySettings, "querySettings", models::QuerySettings)           \
  F(Search, "search", std::string)

// One field list shared by the file and log requests. Both expand it, so a change here changes
// both request bodies, while the two remain distinct types.
#define ZORV_FIELDS_ErrorReportListRequestParameters(F)   \
  F(ApplicationErrorReportId, "applicationErrorReportId", Guid) \
  F(ProductId, "productId", Guid)                          \
  F(QuerySettings, "querySettings", models::QuerySettings)
// GetErrorReportFilesRequestParameters and GetLogsRequestParameters are separate structs with
// identical members. A value of one cannot be passed where the other is expected, and each gets
// its own codec instantiation.
#define ZORV_FIELDS_GetErrorReportFilesRequestParameters(F) ZORV_FIELDS_ErrorReportListRequestParameters(F)
// Same list as the file request; a log-only parameter would need this macro to get its own entries
// instead of the shared list.
#define ZORV_FIELDS_GetLogsRequestParameters(F) ZORV_FIELDS_ErrorReportListRequestParameters(F)

// The batch requests share one shape: the errors to change as ApplicationErrorIds, the ProductId,
// the new value and a Comment. None has a default, so each member is nullopt until a caller sets
// it.
#define ZORV_FIELDS_BatchAssignApplicationErrorDeveloperRequestParameters(F) \
  F(ApplicationErrorIds, "applicationErrorIds", std::vector<Guid>)           \
  F(Comment, "comment", std::string)                                         \
  F(NewDeveloperId, "newDeveloperId", Guid)                                  \
  F(ProductId, "productId", Guid)

// NewComponent is a plain int32, the same kind as ApplicationError::Component, not an enumeration,
// so no enumeration text check applies to it.
#define ZORV_FIELDS_BatchSetApplicationErrorComponentRequestParameters(F) \
  F(ApplicationErrorIds, "applicationErrorIds", std::vector<Guid>)        \
  F(Comment, "comment", std::string)                                      \
  F(NewComponent, "newComponent", int32_t)                                \
  F(ProductId, "productId", Guid)

// FixedInVersion is a separate integer beside NewStatus. Nothing here ties one to the other, so a
// status change can be sent with or without it.
#define ZORV_FIELDS_BatchSetApplicationErrorStatusRequestParameters(F) \
  F(ApplicationErrorIds, "applicationErrorIds", std::vector<Guid>)     \
  F(Comment, "comment", std::string)                                   \
  F(FixedInVersion, "fixedInVersion", int32_t)                         \
  F(NewStatus, "newStatus", ApplicationErrorStatus)                    \
  F(ProductId, "productId", Guid)

// The task change has no comment.
#define ZORV_FIELDS_BatchSetApplicationErrorTaskRequestParameters(F) \
  F(ApplicationErrorIds, "applicationErrorIds", std::vector<Guid>)   \
  F(ProductId, "productId", Guid)                                    \
  F(TaskId, "taskId", Guid)

// NewType uses ApplicationErrorType, the enumeration behind ApplicationError::Type and the
// filter's Type and TypeNot lists.
#define ZORV_FIELDS_BatchSetApplicationErrorTypeRequestParameters(F) \
  F(ApplicationErrorIds, "applicationErrorIds", std::vector<Guid>)   \
  F(Comment, "comment", std::string)                                 \
  F(NewType, "newType", ApplicationErrorType)                        \
  F(ProductId, "productId", Guid)

// Readable from answers. FailedCount, SucceededCount and the Errors texts are read independently
// of each other, so nothing here ties the length of Errors to FailedCount.
#define ZORV_FIELDS_BatchApplicationErrorMutationResult(F) \
  F(Errors, "errors", std::vector<std::string>)            \
  F(FailedCount, "failedCount", int32_t)                   \
  F(SucceededCount, "succeededCount", int32_t)

// Sources may be named by id, by error number, or both, while the target is named only by id. Both
// source lists are sent as given.
#define ZORV_FIELDS_MergeApplicationErrorsRequestParameters(F)                 \
  F(ProductId, "productId", Guid)                                              \
  F(SourceApplicationErrorIds, "sourceApplicationErrorIds", std::vector<Guid>) \
  F(SourceErrorNumbers, "sourceErrorNumbers", std::vector<int32_t>)            \
  F(TargetApplicationErrorId, "targetApplicationErrorId", Guid)

// Readable result of a merge: the target by id and by number, the error numbers that were merged,
// and Errors for any texts the answer carries.
#define ZORV_FIELDS_MergeApplicationErrorsResult(F)                   \
  F(Errors, "errors", std::vector<std::string>)                       \
  F(MergedErrorNumbers, "mergedErrorNumbers", std::vector<int32_t>)   \
  F(TargetApplicationErrorId, "targetApplicationErrorId", Guid)       \
  F(TargetErrorNumber, "targetErrorNumber", int32_t)

// No visibility flag: the portal decides.
#define ZORV_FIELDS_CreateApplicationErrorHistoryCommentRequestParameters(F) \
  F(ProductId, "productId", Guid)                                            \
  F(Text, "text", std::string)

// The master list. Each entry M(Name, flag, FIELDS) becomes one struct when expanded with
// ZORV_DEFINE_MODEL and one ReadModel/WriteModel instantiation in error_models.cc, so a model
// added here gets both. The flag becomes kHasFactory. Structs are emitted in list order. A model
// used as a field type, such as the filter entry or the two filters, must come before every model
// that holds it, because std::optional needs a complete type.
#define ZORV_ERROR_MODELS(M)                                                                                       \
  M(ApplicationError, true, ZORV_FIELDS_ApplicationError)                                                          \
  M(ApplyQueryResultOfListOfApplicationError, true, ZORV_FIELDS_ApplyQueryResultOfListOfApplicationError)          \
  M(ApplicationErrorReport, true, ZORV_FIELDS_ApplicationErrorReport)                                              \
  M(ApplyQueryResultOfListOfApplicationErrorReport, true,                                                          \
    ZORV_FIELDS_ApplyQueryResultOfListOfApplicationErrorReport)                                                    \
  M(ApplicationErrorAdditionalInfoFilterEntry, true, ZORV_FIELDS_ApplicationErrorAdditionalInfoFilterEntry)        \
  M(ApplicationErrorsFilter, true, ZORV_FIELDS_ApplicationErrorsFilter)                                            \
  M(GetApplicationErrorsRequestParameters, false, ZORV_FIELDS_GetApplicationErrorsRequestParameters)               \
  M(ErrorReportsFilter, true, ZORV_FIELDS_ErrorReportsFilter)                                                      \
  M(GetErrorReportsRequestParameters, false, ZORV_FIELDS_GetErrorReportsRequestParameters)                         \
  M(GetErrorReportFilesRequestParameters, false, ZORV_FIELDS_GetErrorReportFilesRequestParameters)                 \
  M(GetLogsRequestParameters, false, ZORV_FIELDS_GetLogsRequestParameters)                                         \
  M(BatchAssignApplicationErrorDeveloperRequestParameters, false,                                                  \
    ZORV_FIELDS_BatchAssignApplicationErrorDeveloperRequestParameters)                                             \
  M(BatchSetApplicationErrorComponentRequestParameters, false,                                                     \
    ZORV_FIELDS_BatchSetApplicationErrorComponentRequestParameters)                                                \
  M(BatchSetApplicationErrorStatusRequestParameters, false,                                                        \
    ZORV_FIELDS_BatchSetApplicationErrorStatusRequestParameters)                                                   \
  M(BatchSetApplicationErrorTaskRequestParameters, false, ZORV_FIELDS_BatchSetApplicationErrorTaskRequestParameters) \
  M(BatchSetApplicationErrorTypeRequestParameters, false, ZORV_FIELDS_BatchSetApplicationErrorTypeRequestParameters) \
  M(BatchApplicationErrorMutationResult, true, ZORV_FIELDS_BatchApplicationErrorMutationResult)                    \
  M(MergeApplicationErrorsRequestParameters, false, ZORV_FIELDS_MergeApplicationErrorsRequestParameters)           \
  M(MergeApplicationErrorsResult, true, ZORV_FIELDS_MergeApplicationErrorsResult)                                  \
  M(CreateApplicationErrorHistoryCommentRequestParameters, false,                                                  \
    ZORV_FIELDS_CreateApplicationErrorHistoryCommentRequestParameters)

// Defines every listed struct. The defaulted == compares all members including AdditionalData, so
// two models equal in every known field still differ if their unknown properties do.
ZORV_ERROR_MODELS(ZORV_DEFINE_MODEL)

}  // namespace zorv::models
