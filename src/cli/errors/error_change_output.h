// The results of `errors comment`, `errors edit` and `errors merge`: their JSON
// documents and their text (tables and one summary line).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/output/rich_tables.h"
#include "core/errors/error_comment_service.h"
#include "core/errors/error_edit_service.h"
#include "core/errors/error_merge_service.h"
#include "util/json.h"
#include "util/palette.h"

namespace zorv {

namespace ErrorCommentOutput {
Json ToJson(const ErrorCommentResult& result, const std::vector<std::string>& warnings);
// "Added a comment of 2 lines to E90 <title>." or the dry-run line.
void Write(std::ostream& out, const Palette& palette, const ErrorCommentResult& result);
}  // namespace ErrorCommentOutput

namespace ErrorEditOutput {
// A JSON string, or null for "".
Json Text(const std::string& text);
Json ToJson(const ErrorEditResult& result, const std::vector<std::string>& warnings);
void Write(const RichTables::Console& console, const ErrorEditResult& result);
}  // namespace ErrorEditOutput

namespace ErrorMergeOutput {
// "E90"; "E" without a number.
std::string Label(const ErrorMergePart& part);
Json Part(const ErrorMergePart& part);
Json ToJson(const ErrorMergeResult& result, const std::vector<std::string>& warnings);
void Write(const RichTables::Console& console, const ErrorMergeResult& result);
}  // namespace ErrorMergeOutput

}  // namespace zorv
