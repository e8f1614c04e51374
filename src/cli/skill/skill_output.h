// The agent skill's records: the manifest that describes every command, its
// options, results and exit codes, and the state of the installed skill folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/record.h"

namespace zorv {

struct ManifestArgument {
  std::string Name;
  std::string Description;
  bool Required = false;

  bool operator==(const ManifestArgument&) const = default;
};

struct ManifestOption {
  std::string Name;  // "--target"
  std::vector<std::string> Aliases;
  std::string Type;  // "flag", "integer", "string[]" or "string"
  std::string Description;
  bool Required = false;

  bool operator==(const ManifestOption&) const = default;
};

struct ManifestCommand {
  std::string Path;  // "tasks time add"; empty for the root
  std::string Description;
  std::vector<ManifestArgument> Arguments;
  std::vector<ManifestOption> Options;
  std::optional<std::string> Output;  // the result record's name
  std::optional<std::string> Result;  // the shape of a result built from columns or fields

  bool operator==(const ManifestCommand&) const = default;
};

struct ManifestExitCode {
  int Code = 0;
  std::string Name;
  std::optional<std::string> ErrorCode;
  std::string Meaning;

  bool operator==(const ManifestExitCode&) const = default;
};

struct ManifestProperty {
  std::string Name;
  std::string Type;
  std::optional<std::vector<ManifestProperty>> Properties;  // a nested record's properties

  bool operator==(const ManifestProperty&) const = default;
};

struct ManifestOutput {
  std::string Name;
  std::vector<ManifestProperty> Properties;

  bool operator==(const ManifestOutput&) const = default;
};

struct SkillManifest {
  int SchemaVersion = 1;
  std::string Name;
  std::string Version;
  std::string Description;
  std::string Executable;
  std::vector<ManifestOption> GlobalOptions;
  std::vector<ManifestCommand> Commands;
  std::vector<ManifestExitCode> ExitCodes;
  std::vector<ManifestOutput> Outputs;

  bool operator==(const SkillManifest&) const = default;
};

struct SkillTargetOutput {
  std::string Target;  // an agent target or "dir"
  std::string Path;    // the absolute skill folder
  std::string State;
  std::optional<std::string> InstalledVersion;  // as found before any write

  bool operator==(const SkillTargetOutput&) const = default;
};

struct SkillTargetsOutput {
  std::string Version;
  bool UpToDate = false;
  std::vector<SkillTargetOutput> Targets;

  bool operator==(const SkillTargetsOutput&) const = default;
};

}  // namespace zorv

ZORV_RECORD(zorv::ManifestArgument, Name, Description, Required);
ZORV_RECORD(zorv::ManifestOption, Name, Aliases, Type, Description, Required);
ZORV_RECORD(zorv::ManifestCommand, Path, Description, Arguments, Options, Output, Result);
ZORV_RECORD(zorv::ManifestExitCode, Code, Name, ErrorCode, Meaning);
ZORV_RECORD(zorv::ManifestProperty, Name, Type, Properties);
ZORV_RECORD(zorv::ManifestOutput, Name, Properties);
ZORV_RECORD(zorv::SkillManifest, SchemaVersion, Name, Version, Description, Executable, GlobalOptions, Commands,
            ExitCodes, Outputs);
ZORV_RECORD(zorv::SkillTargetOutput, Target, Path, State, InstalledVersion);
ZORV_RECORD(zorv::SkillTargetsOutput, Version, UpToDate, Targets);
