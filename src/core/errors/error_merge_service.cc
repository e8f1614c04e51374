/*
 * Checks the named errors, loads the target and then every source, and builds an ErrorMergeResult
 * from them before anything is changed. A dry run stops there, so it costs only reads. Otherwise
 * one merge request carries the source numbers and the target id. The target is then read again by
 * id to get its new number of reports. The merge cannot be taken back, so a failed read-back only
 * warns and clears that count.
 */
#include "core/errors/error_merge_service.h"

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_errors.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/errors/error_batch_load.h"
#include "core/errors/error_detail_columns.h"
#include "core/errors/error_detail_service.h"
#include "core/tasks/task_change_support.h"

namespace zorv {
namespace {

// The error number with an "E" in front, so 90 gives "E90"; a part with no number gives just "E".
std::string Label(const ErrorMergePart& part) {
  return "E" + (part.Number ? std::to_string(*part.Number) : std::string());
}

}  // namespace

ErrorMergeService::ErrorMergeService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

const std::vector<Column<ErrorDetail>>& ErrorMergeService::Fields() {
  // Built once, on the first call, from the detail columns "report-count" and "exception". Every
  // load here uses this same set.
  static const std::vector<Column<ErrorDetail>> fields = ErrorDetailColumns::All().Select("report-count,exception");
  return fields;
}

// Each rule is checked over all sources before the next rule, so an empty list wins over a source
// by id, and that wins over self-merge. A target named by id is not compared here; the id check
// after loading catches that case.
void ErrorMergeService::Check(const std::vector<ErrorReference>& sources, const ErrorReference& target) {
  if (sources.empty()) throw QueryException("Name at least one error to merge by its number (90 or E90).");
  for (const auto& source : sources)
    if (!source.Number)
      throw QueryException("The errors to merge are named by error number (90 or E90), not by id.");
  for (const auto& source : sources)
    if (target.Number && source.Number == target.Number)
      throw QueryException("An error cannot be merged into itself.");
}

// An error loaded without an id gets a default-constructed Guid.
ErrorMergePart ErrorMergeService::Part(const ErrorDetail& error) {
  return {error.Id.value_or(Guid()), error.Number, error.Title(), error.ReportCount};
}

ErrorMergeResult ErrorMergeService::MergeAsync(const ResolvedProduct& product,
                                               const std::vector<ErrorReference>& sources,
                                               const ErrorReference& target, bool dry_run,
                                               const CancellationToken& cancel) {
  Check(sources, target);
  ErrorDetailService loader(TaskChange::Host(host_), session_, warn_);
  // The target is loaded before the sources, so a target that cannot be found stops the command
  // before the batch load starts.
  const ErrorDetail before = loader.LoadToChangeAsync(product, target, Fields(), cancel);
  const std::vector<ErrorDetail> loaded = ErrorBatchLoad::LoadAll(loader, product, sources, Fields(), cancel);
  // TargetBefore keeps the count as loaded. Target itself may be replaced after the merge, so the
  // two counts can be compared.
  ErrorMergeResult result{Part(before), before.ReportCount, {}, dry_run};
  for (const auto& source : loaded) {
    // This catches a target named by id that matches a source named by number, which Check cannot
    // see without loading.
    if (source.Id && source.Id == before.Id) throw QueryException("An error cannot be merged into itself.");
    result.Sources.push_back(Part(source));
  }
  // A dry run returns after every load and check, and never sends the merge request.
  if (dry_run) return result;

  models::MergeApplicationErrorsRequestParameters body;
  body.ProductId = product.Id;
  body.TargetApplicationErrorId = result.Target.Id;
  // Sources are named by number (Check), and the loader keeps the number named.
  std::vector<int32_t> numbers;
  for (const auto& source : result.Sources) numbers.push_back(*source.Number);
  body.SourceErrorNumbers = numbers;
  std::optional<models::MergeApplicationErrorsResult> answer;
  try {
    answer = session_->SendAsync<models::MergeApplicationErrorsResult>(
        [&](const ZorvApiClient& client) {
          return client.Api().Errors().ApplicationErrors().Merge().ToPostRequestInformation(body);
        },
        "Could not merge the errors.", cancel);
  } catch (const ZorvApiException& e) {
    // A failure of the request itself is turned into the change-specific exception.
    throw ZorvApiErrors::ForChange(e);
  }
  // A reply that carries error texts is a failed merge: the texts are joined with single spaces,
  // and the message says nothing changed.
  if (answer && answer->Errors && !answer->Errors->empty()) {
    std::string texts;
    for (const auto& text : *answer->Errors) texts += (texts.empty() ? "" : " ") + text;
    throw ZorvApiException("Could not merge the errors: " + texts + " Nothing was changed.");
  }

  try {
    const ErrorDetail again = loader.LoadAsync(product, ErrorReference::ForId(result.Target.Id), Fields(), 1, cancel);
    // Another error counts only when the ids differ, or when both numbers are known and differ. A
    // missing number alone does not count.
    if (again.Id != result.Target.Id || (result.Target.Number && again.Number && again.Number != result.Target.Number)) {
      // Another error's report count would tell nothing about the target.
      warn_("The errors were merged, but the ZORV sent another error when " + Label(result.Target) +
            " was read again; its number of reports is not known.");
      result.Target.Reports.reset();
    } else {
      // Replaces the whole target part, so Reports becomes the count after the merge while
      // TargetBefore keeps the old one.
      result.Target = Part(again);
    }
  } catch (const ZorvApiException& e) {
    // The merge cannot be undone: a script must not take a failed read-back for a failed merge.
    warn_("The errors were merged, but " + Label(result.Target) + " could not be read again (" +
          std::string(e.what()) + "); its number of reports is not known.");
    result.Target.Reports.reset();
  }
  return result;
}

}  // namespace zorv
