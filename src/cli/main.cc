// Process entry: installer hooks first, then the normal run.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "cli/hooks/install_hooks.h"
#include "cli/output/standard_output.h"
#include "cli/runner.h"
#include "cli/signals.h"
#include "cli/warm_up.h"

namespace {

// A standard descriptor the caller closed gets the null device before zorv opens anything of its
// own; else its first pipe or file would take the number, "-" would read zorv's own pipe and an
// error line could land in one of its files.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: this one, as those below are open.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null > fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  // Over a file-size limit a write then fails with EFBIG and is reported as any failed write,
  // where the signal would end the process at once and leave its temporary files.
  signal(SIGXFSZ, SIG_IGN);
  // Large blocks from the heap, not from fresh mappings: a page of answer
  // moves through several megabyte-sized buffers, and every fresh page costs a
  // fault while freed heap is reused. Peak memory stays the same.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  zorv::StandardOutput::Install();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (zorv::InstallHooks::IsHookCall(arguments)) {
    if (std::optional<int> code = zorv::InstallHooks::Run(arguments)) return *code;
  }
  zorv::Signals::Install();
  zorv::WarmUp::PlanFor(arguments);
  zorv::CliContext context = zorv::CreateDefaultContext();
  int code = zorv::CliRunner::Run(arguments, context, std::nullopt, zorv::ProcessCancellation().Token());
  std::cout.flush();
  zorv::WarmUp::Finish();
  return code;
}
