#include "api/runtime/parse_node.h"

#include "api/runtime/api_exception.h"

namespace zorv {

Json JsonParseNodeFactory::GetRootParseNode(std::string_view, std::string_view content) const {
  // The body is read as JSON whatever its declared type: the portal labels some
  // JSON answers text/plain.
  std::string error;
  auto node = json::TryParse(content, kMaxDepth, error);
  if (!node && error == json::kTooManyMembers)
    throw JsonReadError("The answer holds an object of more than " + std::to_string(json::kMaxMembers) +
                        " members, more than zorv reads.");
  if (!node) throw JsonReadError("The answer is not valid JSON.");
  return std::move(*node);
}

}  // namespace zorv
