/*
 * Tests DescriptionInput::Read, which takes a description either as option text, where escapes are
 * translated, or from a file path or "-" for standard input, taken unchanged. Each test gets its
 * own temporary folder, set as the context's current directory so relative paths resolve there,
 * and TearDown removes it. Usage turns a QueryException into its message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/tasks/description_input.h"
#include "core/errors.h"
#include "unit/test_context.h"

namespace zorv {
namespace {

using Text = std::optional<std::string>;

class DescriptionInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name make the folder unique to this run and this test.
    folder_ = std::filesystem::temp_directory_path() /
              ("zorv-description-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    context_.CurrentDirectory = folder_.string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  Text Read(const Text& text, const Text& file) {
    return DescriptionInput::Read(context_, text, "--description", file, "--description-file");
  }
  std::string Usage(const Text& text, const Text& file) {
    try {
      Read(text, file);
    } catch (const QueryException& e) {
      return e.what();
    }
    return "(no error)";
  }
  void Write(const std::string& name, const std::string& content) { std::ofstream(folder_ / name) << content; }
  void Stdin(const std::string& text) {
    // The cast is valid only because TestContext supplies a ScriptedInput as its input.
    static_cast<testing::ScriptedInput&>(*context_.Input).stdin_text = text;
  }

  std::filesystem::path folder_;
  CliContext context_ = testing::TestContext();
};

TEST_F(DescriptionInputTest, TextTakesLineBreakAndBackslashEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\\nb", "a\nb"},        {"a\\\\nb", "a\\nb"},  {"a\\\\\\nb", "a\\\nb"}, {"a\\tb", "a\\tb"},
      {"ends\\", "ends\\"},     {"", ""},              {"\\n\\n", "\n\n"},       {"x\x01y", "x\x01y"},
  };
  for (const auto& [typed, text] : cases) EXPECT_EQ(Read(typed, std::nullopt), text) << typed;
  EXPECT_EQ(Read(std::nullopt, std::nullopt), std::nullopt);
}

TEST_F(DescriptionInputTest, FileAndStandardInputAreTakenUnchanged) {
  // A leading UTF-8 byte-order mark is dropped, while "\n" written out and CRLF endings are kept.
  Write("notes.txt", "\xEF\xBB\xBFline \\n one\r\nline two\n");
  EXPECT_EQ(Read(std::nullopt, "notes.txt"), "line \\n one\r\nline two\n");
  EXPECT_EQ(Read(std::nullopt, (folder_ / "notes.txt").string()), "line \\n one\r\nline two\n");
  Stdin("from stdin\nsecond");
  EXPECT_EQ(Read(std::nullopt, "-"), "from stdin\nsecond");
}

TEST_F(DescriptionInputTest, UsageErrors) {
  Write("present.txt", "x");
  EXPECT_EQ(Usage("text", "present.txt"), "Use either --description or --description-file, not both.");
  // Two empty strings still count as both options given.
  EXPECT_EQ(Usage("", ""), "Use either --description or --description-file, not both.");
  EXPECT_EQ(Usage(std::nullopt, " "), "--description-file needs a file path (or '-' to read standard input).");
  EXPECT_EQ(Usage(std::nullopt, "missing.txt"),
            "The file 'missing.txt' (given to --description-file) does not exist.");
  EXPECT_EQ(Usage(std::nullopt, "nowhere/missing.txt"),
            "The file 'nowhere/missing.txt' (given to --description-file) does not exist.");
}

TEST_F(DescriptionInputTest, OtherReadFailuresPassUnchanged) {
  std::filesystem::create_directories(folder_ / "folder");
  // A directory is not turned into a usage message; the std::system_error passes through.
  EXPECT_THROW(Read(std::nullopt, "folder"), std::system_error);
}

}  // namespace
}  // namespace zorv
