// The text page and the JSON document of one error report.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/detail_page.h"
#include "core/errors/report_detail.h"
#include "core/query/column.h"
#include "util/json.h"
#include "util/palette.h"

namespace zorv::ErrorReportDetailOutput {

// Error, Origin, Dates, Details; the section fields belong to none.
const std::vector<DetailPage::PropertyGroup>& Groups();

// {"id", "number", "name", one member per chosen field, "filesTotal" / "logsTotal" with
// their fields, "warnings"}.
Json ToJson(const ErrorReportDetail& report, const std::vector<Column<ErrorReportDetail>>& fields,
            const std::vector<std::string>& warnings);

// The page at `width` columns; `hide_empty` leaves out sections without content.
void Write(std::ostream& writer, const Palette& palette, int width, const ErrorReportDetail& report,
           const std::vector<Column<ErrorReportDetail>>& fields, int max_lines, bool hide_empty);

// Whether the section of `key` has nothing to show; other keys never are.
bool IsEmpty(const ErrorReportDetail& report, std::string_view key);

DetailPage::BlockPtr InfosBody(const std::vector<ErrorReportInfoEntry>& infos);
DetailPage::BlockPtr FilesBody(const std::vector<ErrorReportFileInfo>& files);
DetailPage::BlockPtr LogsBody(const std::vector<ErrorReportLogLine>& logs);

// "512 B", "1.5 KB", "1 MB"; "" without a size.
std::string SizeText(std::optional<long long> size);

}  // namespace zorv::ErrorReportDetailOutput
