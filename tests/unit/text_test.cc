#include <gtest/gtest.h>

#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {

TEST(Text, TrimAndBlankUseUnicodeWhiteSpace) {
  EXPECT_EQ(text::Trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(text::Trim("\xc2\xa0x\xe3\x80\x80"), "x");  // no-break space, ideographic space
  EXPECT_EQ(text::Trim("\xc3\xa9"), "\xc3\xa9");
  EXPECT_TRUE(text::IsBlank(""));
  EXPECT_TRUE(text::IsBlank(" \xe2\x80\x83\t"));
  EXPECT_FALSE(text::IsBlank(" . "));
}

TEST(Text, CompareIgnoreCaseIsOrdinalOnUpperCase) {
  EXPECT_EQ(text::CompareIgnoreCase("Host", "hOST"), 0);
  EXPECT_EQ(text::CompareIgnoreCase("\xc3\xa4rger", "\xc3\x84RGER"), 0);  // äRGER
  EXPECT_LT(text::CompareIgnoreCase("a", "B"), 0);
  EXPECT_GT(text::CompareIgnoreCase("b", "A"), 0);
  // '_' (0x5F) sorts after the upper-case letters, as with an ordinal upper-case comparison.
  EXPECT_LT(text::CompareIgnoreCase("product", "product_"), 0);
  EXPECT_LT(text::CompareIgnoreCase("Z", "_"), 0);
  EXPECT_TRUE(text::AsciiEndsWithIgnoreCase("dev.LOCALHOST", ".localhost"));
  EXPECT_FALSE(text::AsciiEqualsIgnoreCase("\xc3\xa4", "\xc3\x84"));
}

TEST(Text, SizeBoundsNameWholeMiBAndTheBytes) {
  EXPECT_EQ(text::SizeBound(size_t{16} << 20), "16 MiB (16777216 bytes)");
  EXPECT_EQ(text::SizeBound(262144), "262144 bytes");
  EXPECT_EQ(text::SizeBound(0), "0 bytes");
}

// Cut anywhere, and into single bytes, a text repairs as it does whole: characters cut at a
// piece's end, broken sequences, surrogates, overlong forms and a cut one at the very end.
TEST(Text, RepairInPiecesIsRepairOfTheWhole) {
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xFF\xC3(\xE2\x82\xF0\x9D\x84x\xED\xA0\x80\xC0\xAF\xE2\x82";
  const std::string whole = utf8::Repair(text);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    utf8::RepairStream stream;
    std::string out = stream.Next(std::string_view(text).substr(0, cut));
    out += stream.Next(std::string_view(text).substr(cut));
    out += stream.Finish();
    EXPECT_EQ(out, whole) << "cut at " << cut;
  }
  utf8::RepairStream bytes;
  std::string out;
  for (char c : text) out += bytes.Next(std::string_view(&c, 1));
  EXPECT_EQ(out + bytes.Finish(), whole);
}

}  // namespace
}  // namespace zorv
