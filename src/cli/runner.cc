/*
 * Turns a command line into an exit code. It builds the command tree for the arguments and answers
 * a lone --version and any --help before parsing with CLI11. Leftover words and parse errors
 * become one usage message, written as JSON or followed by the nearest command's help. Otherwise
 * the action of the deepest parsed subcommand runs. Run wraps every run in CheckOutput, so a
 * failed write to standard output turns into an error exit.
 */
#include "cli/runner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "cli/overview/overview_flow.h"
#include "cli/output/standard_output.h"
#include "cli/version.h"
#include "util/utf8.h"

namespace zorv {

namespace RootCommandFactory {

namespace {

// The groups arrive through a callback, so the full tree and the argument-limited tree share the
// same root, --json flag and --version flag.
std::unique_ptr<Command> Create(const CliContext& context, const std::function<void(Command&)>& add_groups) {
  auto root = std::make_unique<Command>(
      "zorv", "Orvane Calveen CLI - work with the ZORV from the terminal, scripts and AI agents.");
  root->AddGlobalFlag("--json", kJsonDescription);
  root->set_version_flag("--version", CliVersion::Value(), "Show version information");
  add_groups(*root);
  OverviewFlow::AttachTo(*root, context);
  return root;
}

}  // namespace

std::unique_ptr<Command> Create(const CliContext& context) {
  return Create(context, [&](Command& root) { AddCommandGroups(root, context); });
}

std::unique_ptr<Command> Create(const CliContext& context, const std::vector<std::string>& arguments) {
  return Create(context, [&](Command& root) { AddCommandGroupsFor(root, context, arguments); });
}

}  // namespace RootCommandFactory

namespace CliRunner {
namespace {

// Follows the first parsed subcommand at each level and stops at a leaf or at a child that is not
// a Command.
Command* Selected(Command& root) {
  Command* current = &root;
  for (;;) {
    auto parsed = current->get_subcommands();
    if (parsed.empty()) return current;
    auto* next = dynamic_cast<Command*>(parsed.front());
    if (!next) return current;
    current = next;
  }
}

// Parser messages joined once each, in order.
std::string JoinUnique(const std::vector<std::string>& messages) {
  // For example {"A.", "B.", "A."} gives "A. B.".
  std::vector<std::string> seen;
  std::string out;
  for (const auto& m : messages) {
    if (std::find(seen.begin(), seen.end(), m) != seen.end()) continue;
    seen.push_back(m);
    out += (out.empty() ? "" : " ") + m;
  }
  return out;
}

// How the option was typed on the line: the last token that names it ("-H",
// "--header" or "--header=..." gives "--header"); its own name when none does.
std::string AsTyped(const CLI::Option* option, const std::string& name, const std::vector<std::string>& tokens) {
  std::string typed = name;
  if (!option) return typed;
  // Later tokens overwrite earlier ones: for an option with -H and --header, "-H x --header=y"
  // gives "--header". Words after "--" are values and never count.
  for (const auto& token : tokens) {
    if (token == "--") break;
    const std::string word = token.substr(0, token.find('='));
    for (const auto& s : option->get_snames())
      if (word == "-" + s) typed = word;
    for (const auto& l : option->get_lnames())
      if (word == "--" + l) typed = word;
  }
  return typed;
}

std::string Sentence(std::string text) {
  // "bad value" becomes "bad value."; text that already ends in ., ! or ? is kept as it is.
  if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
  return text;
}

// The parser's message as a sentence of its own, naming what was typed.
std::string ParseMessage(const CLI::ParseError& failure, Command& root, const std::vector<std::string>& tokens) {
  const std::string text = failure.what();
  // The option is looked up on the deepest command named anywhere on the line.
  Command* command = DeepestNamed(root, tokens, tokens.size());
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&failure)) {
    // "--header: 1 required TEXT[] missing"
    const std::string name = text.substr(0, text.find(':'));
    // Only option names are rewritten; a positional mismatch falls through to Sentence.
    if (name.rfind("-", 0) == 0)
      return "The option '" + AsTyped(command->get_option_no_throw(name), name, tokens) + "' needs a value.";
  }
  if (dynamic_cast<const CLI::RequiredError*>(&failure)) {
    // "key is required"
    const std::string suffix = " is required";
    // "--key is required" becomes "The option '--key' is required." and "key is required" becomes
    // "The argument 'key' is missing."
    if (text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
      const std::string name = text.substr(0, text.size() - suffix.size());
      if (name.rfind("-", 0) == 0) return "The option '" + name + "' is required.";
      return "The argument '" + name + "' is missing.";
    }
  }
  return Sentence(text);
}

}  // namespace

Command* DeepestNamed(Command& root, const std::vector<std::string>& tokens, size_t end) {
  Command* current = &root;
  // Words that name no subcommand, such as options and their values, are skipped; `end` lets help
  // count only the words before the help token.
  for (size_t i = 0; i < end && i < tokens.size(); ++i) {
    if (tokens[i] == "--") break;
    for (Command* sub : current->Subcommands()) {
      if (sub->get_name() == tokens[i]) {
        current = sub;
        break;
      }
    }
  }
  return current;
}

