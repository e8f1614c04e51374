/*
 * Saves files attached to an error report to local paths. DownloadAsync checks the request, loads
 * the report (message only) to settle its id and number, lists its first files, chooses files by
 * id or name, and plans a target path for each. It refuses existing targets, or ".part" files
 * still in use, unless forced, and in a dry run it returns the plan there. Otherwise each file
 * streams into a PartFile that is moved onto its target only after the whole body has arrived.
 * Plan and SafeName make the local names safe and unique, and SaveAsync reports a broken transfer
 * with the byte count that had arrived.
 */
#include "core/errors/report_download_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <set>
#include <system_error>

#include "api/errors.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/errors/report_detail_columns.h"
#include "core/errors/report_detail_service.h"
#include "core/settings/cli_paths.h"
#include "util/atomic_file.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// Whether anything, a dangling link included, is at `path`.
bool Present(const std::string& path) {
  // lstat does not follow a link, so a link counts as present even when its target is missing.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  // stat follows links, so a link to a folder counts as a folder here.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Forbidden(char32_t cp) {
  // C0 and C1 control characters and the listed punctuation are refused, so ':' and '/' become '_'
  // while 'é' is kept.
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  for (char c : std::string_view("\"<>|:*?\\/"))
    if (cp == static_cast<char32_t>(c)) return true;
  return false;
}

std::string Join(const std::string& folder, const std::string& name) {
  // Avoids a doubled slash when the folder is the root "/", the only base that keeps a trailing
  // slash, so "/" and "a" give "/a".
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) out += (out.empty() ? "" : ", ") + text;
  return out;
}

}  // namespace

ErrorReportDownloadService::ErrorReportDownloadService(std::optional<std::string> host,
                                                       std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

void ErrorReportDownloadService::Check(const ErrorReportDownloadRequest& request) {
  // Exactly one of --all or named files must be given, and an --output that is given must not be
  // blank.
  if (request.All && !request.Files.empty()) throw QueryException("Name the files or use --all, not both.");
  if (!request.All && request.Files.empty())
    throw QueryException(
        "Name the file to download (by name or id) or use --all. 'zorv errors reports view <report> --fields files' "
        "lists the files.");
  if (request.Output && text::IsBlank(*request.Output))
    throw QueryException("--output needs a folder (or for one file a file path).");
}

ErrorReportDownloadResult ErrorReportDownloadService::DownloadAsync(const ResolvedProduct& product,
                                                                    const ErrorReportReference& reference,
                                                                    const ErrorReportDownloadRequest& request,
                                                                    const std::string& current, bool dry_run,
                                                                    const CancellationToken& cancel) {
  Check(request);
  // Trailing slashes are cut because the loader builds the report URL by appending "/errors/…" to
  // the host.
  std::optional<std::string> host = host_;
  while (host && host->ends_with('/')) host->pop_back();
  ErrorReportDetailService loader(host, session_, warn_);
  // Only the message field is selected, which has no needs, so no customer, infos, files or logs
  // are fetched; the load serves to settle the id and number.
  const ErrorReportDetail report =
      loader.LoadAsync(product, reference, ErrorReportDetailColumns::All().Select("message"), 1, cancel);
  // The files are listed through the call that lets every failure pass out, because a download
  // without the list cannot go on.
  const auto [files, total] = loader.ListFilesAsync(product, report.Id, cancel);
  // For example, with a total of 130 and 100 files listed, the warning says only the first 100 can
  // be downloaded.
  if (files.size() < static_cast<size_t>(total))
    warn_("The report has " + std::to_string(total) + " files; only the first " + std::to_string(files.size()) +
          " can be downloaded.");
  // The label is "R" plus the loaded number, such as "R1234", or else the reference's own text.
  const std::string label = report.Number ? "R" + std::to_string(*report.Number) : reference.ToString();

  const auto plan = Plan(Choose(files, request, label), request, current);
  std::vector<std::string> existing;
  for (const auto& [file, path] : plan) {
    // A ".part" counts unless a run left it behind: a running download holds it, or it is
    // something the download never writes through.
    if (Present(path)) existing.push_back(path);
    else if (Present(path + ".part") && !PartFile::LeftBehind(path)) existing.push_back(path + ".part");
  }
  // All clashing paths are gathered first, so one error names every file; with --force the run
  // goes on and replaces them.
  if (!existing.empty() && !request.Force)
    throw QueryException(std::string(existing.size() == 1 ? "A file exists" : "Files exist") + " already: " +
                         Joined(existing) + ". Use --force to overwrite, or another --output.");

  ErrorReportDownloadResult result;
  result.ReportId = report.Id;
  result.Number = report.Number;
  result.DryRun = dry_run;
  // The last value is true when something other than a folder, a link included, is already at the
  // path.
  for (const auto& [file, path] : plan) {
    struct stat st {};
    result.Files.push_back({file.Id, file.Name, file.Type, file.SizeInBytes, path,
                            lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)});
  }
  // A dry run returns the plan before any folder is created or any byte is requested.
  if (dry_run) return result;

  for (auto& saved : result.Files) {
    const ErrorReportFileInfo file{saved.Id, saved.Name, saved.Type, saved.SizeInBytes};
    CreateParentDirectories(saved.Path, 0777);
    const long long bytes = SaveAsync(product, report.Id, file, saved.Path, request.Force, cancel);
    // The byte count is capped to fit the int field, so 3,000,000,000 bytes are stored as
    // 2147483647.
    saved.SizeInBytes = static_cast<int>(std::min<long long>(bytes, INT_MAX));
  }
  return result;
}

