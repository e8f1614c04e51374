// "errors reports download": which files of a report, where each goes, and the download
// itself, streamed into "<target>.part" and then moved over the target.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/report_detail.h"
#include "core/errors/report_reference.h"
#include "core/products/product_service.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/guid.h"

namespace zorv {

class ZorvApiSession;

struct ErrorReportDownloadRequest {
  std::vector<std::string> Files;  // names or ids, trimmed, none empty
  bool All = false;
  std::optional<std::string> Output;  // as typed
  bool Force = false;

  bool operator==(const ErrorReportDownloadRequest&) const = default;
};

struct ErrorReportDownloadedFile {
  std::optional<Guid> Id;
  std::string Name;
  std::string Type;
  std::optional<int> SizeInBytes;  // planned: as listed; saved: the bytes written, capped
  std::string Path;
  bool Replaced = false;  // a file was at Path when the targets were planned

  bool operator==(const ErrorReportDownloadedFile&) const = default;
};

struct ErrorReportDownloadResult {
  Guid ReportId;
  std::optional<int> Number;
  std::vector<ErrorReportDownloadedFile> Files;  // in plan order
  bool DryRun = false;

  bool operator==(const ErrorReportDownloadResult&) const = default;
};

class ErrorReportDownloadService {
 public:
  // `host`: scheme, host and port of the portal, or none.
  ErrorReportDownloadService(std::optional<std::string> host, std::shared_ptr<ZorvApiSession> session,
                             WarningCallback warn);

  // QueryException for names and --all together, neither, or a blank --output.
  static void Check(const ErrorReportDownloadRequest& request);

  // Usage failures (QueryException) before anything is written; files saved before a
  // failure stay. `current` is the folder relative paths start from.
  ErrorReportDownloadResult DownloadAsync(const ResolvedProduct& product, const ErrorReportReference& reference,
                                          const ErrorReportDownloadRequest& request, const std::string& current,
                                          bool dry_run, const CancellationToken& cancel);

  // The files asked for, in the order first named; `label` names the report in messages.
  static std::vector<ErrorReportFileInfo> Choose(const std::vector<ErrorReportFileInfo>& files,
                                                 const ErrorReportDownloadRequest& request, const std::string& label);

  // Each chosen file with the full path it goes to.
  static std::vector<std::pair<ErrorReportFileInfo, std::string>> Plan(const std::vector<ErrorReportFileInfo>& chosen,
                                                                       const ErrorReportDownloadRequest& request,
                                                                       const std::string& current);

  // A listed name as one plain file name: its last path part, characters that file systems
  // or terminals take specially replaced by "_", never "", ".", ".." or starting with "-".
  static std::string SafeName(std::string_view name);

  // Streams the file to `target` through "<target>.part"; the bytes written.
  long long SaveAsync(const ResolvedProduct& product, const Guid& report, const ErrorReportFileInfo& file,
                      const std::string& target, bool force, const CancellationToken& cancel);

 private:
  std::optional<std::string> host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
