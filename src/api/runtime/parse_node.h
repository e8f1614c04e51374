// Turns an answer body into the JSON node that models are read from. The
// session wraps the JSON factory to repair the portal's time stamps first.
#pragma once

#include <string>
#include <string_view>

#include "util/json.h"

namespace zorv {

class ParseNodeFactory {
 public:
  virtual ~ParseNodeFactory() = default;
  virtual std::string ValidContentType() const = 0;
  // The root node of `content`; throws JsonReadError when it is not one JSON document.
  virtual Json GetRootParseNode(std::string_view content_type, std::string_view content) const = 0;
};

class JsonParseNodeFactory : public ParseNodeFactory {
 public:
  // Deeper documents are refused rather than parsed: no answer nests this far.
  static constexpr int kMaxDepth = 256;

  std::string ValidContentType() const override { return "application/json"; }
  Json GetRootParseNode(std::string_view content_type, std::string_view content) const override;
};

}  // namespace zorv