// With --all, every listed file is returned, and an empty list is an error. Otherwise each value
// must match exactly one file, and a file named twice is kept once, in the order it was first
// named.
std::vector<ErrorReportFileInfo> ErrorReportDownloadService::Choose(const std::vector<ErrorReportFileInfo>& files,
                                                                    const ErrorReportDownloadRequest& request,
                                                                    const std::string& label) {
  if (request.All) {
    if (files.empty()) throw QueryException(label + " has no files.");
    return files;
  }
  std::vector<ErrorReportFileInfo> chosen;
  for (const std::string& value : request.Files) {
    // A value that parses as a Guid is matched only against file ids, never against names; any
    // other value matches names, ignoring case.
    const std::optional<Guid> id = Guid::Parse(value);
    std::vector<const ErrorReportFileInfo*> matches;
    for (const auto& file : files)
      if (id ? file.Id == id : text::EqualsIgnoreCase(file.Name, value)) matches.push_back(&file);
    if (matches.empty()) {
      std::vector<std::string> names;
      for (const auto& file : files) names.push_back(file.Name);
      throw QueryException(label + " has no file '" + value + "'." +
                           (files.empty() ? " It has no files." : " Files: " + Joined(names) + "."));
    }
    if (matches.size() > 1)
      throw QueryException(label + " has " + std::to_string(matches.size()) + " files named '" + value +
                           "'; name the one you want by its id ('zorv errors reports view " + label +
                           " --fields files --json' shows the ids).");
    // Naming the same file both by name and by id adds it only once.
    if (std::find(chosen.begin(), chosen.end(), *matches.front()) == chosen.end()) chosen.push_back(*matches.front());
  }
  return chosen;
}

