/*
 * Reads a secret line from piped input and derives table and detail widths from the terminal
 * facts.
 */
#include "core/context.h"

#include <algorithm>

namespace zorv {

std::optional<std::string> ICliInput::ReadSecretLine(size_t max_bytes) {
  std::string text = ReadAllStandardInput();
  // With no newline, find gives npos and substr keeps the whole text.
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The limit is checked in bytes, after the CR is dropped.
  if (line.size() > max_bytes) return std::nullopt;
  return line;
}

int CliContext::TableWidth() const { return OutputRedirected ? 400 : std::max(60, WindowWidth); }

int CliContext::DetailWidth() const {
  if (OutputRedirected) return 120;
  return std::clamp(WindowWidth <= 0 ? 120 : WindowWidth, 60, 160);
}

}  // namespace zorv
