// A plain-text option with a file variant (--description and --description-file,
// --comment and --comment-file, ...): the text takes \n and \\ escapes, the file
// option reads a file or, with "-", standard input.
#pragma once

#include <optional>
#include <string>

namespace zorv {

struct CliContext;

namespace DescriptionInput {

// The text, or none when neither option was given. QueryException when both are given,
// for a blank file path and for a file that does not exist; other read failures pass.
std::optional<std::string> Read(const CliContext& context, const std::optional<std::string>& text,
                                const std::string& text_option, const std::optional<std::string>& file,
                                const std::string& file_option);

// "\\n" a line feed and "\\\\" one backslash; any other backslash stays.
std::string Unescape(const std::string& text);

}  // namespace DescriptionInput
}  // namespace zorv
