// The result of `tasks view` (and of the commands that show the task they
// changed): the JSON document and the detail page with its property groups and
// sections.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/detail_page.h"
#include "core/tasks/task_detail.h"
#include "util/json.h"

namespace zorv::TaskDetailOutput {

using Fields = std::vector<Column<TaskDetail>>;

// {"id", "number", "name", one member per chosen field, "commentsTotal" and
// "historyTotal" when those fields are chosen, "warnings"}; texts never cut.
Json ToJson(const TaskDetail& task, const Fields& fields, const std::vector<std::string>& warnings);

// The page `width` columns wide; `hide_empty` leaves out sections with nothing to show.
void Write(std::ostream& writer, const Palette& palette, int width, const TaskDetail& task, const Fields& fields,
           int max_lines, bool hide_empty);

// Whether the section of this key has nothing to show; false for other keys.
bool IsEmpty(const TaskDetail& task, std::string_view key);

DetailPage::BlockPtr DescriptionBody(const TaskDetail& task, int max_lines);
DetailPage::BlockPtr LinksBody(const std::vector<TaskLinkInfo>& links);
DetailPage::BlockPtr AttachmentsBody(const std::vector<TaskAttachmentInfo>& attachments);
DetailPage::BlockPtr ChangelogsBody(const std::vector<TaskChangelogInfo>& changelogs, int max_lines);
DetailPage::BlockPtr BillingBody(const std::vector<TaskBillingEntry>& entries);
DetailPage::BlockPtr TimeBody(const std::vector<TimeEntry>& records, const DateTimeOffset& now);

// "depends on (incoming)", "merged into", ...
std::string RelationText(const TaskLinkInfo& link);
// "1023 B", "1.5 KB", "3 MB"; "" without a size.
std::string SizeText(const std::optional<int>& bytes);

}  // namespace zorv::TaskDetailOutput
