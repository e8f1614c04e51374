/*
 * Runs the three error-changing commands in one shape. First it parses and checks the error
 * references, then it opens a TaskSession. It builds the matching service with a WarningSink over
 * a local WarningList, calls it, and hands the result to Present. Present writes either one JSON
 * document that carries the warnings, or the warnings on the error stream followed by the text
 * output. Usage errors are thrown as QueryException before any session is opened; each run that
 * gets through Present returns ExitCodes::Success.
 */
#include "cli/errors/errors_change_flows.h"

#include <ostream>

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/errors/error_change_output.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/errors/error_comment_service.h"
#include "core/errors/error_merge_service.h"
#include "core/errors/error_reference.h"
#include "core/tasks/warning_sink.h"
#include "util/text.h"

namespace zorv {
namespace {

// Keeps the arguments in their given order, so the services and their results see the errors as
// the user listed them.
std::vector<ErrorReference> References(const std::vector<std::string>& texts) {
  std::vector<ErrorReference> references;
  for (const auto& text : texts) references.push_back(ErrorReference::Parse(text));
  return references;
}

// Warnings and text, or one JSON document that carries the warnings.
template <class Result, class ToJson, class WriteText>
int Present(const CliContext& context, const ParseResult& result, bool json, const Result& value,
            const WarningList& warnings, ToJson to_json, WriteText write) {
  // In JSON mode the warnings go inside the document rather than to the error stream, so standard
  // output holds a single document.
  if (json) {
    result.Out() << json::Document(to_json(value, warnings.Items));
  } else {
    // Warnings are written to the error stream before the text result is written to standard
    // output.
    TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings.Items);
    write(RichTables::CreateConsole(result.Out(), context.OutputPalette(), context.TableWidth()), value);
  }
  return ExitCodes::Success;
}

}  // namespace

int ErrorsCommentFlow::RunAsync(const CliContext& context, const ParseResult& result, bool json,
                                const std::string& error, const std::optional<std::string>& comment, bool dry_run,
                                const std::optional<std::string>& product, const CancellationToken& cancel) {
  // The reference is parsed before the comment is checked, so a malformed error argument is
  // reported ahead of a missing comment.
  const ErrorReference reference = ErrorReference::Parse(error);
  // A comment of only whitespace counts as missing. It is rejected here, before TaskSession::Open,
  // so no session is opened for it.
  if (!comment || text::IsBlank(*comment))
    throw QueryException(
        "The comment needs text: give it as the second argument, as '-' for standard input or with --text-file.");
  TaskSession opened = TaskSession::Open(context, product, cancel);
  WarningList warnings;
  ErrorCommentService service(opened.Host(), opened.Session, WarningSink::For(warnings));
  const ErrorCommentResult added = service.AddAsync(opened.Product, reference, comment, dry_run, cancel);
  return Present(context, result, json, added, warnings, ErrorCommentOutput::ToJson,
                 [](const RichTables::Console& console, const ErrorCommentResult& value) {
                   // ErrorCommentOutput::Write takes a stream and palette, not a Console, so this
                   // lambda unpacks the console Present built.
                   ErrorCommentOutput::Write(*console.Out, console.Colors, value);
                 });
}

int ErrorsEditFlow::RunAsync(const CliContext& context, const ParseResult& result, bool json,
                             const std::vector<std::string>& errors, const ErrorEditRequest& request, bool dry_run,
                             const std::optional<std::string>& product, const CancellationToken& cancel) {
  const std::vector<ErrorReference> references = References(errors);
  // Checked before the session is opened, so invalid combinations fail without any portal call.
  ErrorEditService::Check(references, request);
  TaskSession opened = TaskSession::Open(context, product, cancel);
  WarningList warnings;
  ErrorEditService service(opened.Host(), opened.Session, WarningSink::For(warnings));
  const ErrorEditResult edit = service.EditAsync(opened.Product, references, request, dry_run, cancel);
  return Present(context, result, json, edit, warnings, ErrorEditOutput::ToJson, ErrorEditOutput::Write);
}

int ErrorsMergeFlow::RunAsync(const CliContext& context, const ParseResult& result, bool json,
                              const std::vector<std::string>& errors, const std::optional<std::string>& into,
                              bool dry_run, const std::optional<std::string>& product,
                              const CancellationToken& cancel) {
  // --into is required but parsed as an optional text, so its absence or a blank value is reported
  // here with the expected forms.
  if (!into || text::IsBlank(*into))
    throw QueryException("--into names the error that survives the merge (90 or E90).");
  // The target is parsed before the sources, so a bad --into is reported ahead of a bad source
  // number.
  const ErrorReference target = ErrorReference::Parse(*into);
  const std::vector<ErrorReference> sources = References(errors);
  ErrorMergeService::Check(sources, target);
  TaskSession opened = TaskSession::Open(context, product, cancel);
  WarningList warnings;
  ErrorMergeService service(opened.Host(), opened.Session, WarningSink::For(warnings));
  const ErrorMergeResult merge = service.MergeAsync(opened.Product, sources, target, dry_run, cancel);
  return Present(context, result, json, merge, warnings, ErrorMergeOutput::ToJson, ErrorMergeOutput::Write);
}

}  // namespace zorv
