// Billing-hour and time-tracking models.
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

// Status is a plain int32_t with StatusName beside it, and it is separate from BillingHourStatus.
// BillingHourStatus is the enum (None, Deleted, or the sentinel 2), and it is qualified with
// models:: because its field shares its name. Type needs no qualifier, since its field is named
// Type, not BillingHourType. Hours and Days are doubles, while Nights is a whole number.
#define ZORV_FIELDS_BillingHour(F)                                   \
  F(Activities, "activities", std::string)                           \
  F(ActivityDate, "activityDate", DateTimeOffset)                    \
  F(ApplicationErrorNumber, "applicationErrorNumber", int32_t)       \
  F(BillingDocumentID, "billingDocumentID", Guid)                    \
  F(BillingDocumentNumber, "billingDocumentNumber", int32_t)         \
  F(BillingHourID, "billingHourID", Guid)                            \
  F(BillingHourNumber, "billingHourNumber", int32_t)                 \
  F(BillingHourStatus, "billingHourStatus", models::BillingHourStatus) \
  F(BillingRemark, "billingRemark", std::string)                     \
  F(ConsultingDays, "consultingDays", double)                        \
  F(Created, "created", DateTimeOffset)                              \
  F(CreatorID, "creatorID", Guid)                                    \
  F(CreatorName, "creatorName", std::string)                         \
  F(CustomerID, "customerID", Guid)                                  \
  F(CustomerName, "customerName", std::string)                       \
  F(Days, "days", double)                                            \
  F(DocumentNumber, "documentNumber", std::string)                   \
  F(DocumentUrl, "documentUrl", std::string)                         \
  F(EndedAt, "endedAt", DateTimeOffset)                              \
  F(ErrorID, "errorID", Guid)                                        \
  F(ZorvEditUrl, "zorvEditUrl", std::string)                         \
  F(ExecuterID, "executerID", Guid)                                  \
  F(ExecuterName, "executerName", std::string)                       \
  F(ExportFieldnames, "exportFieldnames", std::vector<std::string>)  \
  F(Hours, "hours", double)                                          \
  F(LinkedElementNumber, "linkedElementNumber", std::string)         \
  F(LinkedElementUrl, "linkedElementUrl", std::string)               \
  F(Modified, "modified", DateTimeOffset)                            \
  F(ModifierID, "modifierID", Guid)                                  \
  F(Nights, "nights", int32_t)                                       \
  F(ProductID, "productID", Guid)                                    \
  F(ScriptRequestID, "scriptRequestID", Guid)                        \
  F(StartedAt, "startedAt", DateTimeOffset)                          \
  F(Status, "status", int32_t)                                       \
  F(StatusName, "statusName", std::string)                           \
  F(SummaryFieldnames, "summaryFieldnames", std::vector<std::string>) \
  F(Tags, "tags", std::string)                                       \
  F(TaskID, "taskID", Guid)                                          \
  F(TaskNumber, "taskNumber", int32_t)                               \
  F(Title, "title", std::string)                                     \
  F(TitleWithNumber, "titleWithNumber", std::string)                 \
  F(Travel, "travel", bool)                                          \
  F(Type, "type", BillingHourType)                                   \
  F(Version, "version", int32_t)

// This is a query answer listing BillingHours. Its fields come from ZORV_FIELDS_ApplyQueryResult
// with BillingHour as the second argument, so BillingHour is listed before it.
#define ZORV_FIELDS_ApplyQueryResultOfListOfBillingHour(F) ZORV_FIELDS_ApplyQueryResult(F, BillingHour)

// There are eight include flags, each with false as its fourth argument. ProductId and TaskId are
// Guids under "productId" and "taskId".
#define ZORV_FIELDS_GetBillingHoursRequestParameters(F)              \
  F(IncludeApplicationError, "includeApplicationError", bool, false) \
  F(IncludeBillingDocument, "includeBillingDocument", bool, false)   \
  F(IncludeCreator, "includeCreator", bool, false)                   \
  F(IncludeCustomer, "includeCustomer", bool, false)                 \
  F(IncludeExecuter, "includeExecuter", bool, false)                 \
  F(IncludeInternalWork, "includeInternalWork", bool, false)         \
  F(IncludeModifier, "includeModifier", bool, false)                 \
  F(IncludeTask, "includeTask", bool, false)                         \
  F(ProductId, "productId", Guid)                                    \
  F(QuerySettings, "querySettings", models::QuerySettings)           \
  F(TaskId, "taskId", Guid)

