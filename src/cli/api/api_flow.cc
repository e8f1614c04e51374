/*
 * Carries out `zorv api`. BuildRequest checks the method, the body source and the headers, and
 * CheckOutput checks the --output target. RunAsync then opens the auth scope, checks the path
 * against the resolved host and the sign-in, and streams the answer through AnswerWriter. A
 * success is printed or saved. An error answer is printed too, then reported with its status and a
 * description taken from its kept start; 401 gets the session-expired text and its own exit code.
 * Failures without an answer are mapped, with the may-have-changed note for every method except
 * GET.
 */
#include "cli/api/api_flow.h"

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <system_error>

#include "api/runtime/http_client.h"
#include "api/session/zorv_api_errors.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/console.h"
#include "cli/output/standard_output.h"
#include "core/auth/auth_session_scope.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings/cli_paths.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv::ApiFlow {
namespace {

// Upper-cases ASCII letters only, so "patch" becomes "PATCH" and other bytes stay as they are.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// For example, {"GET", "POST"} joined with ", " gives "GET, POST".
std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : std::string(separator)) + item;
  return out;
}

// Checked before anything is sent: an answer that cannot be kept is not asked for.
std::optional<OutputTarget> CheckOutput(const CliContext& context, const std::optional<std::string>& name) {
  // Without --output, the result is nullopt. An empty name is a usage error. A relative name is
  // resolved against the current directory, and a folder is refused.
  if (!name) return std::nullopt;
  if (name->empty()) throw CliException::Usage("The option '--output' needs a file name.");
  OutputTarget target = OutputTarget::Inspect(CliPaths::Absolute(*name, context.CurrentDirectory), *name);
  if (target.GetKind() == OutputTarget::Kind::Folder)
    throw CliException::Usage("Cannot write '" + *name + "': it is a folder. Give the name of a file.");
  return target;
}

// Standard output's reader went away (a closed pipe): the rest of the answer is not wanted.
struct ReaderGone {};

// The answer as it arrives, never held whole: a success with --output into the target,
// anything else to standard output. The start of an error answer is kept to describe it.
class AnswerWriter {
 public:
  AnswerWriter(const ParseResult& result, std::optional<OutputTarget>& output, const std::optional<std::string>& name)
      : result_(result), output_(output), name_(name) {}

  // This is decided once per answer. Only a success with --output goes to the file; an error
  // answer is always printed.
  void Head(const RawZorvResponse& head) {
    head_ = head;
    success_ = head.IsSuccess();
    to_file_ = success_ && output_.has_value();
  }
  // The answer's head, as it came.
  const RawZorvResponse& Answer() const { return head_; }

  void Body(std::string_view piece) {
    if (to_file_) {
      output_->Write(piece, *name_);
      saved_ += piece.size();
      return;
    }
    // Keeps up to kMaxAnswerBytes of an error body. Once the bound is crossed, the kept text is
    // cleared and stays empty, so DescribeFailure falls back to the reason phrase.
    if (!success_ && !kept_too_long_) {
      kept_too_long_ = piece.size() > kMaxAnswerBytes - kept_.size();
      if (kept_too_long_) kept_.clear();
      else kept_.append(piece);
    }
    // Each printed piece passes through RepairStream; Finish prints whatever it still holds.
    Print(repair_.Next(piece));
  }

  // After the whole answer: the target is finished, or the printed text gets its line end.
  void Finish(const CliContext& context) {
    // Reports the number of bytes written, for example "Saved 2048 bytes to out.pdf."
    if (to_file_) {
      output_->Finish(*name_);
      result_.Err() << context.ErrorPalette().Green("Saved") << ' ' << saved_ << " bytes to "
                    << utf8::ForTerminal(*name_) << ".\n"
                    << std::flush;
      return;
    }
    Print(repair_.Finish());
    // A line end is added only when something was printed and its last character was not '\n'.
    // When nothing was printed, nothing is added.
    if (last_ && *last_ != '\n') Print("\n");
    result_.Out() << std::flush;
  }

  // What the error answer said, when it is short enough to be read.
  std::string Kept() { return std::move(kept_); }

 private:
  void Print(const std::string& text) {
    // After the reader has gone, all further printing is skipped.
    if (text.empty() || gone_) return;
    std::ostream& out = result_.Out();
    out << text;
    if (!out) {
      // As with every command, a reader that went away is no error (see the runner).
      gone_ = StandardOutput::FailureError(out) == EPIPE;
      if (gone_) throw ReaderGone{};
      throw std::system_error(errno ? errno : EIO, std::generic_category(), "Cannot write to standard output");
    }
    // Remembered for Finish's line-end decision.
    last_ = text.back();
  }

  const ParseResult& result_;
  std::optional<OutputTarget>& output_;
  const std::optional<std::string>& name_;
  RawZorvResponse head_;
  bool success_ = false;
  bool to_file_ = false;
  bool gone_ = false;
  unsigned long long saved_ = 0;
  utf8::RepairStream repair_;
  std::optional<char> last_;  // the last character printed
  std::string kept_;
  bool kept_too_long_ = false;
};

}  // namespace

