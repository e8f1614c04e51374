// The command groups under the root, in their order: auth, config, skill,
// products, tasks, errors, api.
#pragma once

namespace zorv {

class Command;
struct CliContext;

void AddCommandGroups(Command& root, const CliContext& context);

}  // namespace zorv
