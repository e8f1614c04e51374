/*
 * Builds a command's help as plain text and then colours it. Render collects rows for arguments,
 * options and visible subcommands, and Section aligns their labels into one column and wraps the
 * descriptions. Colorize then scans the finished text line by line, remembers the last heading,
 * and lets ColorizeEntry colour entry names. Because Colorize reads the layout back (two-space
 * indent, two-space gap before a description), Render's format and ColorizeEntry must stay in
 * step.
 */
#include "cli/help.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <unistd.h>

#include "cli/command.h"
#include "cli/output/text_layout.h"
#include "core/context.h"
#include "util/utf8.h"

namespace zorv::HelpSupport {
namespace {

struct Row {
  std::string left;
  std::string right;
};

// Short names come first, then long ones, followed by a value placeholder only for non-flag
// options that take a value: "-o, --output <output>". The placeholder uses the first long name, or
// the first short name when there is none.
std::string OptionLabel(const CLI::Option* opt) {
  std::vector<std::string> names;
  for (const auto& s : opt->get_snames()) names.push_back("-" + s);
  for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
  std::string label;
  for (size_t i = 0; i < names.size(); ++i) label += (i ? ", " : "") + names[i];
  if (Command::KindOf(opt) != ValueKind::Flag && opt->get_expected_max() > 0) {
    std::string value = opt->get_lnames().empty() ? opt->get_snames().front() : opt->get_lnames().front();
    label += " <" + value + ">";
  }
  return label;
}

std::string ArgumentLabel(const CLI::Option* opt) { return "<" + opt->get_name() + ">"; }

// Lines of at most `width` display columns; 0 breaks lines only at line feeds.
std::vector<std::string> Wrap(const std::string& text, int width) {
  return TextLayout::Wrap(text, width > 0 ? width : std::numeric_limits<int>::max());
}

void Section(std::string& out, const std::string& heading, const std::vector<Row>& rows, int width) {
  if (rows.empty()) return;
  out += heading + "\n";
  size_t left = 0;
  for (const auto& r : rows) left = std::max(left, static_cast<size_t>(utf8::DisplayWidth(r.left)));
  // The indent is the two-space lead plus the widest label plus a two-space gap. A widest label of
  // 10 columns gives an indent of 14, so at width 80 descriptions wrap at 66, and never below 20.
  // A width of 0 gives desc_width 0, which means no wrapping.
  const size_t indent = 2 + left + 2;
  int desc_width = width > 0 ? std::max(20, width - static_cast<int>(indent)) : 0;
  for (const auto& r : rows) {
    std::string line = "  " + r.left;
    auto lines = Wrap(r.right, desc_width);
    // An entry without a description gets no padding, so the line has no trailing spaces.
    if (r.right.empty()) {
      out += line + "\n";
      continue;
    }
    // Padding is counted in display columns, so labels holding multi-byte UTF-8 still line up.
    line.append(left - utf8::DisplayWidth(r.left) + 2, ' ');
    out += line + lines[0] + "\n";
    for (size_t i = 1; i < lines.size(); ++i) out += std::string(indent, ' ') + lines[i] + "\n";
  }
  out += "\n";
}

// Strips trailing carriage returns so colouring sees only the text. One "\r" is kept in suffix to
// be put back after the coloured line.
std::string Trimmed(std::string_view line, std::string& suffix) {
  size_t end = line.size();
  while (end > 0 && line[end - 1] == '\r') --end;
  suffix = end < line.size() ? "\r" : "";
  return std::string(line.substr(0, end));
}

}  // namespace

bool IsHelpToken(std::string_view token) { return token == "--help" || token == "-h" || token == "-?"; }

std::string Render(const Command& command, int width) {
  std::string out;
  if (!command.get_description().empty()) {
    out += "Description:\n";
    // Wraps two columns short of the width to make room for the two-space indent.
    for (const auto& l : Wrap(command.get_description(), width > 0 ? width - 2 : 0)) out += "  " + l + "\n";
    out += "\n";
  }

  std::string usage = "zorv";
  for (const auto& name : command.Path()) usage += " " + name;
  for (const CLI::Option* arg : command.Arguments()) usage += " " + ArgumentLabel(arg);
  bool has_commands = false;
  // Hidden subcommands neither add "[command]" here nor appear under Commands.
  for (const Command* sub : command.Subcommands())
    if (!sub->IsHidden()) has_commands = true;
  if (has_commands) usage += " [command]";
  usage += " [options]";
  out += "Usage:\n  " + usage + "\n\n";

  std::vector<Row> args;
  for (const CLI::Option* arg : command.Arguments()) args.push_back({ArgumentLabel(arg), arg->get_description()});
  Section(out, "Arguments:", args, width);

  std::vector<Row> options;
  for (const CLI::Option* opt : command.OptionsInOrder()) {
    // Options with an empty group are left out of the help.
    if (opt->get_group().empty()) continue;
    std::string desc = opt->get_description();
    if (opt->get_required()) desc += desc.empty() ? "(REQUIRED)" : " (REQUIRED)";
    options.push_back({OptionLabel(opt), desc});
  }
  // Added by hand, so the help entry is always the last option listed.
  options.push_back({"-?, -h, --help", "Show help and usage information"});
  Section(out, "Options:", options, width);

  std::vector<Row> commands;
  for (const Command* sub : command.Subcommands()) {
    if (sub->IsHidden()) continue;
    std::string left = sub->get_name();
    for (const CLI::Option* arg : sub->Arguments()) left += " " + ArgumentLabel(arg);
    commands.push_back({left, sub->get_description()});
  }
  Section(out, "Commands:", commands, width);
  return out;
}

std::string ColorizeEntry(std::string_view line, std::string_view section, const Palette& palette) {
  // On the usage line, everything after the two-space indent is cyan.
  if (section == "Usage:") return "  " + palette.Wrap("36", line.substr(2));
  if (section == "Options:" || section == "Arguments:" || section == "Commands:") {
    // A third character that is a space marks a wrapped description line indented past the labels;
    // it stays plain.
    if (line.size() > 2 && line[2] == ' ') return std::string(line);
    // The name ends at the first double space after the indent. An entry with no description has
    // no such gap and stays plain.
    size_t gap = line.find("  ", 2);
    if (gap == std::string_view::npos) return std::string(line);
    return "  " + palette.Wrap("36", line.substr(2, gap - 2)) + std::string(line.substr(gap));
  }
  return std::string(line);
}

std::string Colorize(std::string_view help, const Palette& palette) {
  std::string out;
  std::string section;
  size_t start = 0;
  bool first = true;
  // Splits on line feeds. The piece after a final line feed is processed too, so the output keeps
  // exactly as many line breaks as the input.
  while (true) {
    size_t nl = help.find('\n', start);
    std::string_view line = help.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!first) out += '\n';
    first = false;
    std::string suffix;
    std::string trimmed = Trimmed(line, suffix);
    bool blank = trimmed.find_first_not_of(' ') == std::string::npos;
    // A line that is not indented and ends with ':' (e.g. "Options:") is bold and becomes the
    // current section. Under "Description:", ColorizeEntry returns lines unchanged.
    if (!trimmed.empty() && trimmed[0] != ' ' && trimmed.back() == ':') {
      out += palette.Wrap("1", trimmed) + suffix;
      section = trimmed;
    } else if (trimmed.size() >= 2 && trimmed.compare(0, 2, "  ") == 0 && !blank) {
      out += ColorizeEntry(trimmed, section, palette) + suffix;
    } else {
      // Lines that are not entries are copied as they were, carriage return included.
      out += line;
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

void Write(const Command& command, std::ostream& writer, const Palette& palette, int width) {
  writer << Colorize(Render(command, width), palette);
}

int WidthFor(const CliContext& context, bool to_error_stream) {
  // For standard error the terminal is checked directly; for standard output the context's
  // redirection flag decides.
  if (to_error_stream) return isatty(STDERR_FILENO) ? context.WindowWidth : 0;
  return context.OutputRedirected ? 0 : context.WindowWidth;
}

void ShowHelpWithoutSubcommand(Command& command, const CliContext& context) {
  // The command is captured by reference, so it must outlive the parse that runs this action; the
  // context is copied into the lambda.
  command.SetAction([&command, context](const ParseResult& result) {
    Write(command, result.Out(), context.OutputPalette(), WidthFor(context, false));
    return 0;
  });
}

}  // namespace zorv::HelpSupport