std::vector<std::pair<ErrorReportFileInfo, std::string>> ErrorReportDownloadService::Plan(
    const std::vector<ErrorReportFileInfo>& chosen, const ErrorReportDownloadRequest& request,
    const std::string& current) {
  // The base is the current folder, or the normalised absolute --output; trailing slashes are
  // removed, except for a lone "/".
  std::string base = current;
  if (request.Output)
    base = std::filesystem::path(CliPaths::Absolute(*request.Output, current)).lexically_normal().string();
  while (base.size() > 1 && base.ends_with('/')) base.pop_back();

  std::vector<std::pair<ErrorReportFileInfo, std::string>> plan;
  // An --output is a file path only when at most one file was chosen, the path is not an existing
  // folder, and it does not end in a slash or a backslash; the file then goes there under that
  // exact name.
  if (request.Output && chosen.size() <= 1 && !IsFolder(base) && !request.Output->ends_with('/') &&
      !request.Output->ends_with('\\')) {
    for (const auto& file : chosen) plan.emplace_back(file, base);
    return plan;
  }
  struct stat st {};
  // An existing non-folder cannot hold several files; this is also reached for a single file whose
  // --output ends in a slash but names a file.
  if (stat(base.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    throw QueryException("--output '" + request.Output.value_or(base) + "' is a file; give a folder to save " +
                         std::to_string(chosen.size()) + " files.");
  // The set holds case-folded names, so "log.txt" and "LOG.txt" become "log.txt" and "LOG
  // (2).txt".
  std::set<std::string> used;  // folded
  for (const auto& file : chosen) {
    const std::string safe = SafeName(file.Name);
    std::string candidate = safe;
    // The split is at the last dot: "a.tar.gz" becomes "a.tar (2).gz", and "dump" becomes "dump
    // (2)".
    const size_t dot = safe.rfind('.');
    const std::string stem = dot == std::string::npos ? safe : safe.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : safe.substr(dot);
    for (int k = 2; used.contains(text::FoldCase(candidate)); ++k)
      candidate = stem + " (" + std::to_string(k) + ")" + extension;
    used.insert(text::FoldCase(candidate));
    plan.emplace_back(file, Join(base, candidate));
  }
  return plan;
}

std::string ErrorReportDownloadService::SafeName(std::string_view name) {
  // Backslashes count as separators too, so "C:\logs\app.log" and "logs/app.log/" both keep
  // "app.log".
  std::string slashed(name);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // The last part that is not empty.
  std::string_view last = slashed;
  while (last.ends_with('/')) last.remove_suffix(1);
  if (size_t slash = last.rfind('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
  std::string replaced;
  for (size_t i = 0; i < last.size();) {
    const char32_t cp = utf8::Decode(last, i);
    // Forbidden characters and bytes that decode to the replacement character become '_', one per
    // decoded character.
    if (Forbidden(cp) || cp == utf8::kReplacement)
      replaced += '_';
    else
      utf8::Append(replaced, cp);
  }
  std::string safe(text::Trim(replaced));
  while (safe.ends_with('.')) safe.pop_back();
  // Surrounding blanks and trailing dots go, so "report..." gives "report", and a name left empty,
  // such as "...", becomes "file".
  if (safe.empty() || safe == "." || safe == "..") return "file";
  // An argument to a later command must not read as an option.
  if (safe.front() == '-') safe.front() = '_';
  return safe;
}

long long ErrorReportDownloadService::SaveAsync(const ResolvedProduct& product, const Guid& report,
                                                const ErrorReportFileInfo& file, const std::string& target,
                                                bool force, const CancellationToken& cancel) {
  if (force) {
    // A file cannot be moved over a folder: fail before the download, not after it.
    struct stat st {};
    if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      throw std::system_error(EISDIR, std::generic_category(), "Cannot replace '" + target + "'");
    // Not a regular file (a link is removed, not followed). A regular one is replaced by the
    // PartFile when a run left it behind, and kept while a running download holds it.
    const std::string part_path = target + ".part";
    // A non-regular ".part" is removed so that PartFile below does not write through it.
    if (lstat(part_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) unlink(part_path.c_str());
  }
  // The body is gathered in `part`, which reaches `target` only through MoveToTarget.
  PartFile part(target);
  bool received = false;
  try {
    received = session_->RunAsync(
        [&](const ZorvApiClient& client) {
          // Restart runs each time the session calls this lambda, so bytes from an earlier call
          // are not kept in the part.
          part.Restart();
          return client.Api().Download().ErrorReportFile().GetAsync(
              [&](std::string_view chunk) { part.Write(chunk); },
              [&](auto& config) {
                config.QueryParameters.ProductId = product.Id;
                config.QueryParameters.ApplicationErrorReportId = report;
                if (file.Id) config.QueryParameters.AdditionalErrorFileId = *file.Id;
                config.QueryParameters.Inline = false;
              },
              cancel);
        },
        "Could not download " + file.Name + ".", cancel);
  } catch (const ZorvApiException& e) {
    // The file had begun to arrive: its body broke off or stopped, a failed copy rather than an unreachable portal.
    const NoAnswer* facts = e.InnerNoAnswer();
    // Only failures that had a 2xx status are rewritten, since the body had begun; for example, 5
    // bytes after a 200 give "… 5 bytes had arrived; '<target>' was not saved.".
    if (!facts || facts->status < 200 || facts->status > 299) throw;
    const std::string arrived = part.Size() == 1 ? "1 byte" : std::to_string(part.Size()) + " bytes";
    throw IoFailure(std::errc::io_error, "Could not download " + file.Name + ": " + e.what() + " " + arrived +
                                             " had arrived; '" + target + "' was not saved.");
  }
  // A false result from the request means no content came, and nothing is moved to the target.
  if (!received) throw ZorvApiException("The ZORV sent no content for " + file.Name + ".");
  // The size is read from the part before it is moved.
  const long long bytes = part.Size();
  try {
    part.MoveToTarget(force);
  } catch (const std::system_error& failure) {
    // A file_exists failure gets the same text as the earlier check; any other system error passes
    // out unchanged.
    if (failure.code() != std::errc::file_exists) throw;
    throw QueryException("A file exists already: " + target + ". Use --force to overwrite, or another --output.");
  }
  return bytes;
}

}  // namespace zorv
