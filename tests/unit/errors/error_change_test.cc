// The pure parts of `errors edit`, `errors merge` and `errors comment`: planning
// from a loaded error, the refusal message and what it keeps of its cause, and
// the summary lines of the text output.
#include <gtest/gtest.h>

#include <sstream>

#include "api/errors.h"
#include "cli/errors/error_change_output.h"
#include "core/errors/error_edit_service.h"

namespace zorv {
namespace {

// Id shared by every error, item, source and result built here.
const Guid kId = *Guid::Parse("e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c");

// Returns the text after the last newline, ignoring one trailing newline: "a\nb\n" gives "b". With
// no newline, rfind returns npos and npos + 1 wraps to 0, so the whole text comes back.
std::string LastLine(const std::string& text) {
  const std::string trimmed = text.substr(0, text.size() - (text.ends_with('\n') ? 1 : 0));
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

// Plan emits one change per planned key in the order status, fixed-in, developer, task. Each
// change holds the loaded value and the planned value, and the developers are joined with ", ".
TEST(ErrorEditPlan, ChangesInSendingOrderWithTheValuesOfTheLoadedError) {
  ErrorDetail error;
  error.Id = kId;
  error.Number = 90;
  error.Exception = "Boom\nat Main()";
  error.Status = "New";
  error.FixedIn = "1.2";
  error.Type = "Exception";
  error.Developers = {"Ann Example", "Bob Example"};
  error.TaskId = kId;  // a task the user may not see: no number, no name
  ErrorEditPlan plan;
  plan.Task = "T7 - Track crashes";
  // An empty developer still yields a change with "" as its new value, while Type, which is not
  // planned, gets no change although the error has one.
  plan.Developer = "";
  plan.Status = "New";
  plan.FixedIn = "1.3";
  const ErrorEditItem item = ErrorEditService::Plan(error, plan);
  EXPECT_EQ(item.Id, kId);
  // The item name is the first line of Exception.
  EXPECT_EQ(item.Name, "Boom");
  const std::vector<ErrorEditChange> expected = {{"status", "Status", "New", "New"},
                                                 {"fixed-in", "Fixed in", "1.2", "1.3"},
                                                 {"developer", "Developer", "Ann Example, Bob Example", ""},
                                                 {"task", "Task", "(a task you cannot see)", "T7 - Track crashes"}};
  EXPECT_EQ(item.Changes, expected);
  // Changed() compares the two values: New to New is unchanged, and 1.2 to 1.3 is changed.
  EXPECT_FALSE(item.Changes[0].Changed());
  EXPECT_TRUE(item.Changes[1].Changed());

  // With neither id nor number and name, the task value is empty; with number 7 and a name it
  // becomes "T7 - <name>".
  error.TaskId.reset();
  EXPECT_EQ(ErrorEditService::Value(error, "task"), "");
  error.TaskNumber = 7;
  error.TaskName = "Track crashes";
  EXPECT_EQ(ErrorEditService::Value(error, "task"), "T7 - Track crashes");
}

// The message is "Could not change the <key>: <reason>" followed by the already changed keys, or
// by "Nothing was changed." when there are none; an empty reason leaves two spaces.
TEST(ErrorEditRefusal, NamesTheChangedKeysAndKeepsTheCausesClassification) {
  EXPECT_STREQ(ErrorEditService::Refused("developer", "Denied.", {"status", "type"}, nullptr).what(),
               "Could not change the developer: Denied. Already changed: status, type.");
  EXPECT_STREQ(ErrorEditService::Refused("type", "", {}, nullptr).what(),
               "Could not change the type:  Nothing was changed.");

  // Given a cause, the refusal takes over its status code and its need to log in.
  const ZorvApiException expired("Your session expired.", 401, true);
  const ZorvApiException refused = ErrorEditService::Refused("status", expired.what(), {}, &expired);
  EXPECT_EQ(refused.StatusCode(), 401);
  EXPECT_TRUE(refused.RequiresLogin());

  // A cause with no status but an inner HTTP error passes on both, so the refusal has no status
  // and still reports that no answer came.
  const ZorvApiException unreachable("Cannot reach the ZORV API.", std::nullopt, false,
                                     std::make_exception_ptr(HttpRequestError("connection refused")));
  const ZorvApiException cut = ErrorEditService::Refused("type", unreachable.what(), {"status"}, &unreachable);
  EXPECT_FALSE(cut.StatusCode());
  EXPECT_TRUE(cut.InnerIsNoAnswer()) << "an unreachable portal keeps exit code 5";
}

// Builds a result of `errors` items numbered from 90. Each item has `changed` type changes plus
// one developer entry that is empty on both sides, so every result prints a Developer row.
ErrorEditResult EditResult(int errors, int changed, int not_stored, bool dry_run) {
  ErrorEditResult result;
  result.DryRun = dry_run;
  result.NotStored = not_stored;
  for (int e = 0; e < errors; ++e) {
    ErrorEditItem item{kId, 90 + e, "Boom", {}};
    for (int c = 0; c < changed; ++c) item.Changes.push_back({"type", "Type", "Exception", "Database error"});
    item.Changes.push_back({"developer", "Developer", "", ""});
    result.Errors.push_back(item);
  }
  return result;
}

// The closing line depends on dry run, the not-stored count and totals. A dry run says "this
// change" only for exactly one change and "these changes" otherwise, and changes are summed across
// errors: 3 errors with 1 change each gives "Changed 3 properties of 3 errors".
TEST(ErrorEditOutput, SummaryLines) {
  struct Case {
    ErrorEditResult result;
    std::string line;
  } cases[] = {
      {EditResult(1, 1, 0, true),
       "Dry run: nothing was changed. Run the command again without --dry-run to apply this change."},
      {EditResult(1, 0, 0, true),
       "Dry run: nothing was changed. Run the command again without --dry-run to apply these changes."},
      {EditResult(1, 0, 1, false),
       "Not stored: the ZORV accepted 1 change but the error still has the old value (see the warnings)."},
      {EditResult(2, 1, 2, false),
       "Not stored: the ZORV accepted 2 changes but the errors still have the old values (see the warnings); 2 other "
       "properties were changed."},
      {EditResult(1, 1, 0, false), "Changed 1 property of E90."},
      {EditResult(3, 1, 0, false), "Changed 3 properties of 3 errors."},
      {EditResult(1, 0, 0, false), "Nothing to change: E90 already has these values."},
      {EditResult(2, 0, 0, false), "Nothing to change: 2 errors already have these values."},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    ErrorEditOutput::Write(RichTables::CreateConsole(out, Palette::Disabled(), 100), c.result);
    EXPECT_EQ(LastLine(out.str()), c.line) << out.str();
    // An empty value on both sides is a dash in both columns.
    std::string row = out.str().substr(out.str().find("│ Developer"));
    row = row.substr(0, row.find('\n'));
    std::erase(row, ' ');
    EXPECT_EQ(row, "│Developer│-│-│") << out.str();
  }
  // Without a number the error is named "E" alone, and a comment is reported by its line count,
  // here 2 lines.
  ErrorEditResult unnumbered = EditResult(1, 1, 0, false);
  unnumbered.Errors[0].Number.reset();
  unnumbered.Comment = "a\nb";
  std::ostringstream out;
  ErrorEditOutput::Write(RichTables::CreateConsole(out, Palette::Disabled(), 100), unnumbered);
  EXPECT_NE(out.str().find("\nComment     2 lines, added to the history of the first change\nChanged 1 property of E.\n"),
            std::string::npos)
      << out.str();
}

TEST(ErrorMergeOutput, ReportCountsInTheSummary) {
  // Merges sources numbered from 91 into E90, which had 1 report before and `now` after, and
  // returns the closing line.
  auto merge = [](std::vector<std::optional<int>> reports, bool dry_run, std::optional<int> now) {
    ErrorMergeResult result{{kId, 90, "Boom", now}, 1, {}, dry_run};
    int number = 91;
    for (auto count : reports) result.Sources.push_back({kId, number++, "", count});
    std::ostringstream out;
    ErrorMergeOutput::Write(RichTables::CreateConsole(out, Palette::Disabled(), 100), result);
    return LastLine(out.str());
  };
  EXPECT_EQ(merge({1}, true, 1),
            "Dry run: nothing was changed. Without --dry-run E91 would be merged into E90 (1 report moves) and then "
            "deleted. This cannot be undone.");
  // Source report counts are summed, 1 + 2 = 3, and sources are listed comma-separated.
  EXPECT_NE(merge({1, 2}, true, 1).find("E91, E92 would be merged into E90 (3 reports move)"), std::string::npos);
  // A source with an unknown count adds 0.
  EXPECT_NE(merge({std::nullopt}, true, 1).find("(0 reports move)"), std::string::npos);
  EXPECT_EQ(merge({1}, false, 1), "Merged E91 into E90 Boom. E90 now has 1 report (before: 1).");
  // An unknown count after the merge is written as "?".
  EXPECT_EQ(merge({1}, false, std::nullopt), "Merged E91 into E90 Boom. E90 now has ? reports (before: 1).");

  // A missing number, an empty name and unknown reports all become null in JSON.
  const Json part = ErrorMergeOutput::Part({kId, std::nullopt, "", std::nullopt});
  EXPECT_EQ(part.dump(), R"({"id":"e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c","number":null,"name":null,"reports":null})");
}

TEST(ErrorCommentOutput, LineAndDocument) {
  // Dry-run comment on E90 with an empty name, text "one", no time and an empty author. In text
  // the empty name leaves a space before the full stop; in JSON the empty strings and the missing
  // time are null, and the warnings are appended.
  ErrorCommentResult result{kId, 90, "", "one", std::nullopt, "", true};
  std::ostringstream dry;
  ErrorCommentOutput::Write(dry, Palette::Disabled(), result);
  EXPECT_EQ(dry.str(), "Dry run: nothing was changed. A comment of 1 line would be added to E90 .\n");
  EXPECT_EQ(ErrorCommentOutput::ToJson(result, {"w"}).dump(),
            R"({"dryRun":true,"id":"e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c","number":90,"name":null,"comment":"one",)"
            R"("time":null,"author":null,"warnings":["w"]})");
}

}  // namespace
}  // namespace zorv
