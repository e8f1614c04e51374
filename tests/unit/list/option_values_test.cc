/*
 * Tests OptionValues: Split turns repeated option values into pieces, splitting on commas only
 * when asked, trimming each piece and dropping empty ones while keeping duplicates. ReadFilterJson
 * reads standard input only for the exact value "-". FakeInput counts its reads to show that no
 * other value reads input.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cli/list/option_values.h"
#include "core/context.h"

namespace zorv {
namespace {

TEST(OptionValues, SplitsTrimsAndDropsEmptyPieces) {
  struct Case {
    std::vector<std::string> values;
    bool commas;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"a, b", " c"}, true, {"a", "b", "c"}},
      {{"a, b", " c"}, false, {"a, b", "c"}},
      {{" , ,", "", "  "}, true, {}},
      {{"", "\t"}, false, {}},
      {{"a,a", "a"}, true, {"a", "a", "a"}},
      {{",x,"}, true, {"x"}},
      {{}, true, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(OptionValues::Split(c.values, c.commas), c.expected);
}

// Reports redirected input and returns a fixed JSON text from standard input, counting each read.
// Line and secret prompts return nothing.
class FakeInput : public ICliInput {
 public:
  bool IsInputRedirected() const override { return true; }
  std::string ReadAllStandardInput() override {
    ++reads;
    return "{\"status\": \"New\"}";
  }
  std::optional<std::string> ReadLine(std::string_view) override { return std::nullopt; }
  std::string ReadSecret(std::string_view) override { return {}; }
  int reads = 0;
};

TEST(OptionValues, FilterJsonDashReadsStandardInput) {
  auto input = std::make_shared<FakeInput>();
  CliContext context;
  context.Input = input;
  EXPECT_EQ(OptionValues::ReadFilterJson(context, std::string("-")), "{\"status\": \"New\"}");
  EXPECT_EQ(input->reads, 1);
  EXPECT_EQ(OptionValues::ReadFilterJson(context, std::string("{}")), "{}");
  // "--" and literal JSON are returned as given. An unset value stays unset, and the read count is
  // still 1 afterwards.
  EXPECT_EQ(OptionValues::ReadFilterJson(context, std::string("--")), "--");
  EXPECT_EQ(OptionValues::ReadFilterJson(context, std::nullopt), std::nullopt);
  EXPECT_EQ(input->reads, 1);
}

}  // namespace
}  // namespace zorv
