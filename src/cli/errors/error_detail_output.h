// The text page and the JSON document of one application error.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/detail_page.h"
#include "core/errors/error_detail.h"
#include "core/query/column.h"
#include "util/json.h"
#include "util/palette.h"

namespace zorv::ErrorDetailOutput {

// Status, People, Dates, Details; the section fields belong to none.
const std::vector<DetailPage::PropertyGroup>& Groups();

// {"id", "number", "name", one member per chosen field, "commentsTotal" / "historyTotal"
// with their fields, "warnings"}.
Json ToJson(const ErrorDetail& error, const std::vector<Column<ErrorDetail>>& fields,
            const std::vector<std::string>& warnings);

// The page at `width` columns; `hide_empty` leaves out sections without content.
void Write(std::ostream& writer, const Palette& palette, int width, const ErrorDetail& error,
           const std::vector<Column<ErrorDetail>>& fields, int max_lines, bool hide_empty);

// Whether the section of `key` has nothing to show; other keys never are.
bool IsEmpty(const ErrorDetail& error, std::string_view key);

// The text cut to `max_lines`, or `empty_text` in dim grey for "".
DetailPage::BlockPtr TextBody(std::string_view text, int max_lines, std::string_view empty_text);

// One line per report: number, time, customer, user, version, message.
DetailPage::BlockPtr ReportsBody(const std::vector<ErrorReportInfo>& reports);

}  // namespace zorv::ErrorDetailOutput
