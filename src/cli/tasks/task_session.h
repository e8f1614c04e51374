// What every task command opens before its first request: the signed-in session
// and the chosen product.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/auth/auth_session_scope.h"
#include "core/products/product_service.h"
#include "util/cancellation.h"
#include "util/palette.h"

namespace zorv {

class ZorvApiSession;

struct TaskSession {
  AuthSessionScope Scope;
  std::shared_ptr<ZorvApiSession> Session;
  ResolvedProduct Product;

  // The session ("Not signed in..." without one), then the product of --product, the
  // environment, the folder or the default (usage error without one), resolved.
  static TaskSession Open(const CliContext& context, const std::optional<std::string>& product_option,
                          const CancellationToken& cancel);

  // The configured host's scheme and authority, the base of task page addresses.
  std::string Host() const;
};

namespace TaskWarnings {

// One line per warning: "Warning:" in yellow, a space and the text.
void Write(std::ostream& writer, const Palette& palette, const std::vector<std::string>& warnings);

}  // namespace TaskWarnings
}  // namespace zorv
