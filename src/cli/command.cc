/*
 * Wraps CLI11 so that each Command is an App carrying an action, and options are created through
 * helpers that stamp a type name (FLAG, INT, TEXT, TEXT[]) which KindOf later reads back. Global
 * flags are kept in a list on each command and copied as real flags onto subcommands, both when a
 * subcommand is added and when a global is added, so they parse after any command. ParseResult
 * reads option values back from the last occurrence and checks the whole parsed chain for globals.
 */
#include "cli/command.h"

#include <CLI/CLI.hpp>  // the out-of-line parts of the parser (formatter, config) live here

#include <charconv>
#include <climits>

namespace zorv {
namespace {

// KindOf compares the prefix of an option's type name against these, so a new value kind needs
// both a constant here and a branch there.
constexpr const char* kFlag = "FLAG";
constexpr const char* kInt = "INT";
constexpr const char* kText = "TEXT";
constexpr const char* kTexts = "TEXT[]";

// Whole numbers that fit 32 bits; the parser reports anything else.
std::string CheckInt(std::string& value) {
  int parsed;
  const char* begin = value.data();
  const char* end = begin + value.size();
  // A leading '+' is skipped because from_chars rejects it; "+7" and "-3" pass.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, parsed);
  // Rejects empty text, trailing junk and out-of-range values: "", "+", "7x" and "3000000000" all
  // return the message, while an empty return string accepts.
  if (value.empty() || ec != std::errc() || ptr != end)
    return "Cannot parse argument '" + value + "' as a whole number.";
  return {};
}

}  // namespace

// Checks the chosen command and its ancestors, so --json counts at whatever level it was typed;
// false when no command was parsed.
bool ParseResult::Json() const { return command && command->GlobalFlagGiven("--json"); }

bool ParseResult::Flag(const CLI::Option* option) { return option && option->count() > 0; }

namespace {
// A value the option's check has accepted.
int ToInt(std::string text) {
  // Mirrors CheckInt's '+' handling; the from_chars result is ignored because only checked text
  // reaches here, and the value stays 0 if it ever fails.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}
}  // namespace

std::optional<int> ParseResult::Int(const CLI::Option* option) {
  if (!option || option->count() == 0) return std::nullopt;
  // back() takes the last given value, matching the TakeLast policy of AddInt and AddText.
  return ToInt(option->results().back());
}

std::vector<int> ParseResult::Ints(const CLI::Option* option) {
  std::vector<int> values;
  for (const std::string& text : Texts(option)) values.push_back(ToInt(text));
  return values;
}

std::optional<std::string> ParseResult::Text(const CLI::Option* option) {
  if (!option || option->count() == 0) return std::nullopt;
  return option->results().back();
}

std::vector<std::string> ParseResult::Texts(const CLI::Option* option) {
  if (!option || option->count() == 0) return {};
  return option->results();
}

// Description comes first because CLI::App's constructor takes description, then name.
Command::Command(std::string name, std::string description) : CLI::App(std::move(description), std::move(name)) {
  set_help_flag();  // help is found before parsing (see runner)
  require_subcommand(0, 1);  // words after a subcommand never jump back to a sibling group
  allow_extras();             // unknown words are reported one by one by the runner
}

Command* Command::AddCommand(const std::string& name, const std::string& description) {
  // CLI11 keeps the shared_ptr, so the returned raw pointer stays valid as long as the parent
  // does.
  auto child = std::make_shared<Command>(name, description);
  Command* raw = child.get();
  add_subcommand(child);
  // Copies the globals this command already has, so a subcommand added after AddGlobalFlag still
  // accepts them; the copies also enter the child's globals_, so its own later children get them
  // too.
  PropagateGlobals(raw);
  return raw;
}

void Command::PropagateGlobals(Command* child) {
  for (const auto& g : globals_) {
    child->globals_.push_back(g);
    CLI::Option* opt = child->add_flag(g.name, g.description);
    opt->type_name(kFlag);
    // Marked as inherited so OptionsInOrder puts it after the command's own options.
    child->inherited_.push_back(opt);
  }
}

void Command::AddGlobalFlag(const std::string& name, const std::string& description) {
  // Kept in globals_ so that later AddCommand calls copy the flag down.
  globals_.push_back({name, description});
  add_flag(name, description)->type_name(kFlag);
  for (Command* sub : Subcommands()) {
    sub->globals_.push_back(globals_.back());
    CLI::Option* opt = sub->add_flag(name, description);
    opt->type_name(kFlag);
    sub->inherited_.push_back(opt);
  }
}

// Compares option pointers, so only the copies made on subcommands count; the root's own flag is
// not inherited.
bool Command::IsInherited(const CLI::Option* option) const {
  for (const auto* o : inherited_)
    if (o == option) return true;
  return false;
}

bool Command::GlobalFlagGiven(const std::string& name) const {
  // Each level has its own copy of a global flag and only the copy on the level where it was typed
  // has a count, so every level up to the root is checked; levels without the flag give null.
  for (const CLI::App* app = this; app != nullptr; app = app->get_parent()) {
    const CLI::Option* opt = app->get_option_no_throw(name);
    if (opt && opt->count() > 0) return true;
  }
  return false;
}

CLI::Option* Command::AddFlag(const std::string& names, const std::string& description) {
  return add_flag(names, description)->type_name(kFlag);
}

CLI::Option* Command::AddInt(const std::string& names, const std::string& description) {
  // With expected(1) and TakeLast, `--limit 5 --limit 9` yields 9; the check rejects non-numbers
  // while parsing, so ToInt never sees them.
  return add_option(names, description)
      ->type_name(kInt)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->check(CLI::Validator(CheckInt, "INT"));
}

CLI::Option* Command::AddText(const std::string& names, const std::string& description) {
  return add_option(names, description)
      ->type_name(kText)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* Command::AddTexts(const std::string& names, const std::string& description) {
  // Each occurrence takes exactly one value: `-t a -t b` gives both, while in `-t a b` the b is
  // left as an extra word.
  return add_option(names, description)
      ->type_name(kTexts)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

CLI::Option* Command::AddInts(const std::string& names, const std::string& description) {
  // Reuses AddTexts and then overrides the type name, so KindOf reports a repeatable whole-number
  // option as Integer rather than TextList.
  return AddTexts(names, description)->type_name(kInt)->check(CLI::Validator(CheckInt, "INT"));
}

CLI::Option* Command::AddArgument(const std::string& name, const std::string& description, bool required) {
  CLI::Option* opt = add_option(name, description)->type_name(kText)->expected(1);
  if (required) opt->required();
  return opt;
}

CLI::Option* Command::AddArguments(const std::string& name, const std::string& description) {
  // The upper bound and allow_extra_args let the positional take every remaining word; being
  // required, it needs at least one.
  return add_option(name, description)->type_name(kTexts)->expected(1, 100000)->allow_extra_args()->required();
}

// Null for the root, and for a parent that is a plain CLI::App rather than a Command.
Command* Command::ParentCommand() const { return dynamic_cast<Command*>(const_cast<CLI::App*>(get_parent())); }

std::vector<Command*> Command::Subcommands() const {
  std::vector<Command*> out;
  // The filter accepts every child; children that are not Commands are dropped by the cast.
  for (CLI::App* app : const_cast<Command*>(this)->get_subcommands([](CLI::App*) { return true; })) {
    if (auto* cmd = dynamic_cast<Command*>(app)) out.push_back(cmd);
  }
  return out;
}

std::vector<CLI::Option*> Command::OptionsInOrder() const {
  std::vector<CLI::Option*> own, inherited;
  for (const CLI::Option* opt : get_options()) {
    // Pure positionals are skipped here; Arguments() lists them.
    if (opt->get_positional() && opt->get_lnames().empty() && opt->get_snames().empty()) continue;
    auto* o = const_cast<CLI::Option*>(opt);
    (IsInherited(opt) ? inherited : own).push_back(o);
  }
  // Own options come first, then inherited globals, each group keeping its declaration order.
  own.insert(own.end(), inherited.begin(), inherited.end());
  return own;
}

std::vector<CLI::Option*> Command::Arguments() const {
  std::vector<CLI::Option*> out;
  for (const CLI::Option* opt : get_options()) {
    if (opt->get_lnames().empty() && opt->get_snames().empty() && opt->get_positional())
      out.push_back(const_cast<CLI::Option*>(opt));
  }
  return out;
}

ValueKind Command::KindOf(const CLI::Option* option) {
  // The parser appends the descriptions of an option's checks: "INT:INT".
  std::string type = option->get_type_name();
  // "INT:INT" becomes "INT"; a name without ':' stays whole because find returns npos and substr
  // takes everything.
  type = type.substr(0, type.find(':'));
  if (type == kFlag) return ValueKind::Flag;
  if (type == kInt) return ValueKind::Integer;
  if (type == kTexts) return ValueKind::TextList;
  if (type == kText) return ValueKind::Text;
  return ValueKind::Other;
}

std::vector<std::string> Command::Path() const {
  std::vector<std::string> names;
  // The loop stops at the root, which has no parent, so its name is left out: `zorv auth login`
  // gives {"auth", "login"}.
  for (const Command* c = this; c && c->ParentCommand(); c = c->ParentCommand()) names.insert(names.begin(), c->get_name());
  return names;
}

}  // namespace zorv
