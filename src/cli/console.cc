/*
 * Implements the terminal layer: colour decisions, window width, bounded reads of named files and
 * standard input, and the console's line and secret prompts. Prompts are written to standard error
 * so that standard output carries only command results. Standard input is read one byte at a time
 * with read(2). Each EINTR either retries or ends through process cancellation. ReadSecret
 * switches the terminal to raw mode without echo, feeds bytes to CollectSecret, and restores the
 * terminal through a destructor on every way out, including exceptions.
 */
#include "cli/console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "core/errors.h"
#include "core/settings/cli_paths.h"
#include "util/atomic_file.h"
#include "util/cancellation.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {

namespace ConsoleColors {

bool IsSupported(bool error_stream, const EnvReader& env, bool stream_is_tty) {
  (void)error_stream;
  // A variable counts only when it is present and non-empty, so an empty NO_COLOR does not turn
  // colours off.
  auto set = [&](std::string_view name) {
    auto v = env(name);
    return v && !v->empty();
  };
  if (set("NO_COLOR")) return false;
  if (set("FORCE_COLOR")) return true;
  if (!stream_is_tty) return false;
  // TERM=dumb is checked after FORCE_COLOR, so FORCE_COLOR still wins over it.
  if (auto term = env("TERM"); term && *term == "dumb") return false;
  return true;
}

bool IsSupported(bool error_stream) {
  EnvReader env = [](std::string_view name) -> std::optional<std::string> {
    const char* v = std::getenv(std::string(name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
  return IsSupported(error_stream, env, Terminal::IsTty(error_stream ? STDERR_FILENO : STDOUT_FILENO));
}

}  // namespace ConsoleColors

namespace Terminal {

bool IsTty(int fd) { return isatty(fd) == 1; }

int Width(int fd) {
  winsize ws{};
  // A failed ioctl, which happens for a non-terminal, and a zero column count both give 0.
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 0;
}

}  // namespace Terminal

std::optional<std::string> ReadNamedFile(const CliContext& context, const std::string& name, const std::string& shown) {
  // The name is resolved against the context's current folder, not the process's working
  // directory.
  BoundedRead read = ReadFileAtMost(CliPaths::Absolute(name, context.CurrentDirectory), kMaxInputBytes);
  if (read.status == BoundedRead::Status::Missing) return std::nullopt;
  if (read.status == BoundedRead::Status::TooLarge)
    throw CliException::Usage(shown + " holds more than " + text::SizeBound(kMaxInputBytes) +
                              ", the most a command reads from a file.");
  return std::move(read.data);
}

bool ConsoleInput::IsInputRedirected() const { return !Terminal::IsTty(STDIN_FILENO); }

std::string ConsoleInput::ReadAllStandardInput() {
  // ReadAtMost gives nullopt when the input holds more than the bound.
  std::optional<std::string> data = ReadAtMost(STDIN_FILENO, kMaxInputBytes, "standard input");
  if (!data)
    throw CliException::Usage("Standard input holds more than " + text::SizeBound(kMaxInputBytes) +
                              ", the most a command reads from it.");
  while (!data->empty() && (data->back() == '\n' || data->back() == '\r')) data->pop_back();
  // Every trailing '\n' and '\r' was stripped just before, so "abc\r\n\n" becomes "abc".
  return std::move(*data);
}

std::optional<std::string> ConsoleInput::ReadLine(std::string_view prompt) {
  std::cerr << prompt << std::flush;
  std::string line;
  char c;
  bool any = false;
  for (;;) {
    // Reading one byte at a time takes nothing past the line feed, leaving the rest of standard
    // input for later reads.
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      ProcessCancellation().Token().ThrowIfCancelled();
      continue;
    }
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    line += c;
  }
  // `any` tells an empty line apart from end of input: Enter alone gives "", while end of input
  // with nothing read gives nullopt; text followed by end of input is returned as it is.
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string ConsoleInput::CollectSecret(const std::function<int()>& next) {
  std::string secret;
  // Bytes of a multi-byte character are collected before they are judged.
  std::string pending;
  for (;;) {
    int b = next();
    if (b < 0 || b == '\r' || b == '\n') break;
    // Byte 3 is Ctrl+C, which arrives as data because ReadSecret clears ISIG.
    if (b == 3) throw OperationCancelled();
    if (b == 0x1B) {
      // Arrow and function keys arrive as escape sequences; none of them is text.
      int introducer = next();
      if (introducer == '[' || introducer == 'O') {
        // After ESC [ or ESC O, bytes are skipped up to a final byte in 0x40–0x7E. For example,
        // the Up arrow ESC [ A stops at 'A'. After ESC, any other byte is dropped along with the
        // ESC.
        for (int f = next(); f >= 0 && !(f >= 0x40 && f <= 0x7E); f = next()) {
        }
      }
      continue;
    }
    // DEL or backspace discards a partly typed character and removes the last whole character from
    // the secret.
    if (b == 0x7F || b == 0x08) {
      pending.clear();
      utf8::PopBack(secret);
      continue;
    }
    pending += static_cast<char>(b);
    size_t i = 0;
    unsigned char lead = static_cast<unsigned char>(pending[0]);
    // The lead byte gives the length: 0xxxxxxx → 1, 110xxxxx → 2, 1110xxxx → 3, 11110xxx → 4, and
    // anything else → 1 so it is decoded at once. For é (C3 A9), C3 & E0 is C0, so it waits for
    // A9.
    size_t need = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (pending.size() < need) continue;
    char32_t cp = utf8::Decode(pending, i);
    pending.clear();
    // Control code points C0, DEL and C1 are dropped, so a tab (0x09) never enters the secret.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) continue;
    utf8::Append(secret, cp);
  }
  return secret;
}

std::string ConsoleInput::ReadSecret(std::string_view prompt) {
  std::cerr << prompt << std::flush;
  termios old{};
  // tcgetattr fails when standard input is not a terminal; bytes are then read as they come and
  // the terminal settings are left untouched.
  bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios raw = old;
    // No echo, byte by byte, and Ctrl+C arrives as a byte so the terminal is always restored.
    raw.c_lflag &= ~(ECHO | ICANON | ISIG);
    // With VMIN 1 and VTIME 0, each read blocks until one byte is there.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSAFLUSH also discards anything typed before the prompt appeared.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  // The destructor runs on return and when OperationCancelled propagates; it always ends the
  // prompt line, even without a terminal.
  struct Restore {
    bool tty;
    termios old;
    ~Restore() {
      if (tty) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
      std::cerr << '\n' << std::flush;
    }
  } restore{tty, old};
  return CollectSecret([] {
    unsigned char c;
    for (;;) {
      ssize_t n = read(STDIN_FILENO, &c, 1);
      if (n == 1) return static_cast<int>(c);
      if (n < 0 && errno == EINTR) {
        // An interrupted read during cancellation becomes byte 3, so CollectSecret throws just as
        // it does for Ctrl+C.
        if (ProcessCancellation().IsCancelled()) return 3;
        continue;
      }
      return -1;
    }
  });
}

std::optional<std::string> ConsoleInput::ReadSecretLine(size_t max_bytes) {
  termios old{};
  bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    // Only ECHO is cleared: ISIG stays on, so Ctrl+C still raises a signal here.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // the line is still edited and ended by the terminal
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  struct Restore {
    bool tty;
    termios old;
    ~Restore() {
      if (!tty) return;
      // TCSANOW restores at once without discarding typed-ahead input, unlike ReadSecret's
      // TCSAFLUSH.
      tcsetattr(STDIN_FILENO, TCSANOW, &old);
      std::cerr << '\n' << std::flush;  // the Enter key was not echoed either
    }
  } restore{tty, old};
  std::string line;
  unsigned char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      ProcessCancellation().Token().ThrowIfCancelled();
      continue;
    }
    if (n <= 0 || c == '\n') break;
    // The size is checked before appending, so with max_bytes 3 the line "abcd" is taken whole and
    // the fifth byte triggers nullopt. At most max_bytes + 2 bytes are consumed.
    if (line.size() > max_bytes) return std::nullopt;
    line += static_cast<char>(c);
  }
  // The '\r' is stripped before the final check, so "abc\r" with max_bytes 3 still passes.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max_bytes) return std::nullopt;
  return line;
}

}  // namespace zorv
