// `zorv api <method> <path>`: a raw request to the ZORV.
#pragma once

namespace zorv {

class Command;
struct CliContext;

namespace ApiCommand {

Command* Create(Command& parent, const CliContext& context);

}  // namespace ApiCommand
}  // namespace zorv
