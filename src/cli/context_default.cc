#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <system_error>

#include "cli/console.h"
#include "cli/runner.h"
#include "cli/warm_up.h"
#include "core/auth/zorv_auth_api.h"
#include "core/auth/zorv_client_factory.h"
#include "core/session/secret_protector.h"
#include "core/settings/cli_paths.h"

namespace zorv {
namespace {

std::optional<std::string> ProcessEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

// "." when the folder has no path any more (it was removed while zorv started in it).
std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&std::free)> real(getcwd(nullptr, 0), &std::free);
  if (!real) return ".";
  // $PWD keeps the folder as the user reached it (symbolic links not resolved).
  const char* pwd = std::getenv("PWD");
  struct stat a {}, b {};
  if (pwd && *pwd == '/' && stat(pwd, &a) == 0 && stat(".", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    return pwd;
  return real.get();
}

}  // namespace

CliContext CreateDefaultContext() {
  CliContext context;
  context.GetEnvironmentVariable = &ProcessEnv;
  context.CurrentDirectory = CurrentFolder();
  context.HomeDirectory = CliPaths::HomeDirectory(context.GetEnvironmentVariable);
  context.ConfigDirectory =
      CliPaths::ConfigDirectory(context.GetEnvironmentVariable, context.CurrentDirectory, context.HomeDirectory);
  // A client is made only for a request that follows: the moment to load libcurl.
  context.HttpClientFactory = [] {
    WarmUp::Start();
    return ZorvClientFactory::CreateHttpClient();
  };
  context.AuthApiFactory = [](const std::string& host) {
    std::optional<Uri> uri = Uri::Parse(host);
    if (!uri) throw std::invalid_argument("Not a host address: " + host);
    return ZorvClientFactory::CreateAnonymousAuthApi(*uri);
  };
  context.SecretProtectorFactory = [folder = context.ConfigDirectory] {
    return SecretProtector::CreateDefault(folder);
  };
  context.Input = std::make_shared<ConsoleInput>();
  context.OutputColors = ConsoleColors::IsSupported(false);
  context.ErrorColors = ConsoleColors::IsSupported(true);
  context.OutputRedirected = !Terminal::IsTty(STDOUT_FILENO);
  context.WindowWidth = Terminal::Width(context.OutputRedirected ? STDERR_FILENO : STDOUT_FILENO);
  return context;
}

}  // namespace zorv
