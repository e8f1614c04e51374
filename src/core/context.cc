#include "core/context.h"

#include <algorithm>

namespace zorv {

int CliContext::TableWidth() const { return OutputRedirected ? 400 : std::max(60, WindowWidth); }

int CliContext::DetailWidth() const {
  if (OutputRedirected) return 120;
  return std::clamp(WindowWidth <= 0 ? 120 : WindowWidth, 60, 160);
}

}  // namespace zorv
