// One loaded error report as the report view and the download show it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/datetime.h"
#include "util/guid.h"

namespace zorv {

struct ErrorReportFileInfo {
  std::optional<Guid> Id;
  std::string Name;  // "filename" and "fileExtension"
  std::string Type;  // spaced, "Exception file"
  std::optional<int> SizeInBytes;

  bool operator==(const ErrorReportFileInfo&) const = default;
};

struct ErrorReportLogLine {
  std::optional<DateTimeOffset> Time;
  std::string Type;
  std::optional<int> Line;
  std::string Message;

  bool operator==(const ErrorReportLogLine&) const = default;
};

struct ErrorReportInfoEntry {
  std::string Name;  // spaced, "Common language runtime"
  std::string Value;

  bool operator==(const ErrorReportInfoEntry&) const = default;
};

// Texts are "" and lists empty when the portal sent nothing or the fields did not ask.
struct ErrorReportDetail {
  Guid Id;  // always set: the id it was loaded by when the answer has none
  std::optional<int> Number;
  std::optional<Guid> ErrorId;
  std::optional<int> ErrorNumber;
  std::string Status;
  std::string Assignee;
  std::string User;
  std::string Customer;  // "Cu17 - Acme"
  std::optional<DateTimeOffset> ReportTime;
  std::optional<DateTimeOffset> Modified;
  std::string Version;
  std::string Language;
  std::string Server;
  std::string Database;
  std::optional<bool> DebugVersion;
  std::string Url;
  std::string Message;
  std::string StackTrace;
  std::vector<ErrorReportInfoEntry> Infos;
  std::vector<ErrorReportFileInfo> Files;
  int FilesTotal = 0;
  std::vector<ErrorReportLogLine> Logs;  // the newest, oldest first
  int LogsTotal = 0;

  // The first line of the message, trimmed, cut to 200 characters.
  std::string Title() const;
};

}  // namespace zorv
