// Process entry: installer hooks first, then the normal run.
#include <iostream>
#include <string>
#include <vector>

#include "cli/runner.h"
#include "cli/signals.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  zorv::Signals::Install();
  zorv::CliContext context = zorv::CreateDefaultContext();
  int code = zorv::CliRunner::Run(arguments, context, std::nullopt, zorv::ProcessCancellation().Token());
  std::cout.flush();
  return code;
}
