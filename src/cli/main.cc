// Process entry: installer hooks first, then the normal run.
#include <iostream>
#include <string>
#include <vector>

#include "cli/hooks/install_hooks.h"
#include "cli/output/standard_output.h"
#include "cli/runner.h"
#include "cli/signals.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  zorv::StandardOutput::Install();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (zorv::InstallHooks::IsHookCall(arguments)) {
    if (std::optional<int> code = zorv::InstallHooks::Run(arguments)) return *code;
  }
  zorv::Signals::Install();
  zorv::CliContext context = zorv::CreateDefaultContext();
  int code = zorv::CliRunner::Run(arguments, context, std::nullopt, zorv::ProcessCancellation().Token());
  std::cout.flush();
  return code;
}
