// The runs of the `tasks time` subcommands: references and time values are
// checked first, then the session, the product and the time service, one
// service operation, and the output.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/list/list_options.h"
#include "cli/output/rich_tables.h"
#include "cli/tasks/task_session.h"
#include "core/tasks/time_tracking_service.h"
#include "util/cancellation.h"
#include "util/json.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace TasksTimeFlow {

using Text = std::optional<std::string>;

// What every subcommand opens: the session with its product, the warning list and
// the service that reports into it.
struct Opened {
  TaskSession Session;
  std::unique_ptr<WarningList> Warnings;
  std::unique_ptr<TaskTimeService> Service;
};

int ActiveAsync(const CliContext& context, const ParseResult& result, bool json, const Text& product,
                const CancellationToken& cancel);
int StopAsync(const CliContext& context, const ParseResult& result, bool json, const Text& product,
              const CancellationToken& cancel);
int StartAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
               const Text& product, const CancellationToken& cancel);
int ListAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
              const ListOptions& options, const Text& product, const CancellationToken& cancel);
int AddAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
             const TimeAddRequest& request, bool dry_run, const Text& product, const CancellationToken& cancel);
int EditAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& record,
              const TimeEditRequest& request, bool dry_run, const Text& product, const CancellationToken& cancel);
int DeleteAsync(const CliContext& context, const ParseResult& result, bool json, const std::vector<std::string>& records,
                bool dry_run, const Text& product, const CancellationToken& cancel);
int ConvertAsync(const CliContext& context, const ParseResult& result, bool json,
                 const std::vector<std::string>& records, bool billing, const Text& activities, bool dry_run,
                 const Text& product, const CancellationToken& cancel);

Opened OpenAsync(const CliContext& context, const Text& product, const CancellationToken& cancel);

// The document with --json; else the warnings on standard error, then `write` on
// standard output. Returns 0.
int Emit(const CliContext& context, const ParseResult& result, bool json, const Json& document,
         const std::vector<std::string>& warnings, const std::function<void(const RichTables::Console&)>& write);

}  // namespace TasksTimeFlow
}  // namespace zorv
