// A run context for unit tests: no real environment, terminal or home folder.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/context.h"

namespace zorv::testing {

// Reports redirected input by default and returns stdin_text as the whole of standard input;
// prompts get no line and secrets read empty.
class ScriptedInput : public ICliInput {
 public:
  std::string stdin_text;
  bool redirected = true;
  bool IsInputRedirected() const override { return redirected; }
  std::string ReadAllStandardInput() override { return stdin_text; }
  std::optional<std::string> ReadLine(std::string_view) override { return std::nullopt; }
  std::string ReadSecret(std::string_view) override { return {}; }
};

inline CliContext TestContext(std::map<std::string, std::string> env = {}, bool colors = false) {
  CliContext context;
  // The map sits behind a shared_ptr so the captured copy stays valid in every copy of the
  // returned context.
  auto shared_env = std::make_shared<std::map<std::string, std::string>>(std::move(env));
  context.GetEnvironmentVariable = [shared_env](std::string_view name) -> std::optional<std::string> {
    auto it = shared_env->find(std::string(name));
    if (it == shared_env->end()) return std::nullopt;
    return it->second;
  };
  // Fixed paths stand in for the machine's config, working and home folders.
  context.ConfigDirectory = "/nonexistent/zorv-test-config";
  context.CurrentDirectory = "/nonexistent/zorv-test-cwd";
  context.HomeDirectory = "/nonexistent/zorv-test-home";
  context.Input = std::make_shared<ScriptedInput>();
  context.OutputColors = colors;
  context.ErrorColors = colors;
  context.OutputRedirected = true;
  // Output counts as redirected with width 0, and both streams take their colors from the colors
  // argument.
  context.WindowWidth = 0;
  return context;
}

}  // namespace zorv::testing
