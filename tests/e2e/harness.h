// Runs the built zorv binary as a subprocess: arguments, environment, standard
// input and folder in; standard output, standard error and exit code out.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  int exit_code = -1;  // 128 + signal number when a signal ended the process
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> args;
  // Added to (or replacing) the base environment of Sandbox::Env().
  std::map<std::string, std::string> env;
  std::optional<std::string> stdin_data;  // none: standard input is /dev/null
  bool keep_stdin_open = false;           // standard input is a pipe that never ends
  std::string cwd;                        // empty: the sandbox's home
  // Sends `signal` this long after the start (to test Ctrl+C and SIGTERM).
  std::optional<std::chrono::milliseconds> signal_after;
  // Sends `signal` once this returns true (asked while the process runs, every few ms).
  std::function<bool()> signal_when;
  int signal = SIGINT;
  std::chrono::milliseconds timeout{30000};
  std::string program;  // empty: the zorv binary; else the program run with `args`
};

// A temporary folder that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// One isolated user: its own HOME and configuration folder, never the real ones.
class Sandbox {
 public:
  Sandbox();
  const std::string& Home() const { return home_.Path(); }
  std::string ConfigDir() const { return Home() + "/config"; }
  // HOME, PATH, ZORV_CLI_CONFIG_DIR, LANG=C.UTF-8, TZ=UTC; no colour variables.
  std::map<std::string, std::string> Env() const;
  RunResult Run(RunOptions options) const;
  RunResult Run(std::vector<std::string> args) const;

 private:
  TempDir home_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);

}  // namespace e2e
