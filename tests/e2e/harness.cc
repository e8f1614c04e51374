/*
 * Runs the zorv binary, or another program, as a child process with a fixed environment, then
 * collects its exit code, standard output and standard error. Run forks the child, wires pipes to
 * its standard streams and feeds any input. It then polls both output pipes until they close or
 * the timeout passes, and it can send one signal along the way. TempDir makes a unique directory
 * and removes it with its contents on destruction. The file helpers read and write whole files in
 * binary.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zorv-test-XXXXXX").string();
  // mkdtemp replaces the Xs in place to make a unique name and creates the directory.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

Sandbox::Sandbox() = default;

// A minimal environment with a UTF-8 locale and UTC time, so output does not depend on the host.
std::map<std::string, std::string> Sandbox::Env() const {
  return {{"HOME", Home()},
          {"PATH", "/usr/local/bin:/usr/bin:/bin"},
          {"ZORV_CLI_CONFIG_DIR", ConfigDir()},
          {"LANG", "C.UTF-8"},
          {"TZ", "UTC"}};
}

RunResult Sandbox::Run(std::vector<std::string> args) const {
  RunOptions options;
  options.args = std::move(args);
  return Run(std::move(options));
}

RunResult Sandbox::Run(RunOptions options) const {
  auto env = Env();
  // Overrides win over the defaults, and they may add keys.
  for (auto& [k, v] : options.env) env[k] = v;
  std::vector<std::string> env_strings;
  for (auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  // The strings behind argv and envp must outlive execve. execve does not search PATH, so the
  // program must be a path.
  std::vector<std::string> argv_strings{options.program.empty() ? std::string(ZORV_BINARY) : options.program};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2], in_pipe[2];
  // With O_CLOEXEC the extra pipe ends close in the child at exec. dup2 clears the flag on
  // descriptors 0-2.
  if (pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC) || pipe2(in_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  std::string cwd = options.cwd.empty() ? Home() : options.cwd;

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.stdin_data || options.keep_stdin_open) {
      dup2(in_pipe[0], 0);
    } else {
      // Without input, standard input is /dev/null, so a command reading it sees end of file at
      // once.
      int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, 0);
    }
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Exit 126 means chdir failed, and 127 means exec failed, as in shells.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must drop its copies of the write ends, or read would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  if (options.stdin_data) {
    // Small inputs fit the pipe buffer; larger ones are written as the child reads.
    std::string data = *options.stdin_data;
    // Non-blocking writes retry every millisecond on EAGAIN, and they stop at the timeout or on
    // any other error.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    size_t written = 0;
    auto start = std::chrono::steady_clock::now();
    while (written < data.size() && std::chrono::steady_clock::now() - start < options.timeout) {
      ssize_t n = write(in_pipe[1], data.data() + written, data.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      else if (errno == EAGAIN) usleep(1000);
      else break;
    }
  }
  // Left open, standard input never ends: a command reading it blocks until it is signalled.
  if (!options.keep_stdin_open) close(in_pipe[1]);

  RunResult result;
  auto start = std::chrono::steady_clock::now();
  bool signalled = false;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[65536];
  // Loops until both pipes report end of file. A timeout kills the child but keeps the output read
  // so far.
  while (open_fds > 0) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The signal is sent at most once, either after a delay or when the predicate first holds.
    if (!signalled && ((options.signal_after && elapsed >= *options.signal_after) ||
                       (options.signal_when && options.signal_when()))) {
      kill(pid, options.signal);
      signalled = true;
    }
    if (elapsed >= options.timeout) {
      kill(pid, SIGKILL);
      break;
    }
    // A short wait keeps the predicate checked often.
    int wait_ms = options.signal_when && !signalled ? 5 : 50;
    if (poll(fds, 2, wait_ms) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is included so a closed pipe is still read, and its end of file gets noticed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
        continue;
      }
      (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // Reaps the child. The kept-open input is closed only after the child has ended.
  waitpid(pid, &status, 0);
  if (options.keep_stdin_open) close(in_pipe[1]);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  // Parent directories are created first, so a fresh path can be written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace e2e
