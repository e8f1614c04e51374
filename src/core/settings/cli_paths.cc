/*
 * Works out the configuration and home folders from the environment and the password database, and
 * joins relative paths to a base.
 */
#include "core/settings/cli_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "core/errors.h"

namespace zorv::CliPaths {
namespace {

bool Blank(const std::optional<std::string>& v) {
  return !v || std::all_of(v->begin(), v->end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::string Absolute(const std::string& path, const std::string& base) {
  // An empty path, or an empty base, gives the path unchanged. Example: "a" joined to "/x/" gives
  // "/x/a", and joined to "/x" also gives "/x/a".
  if (path.empty() || path.front() == '/') return path;
  if (base.empty()) return path;
  return base.back() == '/' ? base + path : base + "/" + path;
}

std::string ConfigDirectory(const EnvReader& env, const std::string& current_directory, const std::string& home) {
  if (auto dir = env("ZORV_CLI_CONFIG_DIR"); !Blank(dir)) return Absolute(*dir, current_directory);
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to .config under the home
  // folder.
  if (auto xdg = env("XDG_CONFIG_HOME"); !Blank(xdg) && xdg->front() == '/') {
    base = *xdg;
  } else {
    base = home + "/.config";
  }
  return base + "/Orvane/CalveenCli";
}

std::string HomeDirectory(const EnvReader& env) {
  if (auto home = env("HOME"); !Blank(home)) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  // The root is the last resort, when HOME is blank and the password database gives no home
  // folder.
  return "/";
}

void RequireHomeFolder(const std::string& home, const std::string& advice) {
  struct stat st {};
  if (home.empty() || home.front() != '/' || stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw CliException::Usage("The home folder '" + home + "' is not an absolute path of an existing folder. " +
                              advice);
}

}  // namespace zorv::CliPaths
