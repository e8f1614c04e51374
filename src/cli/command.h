// The command tree: CLI11 apps that carry an action, and option helpers that
// record each option's value kind so help and the agent skill can read it back.
#pragma once

#include <CLI/App.hpp>
#include <CLI/Error.hpp>
#include <CLI/Option.hpp>

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "util/cancellation.h"

namespace zorv {

class Command;

// Value kinds of options, as help and the agent skill name them.
enum class ValueKind { Flag, Integer, Text, TextList, Other };

struct Invocation {
  std::ostream* out;
  std::ostream* err;
};

// What one parse produced: the command to run, the raw tokens and the writers.
struct ParseResult {
  Command* root = nullptr;
  Command* command = nullptr;
  std::vector<std::string> tokens;  // the arguments after the program name
  Invocation io{};
  CancellationToken cancel;

  std::ostream& Out() const { return *io.out; }
  // The global "--json" flag, given after any command of the chain.
  bool Json() const;
  std::ostream& Err() const { return *io.err; }

  // Option values; nullopt / empty when the option was not given.
  static bool Flag(const CLI::Option* option);
  static std::optional<int> Int(const CLI::Option* option);
  static std::optional<std::string> Text(const CLI::Option* option);
  static std::vector<std::string> Texts(const CLI::Option* option);
  static std::vector<int> Ints(const CLI::Option* option);
};

class Command : public CLI::App {
 public:
  using Action = std::function<int(const ParseResult&)>;

  Command(std::string name, std::string description);

  // Adds a subcommand; the tree owns it.
  Command* AddCommand(const std::string& name, const std::string& description);

  void SetAction(Action action) { action_ = std::move(action); }
  const Action& GetAction() const { return action_; }

  // `names` as CLI11 takes them: "--limit" or "-t,--target".
  CLI::Option* AddFlag(const std::string& names, const std::string& description);
  CLI::Option* AddInt(const std::string& names, const std::string& description);
  CLI::Option* AddText(const std::string& names, const std::string& description);
  // Repeatable: one value per occurrence.
  CLI::Option* AddTexts(const std::string& names, const std::string& description);
  // Repeatable whole numbers: one per occurrence, no comma lists.
  CLI::Option* AddInts(const std::string& names, const std::string& description);
  // A positional argument taking exactly one value.
  CLI::Option* AddArgument(const std::string& name, const std::string& description, bool required = true);
  // A required positional argument taking one value or more.
  CLI::Option* AddArguments(const std::string& name, const std::string& description);

  // The global "--json": added to the root and repeated on every command below it, so
  // it is accepted after any command; only the root's copy is "own".
  void AddGlobalFlag(const std::string& name, const std::string& description);
  bool IsInherited(const CLI::Option* option) const;
  // True when a global flag of this name was given on any command of the parsed chain.
  bool GlobalFlagGiven(const std::string& name) const;

  Command* ParentCommand() const;
  std::vector<Command*> Subcommands() const;
  // Own options (not positionals) in declaration order, inherited global ones last.
  std::vector<CLI::Option*> OptionsInOrder() const;
  std::vector<CLI::Option*> Arguments() const;
  bool IsHidden() const { return get_group().empty(); }

  static ValueKind KindOf(const CLI::Option* option);

  // Names from the root down to this command, without the program name.
  std::vector<std::string> Path() const;

 private:
  struct Global {
    std::string name;
    std::string description;
  };
  void PropagateGlobals(Command* child);

  Action action_;
  std::vector<Global> globals_;
  std::vector<const CLI::Option*> inherited_;
};

}  // namespace zorv
