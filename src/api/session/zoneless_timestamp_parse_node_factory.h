// The session's reader of answers: the portal writes the "startedAt" and
// "endedAt" time stamps of time records without a zone although they are UTC;
// they get their "Z" before the answer is read into a model.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "api/runtime/parse_node.h"

namespace zorv {

class ZonelessTimestampParseNodeFactory final : public ParseNodeFactory {
 public:
  explicit ZonelessTimestampParseNodeFactory(std::shared_ptr<const ParseNodeFactory> inner);

  std::string ValidContentType() const override { return inner_->ValidContentType(); }
  Json GetRootParseNode(std::string_view content_type, std::string_view content) const override;

  // "application/json" for any type with "+json" in it (problem answers), else the type unchanged.
  static std::string Normalize(std::string_view content_type);

  // Appends "Z" inside the quotes of every value matching, without regard to case,
  //   "(startedAt|endedAt)"\s*:\s*"dddd-dd-ddTdd:dd:dd(.d+)?"
  // Values with a zone, other properties and texts elsewhere stay as they are.
  static std::string Mark(std::string_view text);

 private:
  std::shared_ptr<const ParseNodeFactory> inner_;
};

}  // namespace zorv