// Splits at the first colon, so "X-Trace: a:b" gives name "X-Trace" and value "a:b", both trimmed.
// A missing or leading colon makes the header malformed.
std::pair<std::string, std::string> ParseHeader(const std::string& text) {
  const size_t colon = text.find(':');
  const std::string malformed = "The header '" + text + "' must look like 'Name: value'.";
  if (colon == std::string::npos || colon == 0) throw CliException::Usage(malformed);
  std::string name(text::Trim(std::string_view(text).substr(0, colon)));
  std::string value(text::Trim(std::string_view(text).substr(colon + 1)));
  // A line break or NUL would let the value smuggle in headers of its own.
  if (!ZorvRawClient::IsHeaderName(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    throw CliException::Usage(malformed);
  if (ZorvRawClient::IsReservedHeader(name))
    throw CliException::Usage("The header '" + name + "' is set by the CLI and cannot be given.");
  // Content-Type and Accept are checked here, so a bad value becomes a usage error instead of an
  // invalid_argument from the client.
  if (text::AsciiEqualsIgnoreCase(name, "Content-Type") && !ZorvRawClient::IsMediaType(value))
    throw CliException::Usage("The header '" + name + "' has an invalid value '" + value +
                              "'. Give a media type such as application/json.");
  if (text::AsciiEqualsIgnoreCase(name, "Accept") && !ZorvRawClient::IsMediaRangeList(value))
    throw CliException::Usage("The header '" + name + "' has an invalid value '" + value +
                              "'. Give media types such as application/json, separated by commas.");
  return {std::move(name), std::move(value)};
}

RawZorvRequest BuildRequest(const CliContext& context, const ApiRequest& request) {
  RawZorvRequest raw;
  // The method is trimmed and upper-cased before the comparison, while the error message quotes
  // the spelling as given.
  raw.Method = Upper(text::Trim(request.Method));
  const auto& methods = Methods();
  if (std::find(methods.begin(), methods.end(), raw.Method) == methods.end())
    throw CliException::Usage("Unknown method '" + request.Method + "'. Use one of: " + Join(methods, ", ") + ".");
  // --body and --input exclude each other. With neither, the request has no body.
  if (request.Body && request.InputFile) throw CliException::Usage("Use either --body or --input, not both.");

  if (request.Body) {
    raw.Body = *request.Body;
  } else if (request.InputFile && *request.InputFile == "-") {
    raw.Body = context.Input->ReadAllStandardInput();
  } else if (request.InputFile) {
    auto bytes = ReadNamedFile(context, *request.InputFile, "The file '" + *request.InputFile + "'");
    if (!bytes) throw CliException::Usage("The file '" + *request.InputFile + "' does not exist.");
    raw.Body = std::move(*bytes);
  }
  // Headers are parsed in the order given, and repeated names are all kept.
  for (const auto& header : request.Headers) raw.Headers.push_back(ParseHeader(header));
  raw.Path = request.Path;
  return raw;
}

// Takes the first non-blank string among detail, title and message of a JSON object body, then the
// reason phrase, then a fixed text. For example, {"title":"Bad","detail":""} gives "Bad".
std::string DescribeFailure(const RawZorvResponse& response) {
  if (auto document = json::TryParse(response.Body); document && document->is_object()) {
    for (const char* member : {"detail", "title", "message"}) {
      auto it = document->find(member);
      if (it != document->end() && it->is_string() && !text::IsBlank(it->get_ref<const std::string&>()))
        return it->get<std::string>();
    }
  }
  if (response.ReasonPhrase && !text::IsBlank(*response.ReasonPhrase)) return *response.ReasonPhrase;
  return "The request failed.";
}

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const ApiRequest& request,
             const CancellationToken& cancel) {
  // The request and the output target are checked before the auth scope opens, so usage errors
  // come before any sign-in work.
  RawZorvRequest raw = BuildRequest(context, request);
  std::optional<OutputTarget> output = CheckOutput(context, request.OutputFile);
  AuthSessionScope scope = AuthSessionScope::Open(context);
  Uri host = scope.Config.Resolver.ResolveHost();
  // A bad path becomes a usage error before the sign-in check.
  RawUriResult uri = ZorvRawClient::TryBuildUri(host, raw.Path);
  if (!uri.Success) throw CliException::Usage(*uri.Error);
  scope.RequireSignedIn(host);

  AnswerWriter writer(result, output, request.OutputFile);
  RawZorvResponse response;
  try {
    response = scope.CreateRawClient(context, host)
                   ->StreamAsync(raw, {[&](const RawZorvResponse& head) { writer.Head(head); },
                                       [&](std::string_view piece) { writer.Body(piece); }},
                                 cancel);
  } catch (const ReaderGone&) {
    // The reader went away, but the exit code still comes from the head's status, as if the answer
    // had been read whole.
    response = writer.Answer();  // its exit code as when read whole
  } catch (const std::exception& e) {
    // Only failures without an answer are mapped here. Other failures, and any failure after a
    // cancellation, pass on as they are.
    if (!ZorvApiErrors::IsNoAnswer(e) || cancel.IsCancelled()) throw;
    ZorvApiException mapped = ZorvApiErrors::Map(std::current_exception(), "The request failed.", std::nullopt);
    // A request of the user's own may change anything but a GET.
    if (raw.Method != "GET") throw ZorvApiErrors::ForChange(mapped);
    throw mapped;
  }
  writer.Finish(context);
  if (response.IsSuccess()) return ExitCodes::Success;
  // The kept start of the error body fills the Body that streaming left empty, so DescribeFailure
  // can read it.
  response.Body = writer.Kept();
  const Palette palette = context.ErrorPalette();
  // A 401 answer gives the session-expired text and the AuthRequired exit code; every other
  // failure status gives Error.
  if (response.StatusCode == 401)
    return CommandSupport::WriteError(result.Err(), json, "authRequired", ZorvApiErrors::kSessionExpired,
                                      ExitCodes::AuthRequired, &palette);
  return CommandSupport::WriteError(result.Err(), json, "error",
                                    "ZORV API " + std::to_string(response.StatusCode) + ": " + DescribeFailure(response),
                                    ExitCodes::Error, &palette);
}

}  // namespace zorv::ApiFlow
