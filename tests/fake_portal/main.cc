// Runs the fake portal on its own, for trying zorv by hand:
//   fake_portal_server [port]   then   ZORV_HOST=http://127.0.0.1:PORT zorv ...
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "fake_portal/fake_portal.h"

int main(int argc, char** argv) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  int port = argc > 1 ? std::atoi(argv[1]) : 0;
  fake::FakePortal portal(port);
  std::cout << portal.BaseUrl() << std::endl;
  int sig = 0;
  sigwait(&set, &sig);
  return 0;
}
