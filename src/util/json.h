// JSON text for everything zorv writes: one escaping and indentation rule for
// results, errors, settings and skill files.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

using Json = nlohmann::ordered_json;

namespace json {

// Appends `s` as a quoted JSON string. Non-ASCII characters and the
// HTML-sensitive ones are written as \uXXXX (UTF-16, upper-case hex);
// invalid UTF-8 becomes U+FFFD.
void AppendString(std::string& out, std::string_view s);

// Shortest text that reads back as the same double; integral values have no ".0".
std::string FormatDouble(double value);

// A whole number within the signed 32-bit range, written without fraction or exponent;
// nullopt for any other value.
std::optional<int32_t> Int32(const Json& value);

// The document indented by two spaces, "key": value, LF line ends, no final line break.
std::string Write(const Json& value);

// Write() followed by one line break: one document as printed by a command.
std::string Document(const Json& value);

// Members one object may hold. Far above any real answer (a task has about a hundred),
// so a hostile object of millions is refused as soon as it passes this, not built.
constexpr std::size_t kMaxMembers = 200'000;
// What TryParse reports for an object of more members.
extern const std::string kTooManyMembers;

// Parses text; nullopt on any syntax error. Nesting deeper than `max_depth`, a number
// beyond the range of a double and an object of more than kMaxMembers count as errors.
std::optional<Json> TryParse(std::string_view text, int max_depth = 256);

// As TryParse; on failure `error` receives the parser's description of the fault
// ("syntax error while parsing value - ...", with line and column).
std::optional<Json> TryParse(std::string_view text, int max_depth, std::string& error);

// As TryParse, for a reader that checks each member of the root object in document
// order: a key the root object repeats stays at each of its places with each of its
// values (nested objects keep the usual rule). Such a root is only to be walked
// member by member; a look-up by key finds the first place.
std::optional<Json> TryParseEachMember(std::string_view text, int max_depth, std::string& error);

}  // namespace json
}  // namespace zorv
