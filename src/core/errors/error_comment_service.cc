/*
 * Adds one comment to the history of one application error. AddAsync rejects blank text first,
 * then loads the error through ErrorDetailService with only the exception field. That load
 * confirms the error exists in the product, turns a number reference into an id and gives the
 * title for the result. A dry run returns that result unsent; otherwise the comment is posted and
 * the portal's answer supplies the time and author.
 */
#include "core/errors/error_comment_service.h"

#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_errors.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/errors/error_detail_columns.h"
#include "core/errors/error_detail_service.h"
#include "core/query/json_read.h"
#include "core/tasks/task_change_support.h"
#include "util/text.h"

namespace zorv {

ErrorCommentService::ErrorCommentService(std::string host, std::shared_ptr<ZorvApiSession> session,
                                         WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

ErrorCommentResult ErrorCommentService::AddAsync(const ResolvedProduct& product, const ErrorReference& reference,
                                                 const std::optional<std::string>& comment, bool dry_run,
                                                 const CancellationToken& cancel) {
  // A missing comment and one of only whitespace are both refused here, before any request is
  // made.
  if (!comment || text::IsBlank(*comment)) throw QueryException("The comment needs text.");
  // The exception alone: no further load, just the error itself.
  static const std::vector<Column<ErrorDetail>> fields = ErrorDetailColumns::All().Select("exception");
  ErrorDetailService loader(TaskChange::Host(host_), session_, warn_);
  // The to-change load throws when the portal answers with a different error, so nothing is posted
  // for the wrong one.
  const ErrorDetail error = loader.LoadToChangeAsync(product, reference, fields, cancel);
  ErrorCommentResult result{error.Id.value_or(Guid()), error.Number, error.Title(), std::string(text::Trim(*comment)),
                            std::nullopt, "", dry_run};
  // A dry run stops after the check: Time stays empty and Author stays "".
  if (dry_run) return result;
  models::CreateApplicationErrorHistoryCommentRequestParameters body;
  body.ProductId = product.Id;
  body.Text = result.Text;
  Json answer;
  try {
    answer = session_->SendJsonAsync(
        [&](const ZorvApiClient& client) {
          return client.Api().Errors().ApplicationErrors().Item(result.Id).History().Comments()
              .ToPostRequestInformation(body);
        },
        "Could not add the comment.", cancel);
  } catch (const ZorvApiException& e) {
    // A failed post is rethrown as the exception ZorvApiErrors::ForChange builds from it.
    throw ZorvApiErrors::ForChange(e);
  }
  // An answer that is not an object still counts as success, with no time or author.
  if (answer.is_object()) {
    result.Time = JsonRead::Date(answer, "timestemp");
    result.Author = JsonRead::Text(answer, "authorName").value_or("");
  }
  return result;
}

}  // namespace zorv
