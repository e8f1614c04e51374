// The run context: everything a command may take from its surroundings
// (clock, folders, environment, console, service factories). Built once per
// process; tests build their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/datetime.h"
#include "util/palette.h"

namespace zorv {

class IZorvAuthApi;
class HttpClient;
class ISecretProtector;

// Console input; prompts go to standard error.
class ICliInput {
 public:
  virtual ~ICliInput() = default;
  virtual bool IsInputRedirected() const = 0;
  // All of standard input with trailing CR and LF characters removed; more than
  // 16 MiB is a usage error (CliException).
  virtual std::string ReadAllStandardInput() = 0;
  // nullopt at the end of input.
  virtual std::optional<std::string> ReadLine(std::string_view prompt) = 0;
  // Read without echo; Ctrl+C throws OperationCancelled.
  virtual std::string ReadSecret(std::string_view prompt) = 0;
  // The first line of standard input without its line end, not echoed at a
  // terminal; none when it is longer than `max_bytes` (the rest is not read).
  virtual std::optional<std::string> ReadSecretLine(size_t max_bytes);
};

struct CliContext {
  Clock Time = &DateTimeOffset::UtcNow;
  std::string ConfigDirectory;
  std::function<std::shared_ptr<IZorvAuthApi>(const std::string& host)> AuthApiFactory;
  // Called only when a request follows.
  std::function<std::shared_ptr<HttpClient>()> HttpClientFactory;
  std::function<std::shared_ptr<ISecretProtector>()> SecretProtectorFactory;
  std::string CurrentDirectory;  // a full path; "." when the process's folder no longer exists
  std::function<std::optional<std::string>(std::string_view)> GetEnvironmentVariable;
  std::string HomeDirectory;
  std::shared_ptr<ICliInput> Input;
  bool OutputColors = false;
  bool ErrorColors = false;
  // Terminal facts for layout: whether standard output is a terminal, and its width (0 when unknown).
  bool OutputRedirected = true;
  int WindowWidth = 0;

  Palette OutputPalette() const { return Palette(OutputColors); }
  Palette ErrorPalette() const { return Palette(ErrorColors); }

  // Environment value, or nullopt when unset.
  std::optional<std::string> Env(std::string_view name) const {
    return GetEnvironmentVariable ? GetEnvironmentVariable(name) : std::nullopt;
  }

  // Framed tables: 400 columns when redirected, else the window width but at least 60.
  int TableWidth() const;
  // Detail pages: 120 when redirected, else the window width clamped to 60..160.
  int DetailWidth() const;
};

}  // namespace zorv
