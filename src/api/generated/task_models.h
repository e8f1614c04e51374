// Task models: the task record, the task query, modify-task and save-task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/generated/auth_models.h"
#include "api/generated/enums.h"
#include "api/generated/model_codec.h"
#include "api/generated/query_models.h"
#include "util/datetime.h"
#include "util/guid.h"

namespace zorv::models {

// Each ZORV_FIELDS_ list is a macro that takes another macro F and calls it once per field with
// the member name, the JSON key as a string and the member type, so one list can be expanded by
// whatever per-field macro is passed in. TaskAttribute holds both the nested Creator user and a
// separate CreatorID. TaskObject keeps a vector of these in TaskAttributes.
#define ZORV_FIELDS_TaskAttribute(F)  \
  F(AttributeID, "attributeID", int32_t) \
  F(Created, "created", DateTimeOffset)  \
  F(Creator, "creator", User)            \
  F(CreatorID, "creatorID", Guid)        \
  F(Description, "description", std::string) \
  F(Internal, "internal", bool)          \
  F(Modified, "modified", DateTimeOffset) \
  F(ModifierID, "modifierID", Guid)      \
  F(TaskID, "taskID", Guid)

// The portal's order, "zorvDetailUrl" and "taskboardIDsString" included.
#define ZORV_FIELDS_TaskObject(F)                                 \
  F(Archived, "archived", bool)                                   \
  F(AssignedDeveloperID, "assignedDeveloperID", Guid)             \
  F(AssignedSupporterID, "assignedSupporterID", Guid)             \
  F(AttributeIDs, "attributeIDs", std::vector<int32_t>)           \
  F(AttributeIDsString, "attributeIDsString", std::string)        \
  F(BillingDocumentID, "billingDocumentID", Guid)                 \
  F(CanSetInternal, "canSetInternal", bool)                       \
  F(ClosedWithVersion, "closedWithVersion", int32_t)              \
  F(Component, "component", int32_t)                              \
  F(Created, "created", DateTimeOffset)                           \
  F(CreatorID, "creatorID", Guid)                                 \
  F(CustomerIds, "customerIds", std::vector<Guid>)                \
  F(CustomerIdsString, "customerIdsString", std::string)          \
  F(CustomerString, "customerString", std::string)                \
  F(Deadline, "deadline", DateTimeOffset)                         \
  F(Department, "department", int32_t)                            \
  F(DependsOn, "dependsOn", std::string)                          \
  F(DescriptionFileID, "descriptionFileID", Guid)                 \
  F(DescriptionPlainText, "descriptionPlainText", std::string)    \
  F(DocumentationFileID, "documentationFileID", Guid)             \
  F(ZorvDetailUrl, "zorvDetailUrl", std::string)                  \
  F(Grouping, "grouping", std::string)                            \
  F(IconHtmlString, "iconHtmlString", std::string)                \
  F(InitialOplEntryID, "initialOplEntryID", Guid)                 \
  F(Internal, "internal", bool)                                   \
  F(LinkedWithTaskID, "linkedWithTaskID", Guid)                   \
  F(Modified, "modified", DateTimeOffset)                         \
  F(ModifierID, "modifierID", Guid)                               \
  F(MustBeImplementedIn, "mustBeImplementedIn", int32_t)          \
  F(NotificationString, "notificationString", std::string)        \
  F(NumberWithName, "numberWithName", std::string)                \
  F(OperatingSystem, "operatingSystem", int32_t)                  \
  F(OrderNumber, "orderNumber", std::string)                      \
  F(OrderPosition, "orderPosition", std::string)                  \
  F(Priority, "priority", UserPriority)                           \
  F(ProductID, "productID", Guid)                                 \
  F(PullRequestID, "pullRequestID", int32_t)                      \
  F(RecordStatus, "recordStatus", models::RecordStatus)           \
  F(Reference, "reference", std::string)                          \
  F(ReproductionComponent, "reproductionComponent", std::string)  \
  F(ReproductionDatabase, "reproductionDatabase", std::string)    \
  F(ReproductionElement, "reproductionElement", std::string)      \
  F(ReproductionSqlServer, "reproductionSqlServer", int32_t)      \
  F(Requester, "requester", std::string)                          \
  F(ResponsiblePersonID, "responsiblePersonID", Guid)             \
  F(Severity, "severity", int32_t)                                \
  F(Status, "status", int32_t)                                    \
  F(StatusText, "statusText", std::string)                        \
  F(TaskAttributes, "taskAttributes", std::vector<TaskAttribute>) \
  F(TaskBoardColumnID, "taskBoardColumnID", Guid)                 \
  F(TaskBoardID, "taskBoardID", Guid)                             \
  F(TaskBoardIDs, "taskBoardIDs", std::vector<Guid>)              \
  F(TaskboardIDsString, "taskboardIDsString", std::string)        \
  F(TaskBoardOrder, "taskBoardOrder", int32_t)                    \
  F(TaskID, "taskID", Guid)                                       \
  F(TaskName, "taskName", std::string)                            \
  F(TaskNumber, "taskNumber", int32_t)                            \
  F(TfsNumber, "tfsNumber", int32_t)                              \
  F(TicketID, "ticketID", std::string)                            \
  F(TimeEstimate, "timeEstimate", int32_t)                        \
  F(TimeEstimateComment, "timeEstimateComment", std::string)      \
  F(Type, "type", int32_t)                                        \
  F(UserGroupIDs, "userGroupIDs", std::vector<Guid>)              \
  F(UserGroupsIdsString, "userGroupsIdsString", std::string)      \
  F(UserGroupsString, "userGroupsString", std::string)            \
  F(Version, "version", int32_t)                                  \
  F(WorkedTime, "workedTime", int32_t)

// The task query result adds no fields of its own: it expands the shared
// ZORV_FIELDS_ApplyQueryResult list from query_models.h with TaskObject as the element type.
// Several TaskObject values appear twice, as a vector and as a string (AttributeIDs and
// AttributeIDsString, CustomerIds and CustomerIdsString, TaskBoardIDs and TaskboardIDsString,
// UserGroupIDs and UserGroupsIdsString). Their keys do not follow one spelling pattern, so each
// key string must be copied exactly and not derived from the member name.
#define ZORV_FIELDS_ApplyQueryResultOfListOfTask(F) ZORV_FIELDS_ApplyQueryResult(F, TaskObject)

// "type" is the listing scope; the task type is "taskType".
#define ZORV_FIELDS_TasksFilter(F)                                              \
  F(ActiveModifyRequestType, "activeModifyRequestType", TaskModifyRequestType) \
  F(Attributes, "attributes", std::vector<int32_t>)                            \
  F(AttributesNot, "attributesNot", std::vector<int32_t>)                      \
  F(Component, "component", std::vector<int32_t>)                              \
  F(ComponentNot, "componentNot", std::vector<int32_t>)                        \
  F(Creator, "creator", std::vector<Guid>)                                     \
  F(Customer, "customer", std::vector<Guid>)                                   \
  F(Department, "department", std::vector<int32_t>)                            \
  F(Developer, "developer", std::vector<Guid>)                                 \
  F(FromToSetFinal, "fromToSetFinal", DateTimeOffset)                          \
  F(FromVersion, "fromVersion", int32_t)                                       \
  F(Grouping, "grouping", std::vector<std::string>)                            \
  F(MustBeImplementedInVersion, "mustBeImplementedInVersion", int32_t)         \
  F(NoDeveloperAssigned, "noDeveloperAssigned", bool, false)                   \
  F(Prio, "prio", std::vector<int32_t>)                                        \
  F(Reference, "reference", std::vector<std::string>)                          \
  F(Regex, "regex", std::string)                                               \
  F(ResponsiblePerson, "responsiblePerson", std::vector<Guid>)                 \
  F(SearchInEverything, "searchInEverything", std::vector<std::string>)        \
  F(ShowLinkedTasks, "showLinkedTasks", bool, false)                           \
  F(Status, "status", std::vector<int32_t>)                                    \
  F(StatusNot, "statusNot", std::vector<int32_t>)                              \
  F(Support, "support", std::vector<Guid>)                                     \
  F(TaskBoard, "taskBoard", Guid)                                              \
  F(TaskNumberStartsWith, "taskNumberStartsWith", int32_t)                     \
  F(TaskType, "taskType", std::vector<int32_t>)                                \
  F(ToToSetFinal, "toToSetFinal", DateTimeOffset)                              \
  F(ToVersion, "toVersion", int32_t)                                           \
  F(Type, "type", TasksListingType, TasksListingType::All)                     \
  F(UserToSetFinal, "userToSetFinal", std::vector<Guid>)                       \
  F(Version, "version", std::vector<int32_t>)                                  \
  F(WithoutTB, "withoutTB", bool, false)

// Request parameters for the task listing combine the TasksFilter above with a product id, query
// settings and a free-text search. Four TasksFilter entries (NoDeveloperAssigned, ShowLinkedTasks,
// Type, WithoutTB) pass F a fourth argument where the rest pass three, so any F used on that list
// must accept both forms. The type is written models::QuerySettings, as RecordStatus is in
// TaskObject, because the member has the same name as the type.
#define ZORV_FIELDS_GetTasksRequestParameters(F)           \
  F(Filter, "filter", TasksFilter)                         \
  F(ProductId, "productId", Guid)                          \
  F(QuerySettings, "querySettings", models::QuerySettings) \
  F(Search, "search", std::string)

// "value" is written as held, JSON null included (a null clears the property).
#define ZORV_FIELDS_TaskPropertyChange(F) \
  F(Property, "property", std::string)    \
  F(Value, "value", Json)

// Status change sent inside ModifyTaskRequestParameters as StatusChange: the new status number, an
// optional comment with a flag for appending it to the description, the closing version, worked
// time and two time-tracking switches. None of these fields is given a fourth argument in the
// list.
#define ZORV_FIELDS_TaskStatusChangeRequest(F)           \
  F(AppendToDescription, "appendToDescription", bool)    \
  F(ClosedWithVersion, "closedWithVersion", int32_t)     \
  F(Comment, "comment", std::string)                     \
  F(NewStatus, "newStatus", int32_t)                     \
  F(StartTimeTracking, "startTimeTracking", bool)        \
  F(StopTimeTracking, "stopTimeTracking", bool)          \
  F(WorkedTime, "workedTime", int32_t)

// One modify request names a list of task ids and carries a list of TaskPropertyChange entries
// plus an optional status change and priority-change description. The customer ids and product id
// travel beside them. The reply is ModifyTaskResult, which reports a single count, not a per-task
// outcome.
#define ZORV_FIELDS_ModifyTaskRequestParameters(F)                         \
  F(CustomerIds, "customerIds", std::vector<Guid>)                         \
  F(PriorityChangeDescription, "priorityChangeDescription", std::string)   \
  F(ProductId, "productId", Guid)                                          \
  F(PropertyChanges, "propertyChanges", std::vector<TaskPropertyChange>)   \
  F(StatusChange, "statusChange", TaskStatusChangeRequest)                 \
  F(TaskIds, "taskIds", std::vector<Guid>)

// The command wraps the parameters one level down, under the key "parameters", rather than placing
// their fields at the top of the body.
#define ZORV_FIELDS_ModifyTaskCommand(F) F(Parameters, "parameters", ModifyTaskRequestParameters)

// The reply to a modify command has a single int32 count of modified tasks and no other fields.
#define ZORV_FIELDS_ModifyTaskResult(F) F(ModifiedCount, "modifiedCount", int32_t)

// Saving sends an entire TaskObject under "task", every listed field included, unlike
// ModifyTaskCommand, which sends only named property changes.
#define ZORV_FIELDS_SaveTaskCommand(F) F(Task, "task", TaskObject)

// The attachments request pairs one task id with query settings. QuerySettings is qualified with
// models:: for the same name clash as in GetTasksRequestParameters.
#define ZORV_FIELDS_GetTaskAttachmentsRequestParameters(F) \
  F(QuerySettings, "querySettings", models::QuerySettings) \
  F(TaskId, "taskId", Guid)

// The description update carries the new text as HTML in htmlContent, together with a product id.
// TaskObject itself exposes the description only as DescriptionPlainText and DescriptionFileID.
#define ZORV_FIELDS_UpdateTaskDescriptionRequestParameters(F) \
  F(HtmlContent, "htmlContent", std::string)                  \
  F(ProductId, "productId", Guid)

// The master list names each model once with a flag and its field list. The flag is false only for
// GetTasksRequestParameters, ModifyTaskCommand, SaveTaskCommand,
// GetTaskAttachmentsRequestParameters and UpdateTaskDescriptionRequestParameters. Models are
// ordered so that each appears after every model its fields use as a type: TaskAttribute before
// TaskObject, TasksFilter before GetTasksRequestParameters, TaskPropertyChange and
// TaskStatusChangeRequest before ModifyTaskRequestParameters, and that before ModifyTaskCommand. A
// new model needs its own field list and an M line placed after the types it uses.
#define ZORV_TASK_MODELS(M)                                                                                \
  M(TaskAttribute, true, ZORV_FIELDS_TaskAttribute)                                                        \
  M(TaskObject, true, ZORV_FIELDS_TaskObject)                                                              \
  M(ApplyQueryResultOfListOfTask, true, ZORV_FIELDS_ApplyQueryResultOfListOfTask)                          \
  M(TasksFilter, true, ZORV_FIELDS_TasksFilter)                                                            \
  M(GetTasksRequestParameters, false, ZORV_FIELDS_GetTasksRequestParameters)                               \
  M(TaskPropertyChange, true, ZORV_FIELDS_TaskPropertyChange)                                              \
  M(TaskStatusChangeRequest, true, ZORV_FIELDS_TaskStatusChangeRequest)                                    \
  M(ModifyTaskRequestParameters, true, ZORV_FIELDS_ModifyTaskRequestParameters)                            \
  M(ModifyTaskCommand, false, ZORV_FIELDS_ModifyTaskCommand)                                               \
  M(ModifyTaskResult, true, ZORV_FIELDS_ModifyTaskResult)                                                  \
  M(SaveTaskCommand, false, ZORV_FIELDS_SaveTaskCommand)                                                   \
  M(GetTaskAttachmentsRequestParameters, false, ZORV_FIELDS_GetTaskAttachmentsRequestParameters)           \
  M(UpdateTaskDescriptionRequestParameters, false, ZORV_FIELDS_UpdateTaskDescriptionRequestParameters)

// The whole list is expanded here with ZORV_DEFINE_MODEL from model_codec.h, inside zorv::models,
// so every model above is declared in that namespace. Unqualified type names in the field lists,
// such as User or UserPriority, resolve from here.
ZORV_TASK_MODELS(ZORV_DEFINE_MODEL)

}  // namespace zorv::models
