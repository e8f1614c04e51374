// The wrapper of every command body: failures become error output (text or
// JSON on standard error) and an exit code. Exit codes are decided here only.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

#include "util/palette.h"
#include "util/record.h"

namespace zorv {

struct CliContext;
struct ParseResult;
class CliException;
class ZorvApiException;

namespace ExitCodes {
constexpr int Success = 0;
constexpr int Error = 1;
constexpr int Usage = 2;
constexpr int AuthRequired = 3;
constexpr int TwoFactorRequired = 4;
constexpr int Unreachable = 5;
constexpr int Cancelled = 130;
}  // namespace ExitCodes

struct ErrorBody {
  std::optional<std::string> Code;
  std::optional<std::string> Message;
  int ExitCode = 0;
};

struct ErrorOutput {
  ErrorBody Error;
};

namespace CommandSupport {

// Runs `body`; in text mode a damaged config.json, which commands read as no settings, is
// named first in one warning on standard error.
// The settings folder and the session's files are made private first (MakeSessionPrivate).
int ExecuteAsync(const CliContext& context, const ParseResult& result, bool json, const std::function<int()>& body);

// Puts right the modes of the settings folder (0700), token.key and token.dat (0600) when others
// have rights to them, once a session file is there or `creating` one; in text mode one warning
// names what was changed.
void MakeSessionPrivate(const CliContext& context, std::ostream& err, bool json, bool creating);

int WriteError(std::ostream& writer, bool json, const std::string& code, const std::string& message, int exit_code,
               const Palette* palette = nullptr);

int WriteFailure(const CliContext& context, const ParseResult& result, bool json, const CliException& failure,
                 const Palette& palette);

std::pair<std::string, int> Classify(const ZorvApiException& failure);

// The report of a failure no rule maps: a header and the failure's text, exit code 1.
int WriteUnhandled(std::ostream& writer, const std::exception& failure);

}  // namespace CommandSupport
}  // namespace zorv

ZORV_RECORD(zorv::ErrorBody, Code, Message, ExitCode);
ZORV_RECORD(zorv::ErrorOutput, Error);
