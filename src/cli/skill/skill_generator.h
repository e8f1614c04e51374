// The agent skill built from the running command tree and the result records:
// the manifest, and its two renderings, SKILL.md and zorv-skill.json. Only the
// result of each command and the exit codes are fixed tables here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/skill/skill_output.h"
#include "util/record.h"

namespace CLI {
class Option;
}

namespace zorv {

class Command;

namespace SkillGenerator {

SkillManifest BuildManifest(const Command& root);

// Both texts have LF line ends only and end with one; the same manifest gives the same bytes.
std::string RenderSkill(const SkillManifest& manifest);
std::string RenderManifest(const SkillManifest& manifest);

// The listed commands below `command` (itself first when it is the root or has no
// subcommands), depth first in the order they were added; hidden ones left out.
void Collect(const Command& command, const std::vector<std::string>& words, std::vector<ManifestCommand>& list);
// Not hidden, not the built-in help or version option.
bool IsListed(const Command& owner, const CLI::Option* option);
ManifestOption DescribeOption(const CLI::Option* option);
// The properties of a record in their JSON order, nested records to depth 3.
std::vector<ManifestProperty> Describe(const meta::RecordInfo& record, int depth);
std::string DescribeType(const meta::TypeInfo& type);

// The result record of a command path, or nullptr.
const meta::RecordInfo* OutputOf(std::string_view path);
// The shape of a result built from columns, fields or changes, or nullptr.
const std::string* ResultOf(std::string_view path);
const std::vector<ManifestExitCode>& ExitCodes();

}  // namespace SkillGenerator
}  // namespace zorv
