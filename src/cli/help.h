// Help text of any command, and its colouring: headings bold, entry names and the usage line cyan.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "util/palette.h"

namespace zorv {

class Command;
struct CliContext;
struct ParseResult;

namespace HelpSupport {

// "--help" and its short forms, which show help wherever they stand before "--".
bool IsHelpToken(std::string_view token);

// Plain help: "Description:", "Usage:", "Arguments:", "Options:", "Commands:" sections,
// entries indented by two spaces; descriptions wrap at `width` (0: no wrapping).
std::string Render(const Command& command, int width);

std::string Colorize(std::string_view help, const Palette& palette);
std::string ColorizeEntry(std::string_view line, std::string_view section, const Palette& palette);

void Write(const Command& command, std::ostream& writer, const Palette& palette, int width);

// Gives a group the action of writing its coloured help to standard output (exit code 0).
void ShowHelpWithoutSubcommand(Command& command, const CliContext& context);

// Width at which help wraps for a context: the window width on a terminal, none when redirected.
int WidthFor(const CliContext& context, bool to_error_stream);

}  // namespace HelpSupport
}  // namespace zorv
