/*
 * Runs `errors reports download`. It parses the report reference and checks the request before any
 * session opens. The download service then fetches the files, or for a dry run only plans them,
 * relative to the current directory. The result is either a JSON document with the warnings
 * inside, or a table of files and targets followed by a one-line summary, with the warnings on
 * standard error.
 */
#include "cli/errors/reports/reports_download_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/errors/reports/report_detail_output.h"
#include "cli/output/rich_tables.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/errors/report_reference.h"
#include "core/tasks/warning_sink.h"

namespace zorv::ErrorsReportsDownloadFlow {

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& report,
             const ErrorReportDownloadRequest& request, bool dry_run, const std::optional<std::string>& product,
             const CancellationToken& cancel) {
  const ErrorReportReference reference = ErrorReportReference::Parse(report);
  // Check runs before the session is opened, so a rejected request fails without connecting.
  ErrorReportDownloadService::Check(request);
  TaskSession session = TaskSession::Open(context, product, cancel);
  WarningList warnings;
  ErrorReportDownloadService service(session.Host(), session.Session, WarningSink::For(warnings));
  const ErrorReportDownloadResult downloaded =
      service.DownloadAsync(session.Product, reference, request, context.CurrentDirectory, dry_run, cancel);
  if (json) {
    result.Out() << json::Document(ToJson(downloaded, warnings.Items));
    return 0;
  }
  TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings.Items);
  Write(result.Out(), context.OutputPalette(), context.TableWidth(), downloaded);
  return 0;
}

Json ToJson(const ErrorReportDownloadResult& result, const std::vector<std::string>& warnings) {
  Json document = Json::object();
  document["dryRun"] = result.DryRun;
  Json report = Json::object();
  report["id"] = result.ReportId.ToString();
  report["number"] = result.Number ? Json(*result.Number) : Json();
  document["report"] = std::move(report);
  Json files = Json::array();
  for (const auto& file : result.Files) {
    Json entry = Json::object();
    entry["id"] = file.Id ? Json(file.Id->ToString()) : Json();
    // An empty name or type, and a missing id or size, become null instead of empty text or a
    // default value.
    entry["name"] = file.Name.empty() ? Json() : Json(file.Name);
    entry["type"] = file.Type.empty() ? Json() : Json(file.Type);
    entry["sizeInBytes"] = file.SizeInBytes ? Json(*file.SizeInBytes) : Json();
    entry["path"] = file.Path;
    entry["replaced"] = file.Replaced;
    files.push_back(std::move(entry));
  }
  document["files"] = std::move(files);
  document["warnings"] = warnings;
  return document;
}

void Write(std::ostream& writer, const Palette& palette, int width, const ErrorReportDownloadResult& result) {
  std::vector<std::vector<std::string>> rows;
  int replaced = 0;
  for (const auto& file : result.Files) {
    rows.push_back({file.Name, file.Type, ErrorReportDetailOutput::SizeText(file.SizeInBytes), file.Path});
    // Counts the files that replaced an existing file, for the summary line.
    replaced += file.Replaced ? 1 : 0;
  }
  // Only the size column is right-aligned. The last heading reads differently for a dry run.
  RichTables::Write(RichTables::CreateConsole(writer, palette, width),
                    {"File", "Type", "Size", result.DryRun ? "Would be saved to" : "Saved to"}, rows,
                    {CellStyle::Bold(), CellStyle::Grey(), CellStyle::Grey(), CellStyle::Plain()},
                    {false, false, true, false});
  const size_t count = result.Files.size();
  // Singular only for exactly one file, so zero files gives "0 files".
  const std::string files = count == 1 ? "1 file" : std::to_string(count) + " files";
  const std::string report = "R" + (result.Number ? std::to_string(*result.Number) : std::string());
  const std::string replaced_text = replaced > 0 ? " (" + std::to_string(replaced) + " replaced)" : "";
  // 33 and 32 are the SGR codes for yellow and green. Example: two files with one replaced print
  // "Saved 2 files of R12 (1 replaced)."
  if (result.DryRun)
    writer << palette.Wrap("33", "Dry run:") << " nothing was downloaded. Without --dry-run " << files << " of "
           << report << " would be saved" << replaced_text << ".\n";
  else
    writer << palette.Wrap("32", "Saved") << " " << files << " of " << report << replaced_text << ".\n";
}

}  // namespace zorv::ErrorsReportsDownloadFlow
