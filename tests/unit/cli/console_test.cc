/*
 * Tests the console helpers. CollectSecret reads key codes from a callback until a line end or -1.
 * The colour decision combines the environment and whether output is a terminal. The version text
 * loses its build metadata, and Palette wraps text only when it is enabled.
 */
#include "cli/console.h"

#include <gtest/gtest.h>

#include <map>

#include "cli/version.h"
#include "util/cancellation.h"

namespace zorv {
namespace {

// Bytes go out as unsigned values so high bytes never look like the -1 end marker.
std::string Secret(const std::string& bytes) {
  size_t i = 0;
  return ConsoleInput::CollectSecret([&]() -> int {
    if (i >= bytes.size()) return -1;
    return static_cast<unsigned char>(bytes[i++]);
  });
}

TEST(ConsoleInput, SecretKeys) {
  // Three deletions against two characters: the extra one does nothing, leaving "c".
  EXPECT_EQ(Secret("ab\x7f\x7f\x7f" "c\r"), "c");
  EXPECT_EQ(Secret("x\xc3\xa9\x7fy\n"), "xy") << "backspace removes a whole character";
  EXPECT_EQ(Secret("p\x1b[Dw\x01" "d\r"), "pwd") << "arrow keys and control keys are ignored";
  EXPECT_EQ(Secret("\xe6\x97\xa5\r"), "\xe6\x97\xa5");
  // Byte 3 aborts input with OperationCancelled rather than returning a partial secret.
  EXPECT_THROW(Secret("ab\x03"), OperationCancelled);
}

TEST(ConsoleColors, RulesInOrder) {
  struct Case {
    std::map<std::string, std::string> env;
    bool tty;
    bool expected;
  };
  // NO_COLOR beats FORCE_COLOR, but only when non-empty. A non-empty FORCE_COLOR colours even
  // without a terminal. TERM=dumb matches case-sensitively.
  const Case cases[] = {
      {{}, true, true},
      {{}, false, false},
      {{{"NO_COLOR", "1"}, {"FORCE_COLOR", "1"}}, true, false},
      {{{"NO_COLOR", ""}}, true, true},
      {{{"FORCE_COLOR", "1"}}, false, true},
      {{{"FORCE_COLOR", ""}}, false, false},
      {{{"TERM", "dumb"}}, true, false},
      {{{"TERM", "Dumb"}}, true, true},
  };
  for (const auto& c : cases) {
    auto env = [&](std::string_view name) -> std::optional<std::string> {
      auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(ConsoleColors::IsSupported(false, env, c.tty), c.expected);
  }
}

TEST(CliVersion, DropsBuildMetadata) {
  EXPECT_EQ(CliVersion::FromInformational("1.4.2+abc123"), "1.4.2");
  EXPECT_EQ(CliVersion::FromInformational("1.4.2"), "1.4.2");
  // Text that is only metadata is returned as is; empty text becomes "unknown".
  EXPECT_EQ(CliVersion::FromInformational("+meta"), "+meta");
  EXPECT_EQ(CliVersion::FromInformational(""), "unknown");
}

TEST(Palette, WrapsOnlyNonEmptyTextWhenEnabled) {
  EXPECT_EQ(Palette(true).Wrap("33", "Warning:"), "\x1b[33mWarning:\x1b[0m");
  // Empty text gets no escape codes even when the palette is enabled.
  EXPECT_EQ(Palette(true).Wrap("33", ""), "");
  EXPECT_EQ(Palette::Disabled().Cyan("x"), "x");
}

}  // namespace
}  // namespace zorv
