/*
 * Loads one error report from the portal into an ErrorReportDetail. When the reference has no id,
 * LoadAsync first turns its number into an id with a one-row filtered query, and then fetches the
 * report, asking for the customer and the infos only when the chosen fields need them. Files and
 * logs, when needed, load in a TaskGroup; each task writes only its own members of the detail, and
 * their failures become warnings unless the inner failure is the too-large case. The report's own
 * members are filled only after both tasks have finished. The download service also calls
 * ListFilesAsync on its own.
 */
#include "core/errors/report_detail_service.h"

#include <algorithm>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors/error_enums.h"
#include "core/errors/report_columns.h"
#include "core/query/json_read.h"
#include "core/tasks/html_text.h"
#include "util/task_group.h"

namespace zorv {
namespace {

// The most file rows asked for in one request; the total reported beside them can be larger.
constexpr int kMostFiles = 100;

// A missing or non-text property reads as "".
std::string TextOr(const Json& object, std::string_view name) { return JsonRead::Text(object, name).value_or(""); }

// Message names the report and the product name, or its id when it has no name; the status is 404
// and the cause is kept as the inner exception.
ZorvApiException NotFound(const ResolvedProduct& product, const ErrorReportReference& reference,
                          std::exception_ptr inner) {
  return ZorvApiException("Error report " + reference.ToString() + " was not found in product " +
                              product.Name.value_or(product.Id.ToString()) + ".",
                          404, false, std::move(inner));
}

// "recordsTotal" of "queryInfo", else the rows; never less than the rows.
int TotalOf(const Json& answer, size_t rows) {
  std::optional<int> total;
  if (const Json* info = JsonRead::Child(answer, "queryInfo")) total = JsonRead::Int(*info, "recordsTotal");
  // A recordsTotal of 250 with 100 rows gives 250; no total with 3 rows gives 3; a total of 2 with
  // 3 rows also gives 3.
  return std::max(total.value_or(0), static_cast<int>(rows));
}

ErrorReportFileInfo ReadFile(const Json& row) {
  ErrorReportFileInfo file;
  file.Id = JsonRead::Id(row, "additionalErrorFilesID");
  // Name and extension are simply joined, so "report" and ".txt" give "report.txt".
  file.Name = TextOr(row, "filename") + TextOr(row, "fileExtension");
  file.Type = ErrorEnums::Spaced(TextOr(row, "fileType"));
  file.SizeInBytes = JsonRead::Int(row, "fileSizeInBytes");
  return file;
}

// Each name is spaced; entries whose name is empty are dropped, while empty values are kept.
std::vector<ErrorReportInfoEntry> ReadInfos(const Json& report) {
  std::vector<ErrorReportInfoEntry> infos;
  for (const Json* element : JsonRead::Elements(report, "dynamicInfos")) {
    ErrorReportInfoEntry entry{ErrorEnums::Spaced(TextOr(*element, "name")), TextOr(*element, "value")};
    if (!entry.Name.empty()) infos.push_back(std::move(entry));
  }
  return infos;
}

}  // namespace

// `host` is used as given; the report URL below adds its own "/", so callers pass the host without
// a trailing one.
ErrorReportDetailService::ErrorReportDetailService(std::optional<std::string> host,
                                                   std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

ErrorReportDetail ErrorReportDetailService::LoadAsync(const ResolvedProduct& product,
                                                      const ErrorReportReference& reference,
                                                      const std::vector<Column<ErrorReportDetail>>& fields,
                                                      int log_limit, const CancellationToken& cancel) {
  // The union of the selected fields' needs; it alone decides which optional parts are requested
  // below.
  const std::set<std::string> needs = ColumnSet<ErrorReportDetail>::NeedsOf(fields);

  Guid id;
  if (reference.Id) {
    id = *reference.Id;
  } else {
    // Without an id the reference is expected to carry a number, which is read here without a
    // check.
    models::GetErrorReportsRequestParameters body;
    body.ProductId = product.Id;
    models::ErrorReportsFilter filter;
    filter.ShowOrvaneErrors = true;  // reports of the internal customer are found as well
    body.Filter = std::move(filter);
    // A single condition, TicketID equal to the number sent as an Int32 decimal string, with Take
    // 1, so at most one row is wanted.
    models::QueryWhere where;
    where.Field = "TicketID";
    where.Operator = models::PredicateOperator::Equals;
    where.Condition = models::PredicateCondition::And;
    where.IsComplex = false;
    models::SerializableObject value;
    value.IsEnum = false;
    value.TypeCode = models::TypeCodeObject::Int32;
    value.TypeName = "System.Int32";
    value.StringValue = std::to_string(*reference.Number);
    where.Value = std::move(value);
    models::QuerySettings settings;
    settings.Take = 1;
    settings.Where = std::vector<models::QueryWhere>{std::move(where)};
    body.QuerySettings = std::move(settings);
    const Json answer = session_->SendJsonAsync(
        [&](const ZorvApiClient& client) { return client.Api().Errors().Reports().ToPostRequestInformation(body); },
        "Could not find the error report.", cancel);
    std::optional<Guid> found;
    // A portal that ignored the condition must not make us show or download another report.
    for (const Json* row : JsonRead::Items(answer)) {
      std::optional<Guid> row_id = JsonRead::Id(*row, "applicationErrorReportID");
      // A row counts only with an id and the same ticket number; an absent ticketID never matches
      // a set number.
      if (row_id && JsonRead::Int(*row, "ticketID") == reference.Number) {
        found = row_id;
        break;
      }
    }
    // With no matching row the result is the same not-found error as a 404 below, with an inner
    // exception that says why.
    if (!found)
      throw NotFound(product, reference,
                     std::make_exception_ptr(ZorvApiException("No report with that number.")));
    id = *found;
  }

  Json report;
  try {
    report = session_->SendJsonAsync(
        [&](const ZorvApiClient& client) {
          return client.Api().Errors().Reports().Item(id).ToGetRequestInformation([&](auto& config) {
            config.QueryParameters.ProductId = product.Id;
            config.QueryParameters.IncludeCustomer = needs.contains("customer");
            config.QueryParameters.IncludeDynamicInfos = needs.contains("infos");
          });
        },
        "Could not load the error report.", cancel);
  } catch (const ZorvApiException& failure) {
    // A 404 for the item becomes the not-found error and keeps the original as its inner
    // exception; every other failure passes out unchanged.
    if (failure.StatusCode() == 404) throw NotFound(product, reference, std::current_exception());
    throw;
  }

  ErrorReportDetail detail;
  {
    // Files and logs load side by side; each task writes only its own members of `detail`, and the
    // block ends only after Wait.
    TaskGroup loads;
    if (needs.contains("files"))
      loads.Run([&] {
        try {
          // Both list and total are assigned only when the call returns, so after a failure Files
          // stays empty and FilesTotal stays 0.
          std::tie(detail.Files, detail.FilesTotal) = ListFilesAsync(product, id, cancel);
        } catch (const ZorvApiException& failure) {
          // The too-large case still fails the whole load; any other API failure only leaves the
          // files out, with a warning.
          if (failure.InnerIsTooLarge()) throw;
          warn_(std::string("Could not load the files (") + failure.what() + "); they are left out.");
        }
      });
    if (needs.contains("logs"))
      loads.Run([&] {
        models::GetLogsRequestParameters body;
        body.ApplicationErrorReportId = id;
        body.ProductId = product.Id;
        models::QuerySettings settings;
        // `log_limit` caps the rows; sorting newest first makes that cap keep the newest lines.
        settings.Take = log_limit;
        std::vector<models::QuerySort> sorts;
        // Descending by time, then by line, so lines with the same time keep a stable newest-first
        // order.
        for (const char* property : {"LogDateTime", "LogLine"}) {
          models::QuerySort sort;
          sort.PropertyName = property;
          sort.Direction = models::QuerySortDirection::Descending;
          sorts.push_back(std::move(sort));
        }
        settings.Sorts = std::move(sorts);
        body.QuerySettings = std::move(settings);
        try {
          const Json answer = session_->SendJsonAsync(
              [&](const ZorvApiClient& client) {
                return client.Api().Errors().Reports().Item(id).Logs().ToPostRequestInformation(body);
              },
              "Could not load the log.", cancel);
          const std::vector<const Json*> rows = JsonRead::Items(answer);
          // Newest first from the portal: kept oldest first.
          for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            detail.Logs.push_back({JsonRead::Date(**it, "logDateTime"), TextOr(**it, "logType"),
                                   JsonRead::Int(**it, "logLine"), EntryText::Clean(TextOr(**it, "logMessage"))});
          // Lines loaded [L3, L2, L1] are stored as L1, L2, L3, and the total is never below the
          // lines kept.
          detail.LogsTotal = TotalOf(answer, rows.size());
        } catch (const ZorvApiException& failure) {
          if (failure.InnerIsTooLarge()) throw;
          warn_(std::string("Could not load the log (") + failure.what() + "); it is left out.");
        }
      });
    // Members of `detail` read from the report are set only after this point, once both tasks are
    // done.
    loads.Wait();
  }

  // When the answer has no id, the id the report was loaded by is used.
  detail.Id = JsonRead::Id(report, "applicationErrorReportID").value_or(id);
  detail.Number = JsonRead::Int(report, "ticketID");
  detail.ErrorId = JsonRead::Id(report, "applicationErrorID");
  detail.ErrorNumber = JsonRead::Int(report, "applicationErrorNumber");
  detail.Status = ErrorReportColumns::StatusText(JsonRead::Text(report, "errorStatus"));
  detail.Assignee = TextOr(report, "errorAssignee");
  detail.User = TextOr(report, "pandeoUser");
  // The customer object is present only when it was requested; "name" is preferred over
  // "fullName", and the label joins "Cu", the number and the name, as in "Cu17 - Acme".
  if (const Json* customer = JsonRead::Child(report, "customer")) {
    std::optional<std::string> name = JsonRead::Text(*customer, "name");
    if (!name) name = JsonRead::Text(*customer, "fullName");
    detail.Customer = ObjectLabel::Create("Cu", JsonRead::Int(*customer, "number"), name.value_or(""));
  }
  detail.ReportTime = JsonRead::Date(report, "reportTime");
  detail.Modified = JsonRead::Date(report, "modified");
  detail.Version = TextOr(report, "pandeoVersion");
  detail.Language = TextOr(report, "pandeoLanguage");
  detail.Server = TextOr(report, "pandeoDatabaseServer");
  detail.Database = TextOr(report, "pandeoDatabaseName");
  detail.DebugVersion = JsonRead::Bool(report, "isDebugVersion");
  // Form: host, "/errors/reports/", report id, "?productId=", product id; it stays empty without a
  // host.
  if (host_) detail.Url = *host_ + "/errors/reports/" + id.ToString() + "?productId=" + product.Id.ToString();
  // Message, stack trace and log messages all pass through EntryText::Clean before they are
  // stored.
  detail.Message = EntryText::Clean(TextOr(report, "exceptionMessage"));
  detail.StackTrace = EntryText::Clean(TextOr(report, "stackTrace"));
  detail.Infos = ReadInfos(report);
  return detail;
}

// One request capped at kMostFiles with no warning here; callers compare the total with the list
// size to learn whether it was cut.
std::pair<std::vector<ErrorReportFileInfo>, int> ErrorReportDetailService::ListFilesAsync(
    const ResolvedProduct& product, const Guid& report, const CancellationToken& cancel) {
  models::GetErrorReportFilesRequestParameters body;
  body.ApplicationErrorReportId = report;
  body.ProductId = product.Id;
  models::QuerySettings settings;
  settings.Take = kMostFiles;
  body.QuerySettings = std::move(settings);
  const Json answer = session_->SendJsonAsync(
      [&](const ZorvApiClient& client) {
        return client.Api().Errors().Reports().Item(report).Files().ToPostRequestInformation(body);
      },
      "Could not load the files.", cancel);
  std::vector<ErrorReportFileInfo> files;
  const std::vector<const Json*> rows = JsonRead::Items(answer);
  for (const Json* row : rows) files.push_back(ReadFile(*row));
  return {std::move(files), TotalOf(answer, rows.size())};
}

}  // namespace zorv
