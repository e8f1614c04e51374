// `errors reports download`: saves files of one report and shows where they went, as a
// table and a summary line or as one JSON document.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/errors/report_download_service.h"
#include "util/cancellation.h"
#include "util/json.h"
#include "util/palette.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace ErrorsReportsDownloadFlow {

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& report,
             const ErrorReportDownloadRequest& request, bool dry_run, const std::optional<std::string>& product,
             const CancellationToken& cancel);

// {"dryRun", "report": {"id", "number"}, "files": [...], "warnings"}.
Json ToJson(const ErrorReportDownloadResult& result, const std::vector<std::string>& warnings);

// The table of files and the line "Saved 2 files of R1234 (1 replaced)." or its dry-run form.
void Write(std::ostream& writer, const Palette& palette, int width, const ErrorReportDownloadResult& result);

}  // namespace ErrorsReportsDownloadFlow
}  // namespace zorv
