#include "cli/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "util/atomic_file.h"
#include "util/cancellation.h"

namespace zorv::Signals {
namespace {

const CancellationSource* g_source = nullptr;
volatile sig_atomic_t g_exit_code = 130;
volatile sig_atomic_t g_armed = 0;

// The process ends here without unwinding, so no destructor removes what it half wrote.
void OnAlarm(int) {
  RemoveTemporaryFilesNow();
  _exit(g_exit_code);
}

void OnSignal(int sig) {
  if (sig != SIGINT) g_exit_code = 128 + sig;
  g_source->Cancel();
  if (!g_armed) {
    g_armed = 1;
    alarm(2);
  }
}

}  // namespace

void Install() {
  g_source = &ProcessCancellation();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnSignal;
  sa.sa_flags = 0;  // no SA_RESTART: blocking reads return EINTR and see the cancellation
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // The terminal closed: the same as SIGTERM, unless the caller ignores it (nohup).
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) sigaction(SIGHUP, &sa, nullptr);
  struct sigaction alarm_action {};
  sigemptyset(&alarm_action.sa_mask);
  alarm_action.sa_handler = OnAlarm;
  sigaction(SIGALRM, &alarm_action, nullptr);
}

}  // namespace zorv::Signals