namespace {

int RunCommand(const std::vector<std::string>& arguments, const CliContext& context, const Invocation& io,
               CancellationToken cancel) {
  // The line that asks only for the version needs no tree and no parse (a parse
  // reports the version by throwing, and the first throw of a run is slow).
  if (arguments.size() == 1 && arguments[0] == "--version") {
    *io.out << CliVersion::Value() << '\n' << std::flush;
    return ExitCodes::Success;
  }
  std::unique_ptr<Command> root = RootCommandFactory::Create(context, arguments);

  // "--help" anywhere wins, also over errors elsewhere on the line.
  for (size_t i = 0; i < arguments.size(); ++i) {
    // After "--" a help word is an argument, not a request for help.
    if (arguments[i] == "--") break;
    if (HelpSupport::IsHelpToken(arguments[i])) {
      // For "zorv products --help list" the help is for `products`, since only the words before
      // the token count.
      Command* target = DeepestNamed(*root, arguments, i);
      HelpSupport::Write(*target, *io.out, context.OutputPalette(), HelpSupport::WidthFor(context, false));
      io.out->flush();
      return ExitCodes::Success;
    }
  }

  ParseResult result;
  result.root = root.get();
  result.tokens = arguments;
  result.io = io;
  result.cancel = cancel;

  // CLI11's vector overload of parse consumes arguments from the back, so they are passed in
  // reverse order.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  std::vector<std::string> errors;
  try {
    root->parse(reversed);
    // Words the parser left over at each level of the chosen chain are reported as errors rather
    // than ignored.
    for (CLI::App* app = root.get(); app;) {
      for (const auto& extra : app->remaining(false)) errors.push_back("Unrecognized command or argument '" + extra + "'.");
      auto subs = app->get_subcommands();
      app = subs.empty() ? nullptr : subs.front();
    }
  } catch (const CLI::CallForVersion&) {
    *io.out << CliVersion::Value() << '\n' << std::flush;
    return ExitCodes::Success;
  } catch (const CLI::ParseError& e) {
    errors.push_back(ParseMessage(e, *root, arguments));
  }
  if (!errors.empty()) {
    for (auto& e : errors) e = utf8::Repair(e);
    std::string message = JoinUnique(errors);
    // The flag is found by a raw scan because the parse failed; an occurrence after "--" also
    // counts.
    const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
    if (json) {
      // In JSON mode the usage hint is added to the message, and no help text is written.
      return CommandSupport::WriteError(*io.err, true, "usage", message + " Run 'zorv --help' for usage.",
                                        ExitCodes::Usage);
    }
    const Palette palette = context.ErrorPalette();
    // In text mode the error is followed by a blank line and the help of the deepest named
    // command, all on standard error.
    CommandSupport::WriteError(*io.err, false, "usage", message, ExitCodes::Usage, &palette);
    *io.err << '\n';
    Command* target = DeepestNamed(*root, arguments, arguments.size());
    HelpSupport::Write(*target, *io.err, palette, HelpSupport::WidthFor(context, true));
    io.err->flush();
    return ExitCodes::Usage;
  }

  result.command = Selected(*root);
  const auto& action = result.command->GetAction();
  // A command without an action ends with success and no output.
  if (!action) return ExitCodes::Success;
  try {
    int code = action(result);
    io.out->flush();
    return code;
  } catch (const std::exception& e) {
    // Output written before the throw is flushed before the error is reported.
    io.out->flush();
    return CommandSupport::WriteUnhandled(*io.err, e);
  }
}

// The one check for every command: output that could not be written ends the
// run with an error. A reader that went away (a closed pipe) is no error.
int CheckOutput(int code, const std::vector<std::string>& arguments, const CliContext& context,
                const Invocation& io) {
  io.out->flush();
  // A stream that stayed good keeps the command's own exit code.
  if (*io.out) return code;
  const int error = StandardOutput::FailureError(*io.out);
  if (error == EPIPE) return code;
  const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
  const Palette palette = context.ErrorPalette();
  // Any other write failure replaces the command's code with an error that names the system
  // message.
  return CommandSupport::WriteError(*io.err, json, "error",
                                    std::string("Cannot write the output: ") + std::strerror(error), ExitCodes::Error,
                                    &palette);
}

}  // namespace

int Run(const std::vector<std::string>& arguments, const CliContext& context, std::optional<Invocation> invocation,
        CancellationToken cancel) {
  // Without an invocation, the run writes to std::cout and std::cerr.
  Invocation io = invocation.value_or(Invocation{&std::cout, &std::cerr});
  return CheckOutput(RunCommand(arguments, context, io, std::move(cancel)), arguments, context, io);
}

}  // namespace CliRunner
}  // namespace zorv
