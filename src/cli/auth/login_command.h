// `zorv auth login`: sign in and store the session.
#pragma once

namespace zorv {

class Command;
struct CliContext;

namespace LoginCommand {

Command* Create(Command& parent, const CliContext& context);

}  // namespace LoginCommand
}  // namespace zorv
