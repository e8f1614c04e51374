// `zorv auth logout`: revoke the session at the portal and delete the stored tokens.
#pragma once

namespace zorv {

class Command;
struct CliContext;

namespace LogoutCommand {

Command* Create(Command& parent, const CliContext& context);

}  // namespace LogoutCommand
}  // namespace zorv
