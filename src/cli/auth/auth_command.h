// `zorv auth`: sign in, sign out and show the session.
#pragma once

namespace zorv {

class Command;
struct CliContext;

namespace AuthCommand {

Command* Create(Command& parent, const CliContext& context);

}  // namespace AuthCommand
}  // namespace zorv