// Sends one whole BillingHour under the key "billingHour". The type is written models::BillingHour
// because the field is named BillingHour too.
#define ZORV_FIELDS_SaveBillingHourCommand(F) F(BillingHour, "billingHour", models::BillingHour)

// Both ids are Guids keyed "productId" and "taskId", unlike the "productID" and "taskID" keys of
// BillingHour itself.
#define ZORV_FIELDS_StartTimeTrackingRequestParameters(F) \
  F(ProductId, "productId", Guid)                         \
  F(TaskId, "taskId", Guid)

// Nests the parameters, so the body has the shape {"parameters": {"productId": …, "taskId": …}}.
#define ZORV_FIELDS_StartTimeTrackingCommand(F) F(Parameters, "parameters", StartTimeTrackingRequestParameters)

// Holds two records of the full BillingHour shape above, one keyed "started" and one "stopped", so
// any key listed for BillingHour may appear in each.
#define ZORV_FIELDS_StartTimeTrackingResult(F) \
  F(Started, "started", BillingHour)           \
  F(Stopped, "stopped", BillingHour)

// The stop names its product directly, without a "parameters" wrapper.
#define ZORV_FIELDS_StopTimeTrackingCommand(F) F(ProductId, "productId", Guid)

// Type is a BillingHourType, so it goes out as "BillingRelevant", "NotRelevantForBilling" or
// "InternalWork". BillingHourIds is a list of Guids.
#define ZORV_FIELDS_ConvertInternalWorkRequestParameters(F) \
  F(Activities, "activities", std::string)                  \
  F(BillingHourIds, "billingHourIds", std::vector<Guid>)    \
  F(ProductId, "productId", Guid)                           \
  F(Type, "type", BillingHourType)

// Wraps the parameters under "parameters", as StartTimeTrackingCommand does, so this model is
// listed after ConvertInternalWorkRequestParameters.
#define ZORV_FIELDS_ConvertInternalWorkCommand(F) F(Parameters, "parameters", ConvertInternalWorkRequestParameters)

// The answer holds one 32-bit count under "convertedCount".
#define ZORV_FIELDS_ConvertInternalWorkResult(F) F(ConvertedCount, "convertedCount", int32_t)

// The rows work as in ZORV_AUTH_MODELS: they are expanded here with ZORV_DEFINE_MODEL and in
// billing_models.cc with ZORV_INSTANTIATE_MODEL_CODEC. BillingHour comes first because three
// models after it use it. Each parameters model precedes the command that nests it.
#define ZORV_BILLING_MODELS(M)                                                                           \
  M(BillingHour, true, ZORV_FIELDS_BillingHour)                                                          \
  M(ApplyQueryResultOfListOfBillingHour, true, ZORV_FIELDS_ApplyQueryResultOfListOfBillingHour)          \
  M(GetBillingHoursRequestParameters, false, ZORV_FIELDS_GetBillingHoursRequestParameters)               \
  M(SaveBillingHourCommand, false, ZORV_FIELDS_SaveBillingHourCommand)                                   \
  M(StartTimeTrackingRequestParameters, true, ZORV_FIELDS_StartTimeTrackingRequestParameters)            \
  M(StartTimeTrackingCommand, false, ZORV_FIELDS_StartTimeTrackingCommand)                               \
  M(StartTimeTrackingResult, true, ZORV_FIELDS_StartTimeTrackingResult)                                  \
  M(StopTimeTrackingCommand, false, ZORV_FIELDS_StopTimeTrackingCommand)                                 \
  M(ConvertInternalWorkRequestParameters, true, ZORV_FIELDS_ConvertInternalWorkRequestParameters)        \
  M(ConvertInternalWorkCommand, false, ZORV_FIELDS_ConvertInternalWorkCommand)                           \
  M(ConvertInternalWorkResult, true, ZORV_FIELDS_ConvertInternalWorkResult)

// Defines one model per row, in row order.
ZORV_BILLING_MODELS(ZORV_DEFINE_MODEL)

}  // namespace zorv::models
