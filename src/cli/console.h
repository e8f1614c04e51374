// The terminal: colour decisions per stream, window width, and console input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/context.h"

namespace zorv {

namespace ConsoleColors {
using EnvReader = std::function<std::optional<std::string>(std::string_view)>;
// NO_COLOR wins, then FORCE_COLOR, then a redirected stream or TERM=dumb turn colours off;
// otherwise colours are on exactly when the stream is a terminal.
bool IsSupported(bool error_stream, const EnvReader& env, bool stream_is_tty);
bool IsSupported(bool error_stream);
}  // namespace ConsoleColors

namespace Terminal {
bool IsTty(int fd);
// Columns of the terminal behind `fd`, 0 when it is not a terminal.
int Width(int fd);
}  // namespace Terminal

// A file the user named (relative to the current folder), read with the bound of standard
// input; nullopt when it does not exist. More is a usage error (CliException) that begins
// with `shown`, for example "The file 'notes.txt' (given to --description-file)". Other
// read failures pass on.
std::optional<std::string> ReadNamedFile(const CliContext& context, const std::string& name, const std::string& shown);

class ConsoleInput : public ICliInput {
 public:
  bool IsInputRedirected() const override;
  std::string ReadAllStandardInput() override;
  std::optional<std::string> ReadLine(std::string_view prompt) override;
  std::string ReadSecret(std::string_view prompt) override;
  // Reads byte by byte, so nothing past the line (or past `max_bytes`) is taken.
  std::optional<std::string> ReadSecretLine(size_t max_bytes) override;

  // The key handling of ReadSecret over a byte source (tests feed it bytes).
  // `next` gives the next byte or -1 at the end; Ctrl+C (byte 3) throws OperationCancelled.
  static std::string CollectSecret(const std::function<int()>& next);
};

}  // namespace zorv
