/*
 * Turns a text option or its file twin into one text. The file option reads standard input for
 * "-". Otherwise it reads the named file, drops a leading byte-order mark and repairs the bytes as
 * UTF-8. The text option goes through Unescape instead.
 */
#include "cli/tasks/description_input.h"

#include "cli/console.h"
#include "core/context.h"
#include "core/errors.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv::DescriptionInput {

std::optional<std::string> Read(const CliContext& context, const std::optional<std::string>& text,
                                const std::string& text_option, const std::optional<std::string>& file,
                                const std::string& file_option) {
  // Giving both options is refused before anything is read, so standard input is not consumed on
  // that error.
  if (text && file) throw QueryException("Use either " + text_option + " or " + file_option + ", not both.");
  if (file) {
    // Standard input is returned as read, without the byte-order mark removal and UTF-8 repair
    // that a named file gets.
    if (*file == "-") return context.Input->ReadAllStandardInput();
    if (text::IsBlank(*file))
      throw QueryException(file_option + " needs a file path (or '-' to read standard input).");
    std::optional<std::string> bytes =
        ReadNamedFile(context, *file, "The file '" + *file + "' (given to " + file_option + ")");
    if (!bytes) throw QueryException("The file '" + *file + "' (given to " + file_option + ") does not exist.");
    std::string_view content = *bytes;
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);  // a byte-order mark is not text
    return utf8::Repair(content);
  }
  if (text) return Unescape(*text);
  return std::nullopt;
}

std::string Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by another backslash or n is an escape, and a trailing lone
    // backslash is copied. Input backslash, backslash, n gives one backslash then n, because the
    // pair is consumed before the n is seen.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == 'n')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace zorv::DescriptionInput
