#include "cli/tasks/task_session.h"

#include <ostream>

#include "core/context.h"
#include "util/utf8.h"

namespace zorv {

TaskSession TaskSession::Open(const CliContext& context, const std::optional<std::string>& product_option,
                              const CancellationToken& cancel) {
  auto [scope, host] = AuthSessionScope::OpenSignedIn(context);
  ProductSelection selection = ProductService::Require(ProductService::Select(
      product_option, scope.Config.Config, context.GetEnvironmentVariable, context.CurrentDirectory));
  // Made once a request is certain: without a product the command ends here.
  auto session = scope.CreateSession(context, host);
  ResolvedProduct product = ProductService::ResolveAsync(*session, selection, cancel);
  return {std::move(scope), std::move(session), std::move(product)};
}

std::string TaskSession::Host() const { return Scope.Config.Resolver.ResolveHost().SchemeAndAuthority(); }

namespace TaskWarnings {

void Write(std::ostream& writer, const Palette& palette, const std::vector<std::string>& warnings) {
  // Warnings quote names and messages of the portal.
  for (const auto& warning : warnings) writer << palette.Yellow("Warning:") << ' ' << utf8::ForTerminal(warning) << '\n';
}

}  // namespace TaskWarnings
}  // namespace zorv
