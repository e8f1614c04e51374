// The command groups under the root, in their order: auth, config, skill,
// products, tasks, errors, api.
#pragma once

#include <string>
#include <vector>

namespace zorv {

class Command;
struct CliContext;

void AddCommandGroups(Command& root, const CliContext& context);

// Only what a run with these arguments can reach: the one group they name, none
// for a line that only asks for the version, else every group. A run uses one
// path of the tree; building the rest costs more than the run's own work.
void AddCommandGroupsFor(Command& root, const CliContext& context, const std::vector<std::string>& arguments);

}  // namespace zorv
