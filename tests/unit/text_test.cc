#include <gtest/gtest.h>

#include "util/text.h"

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

}  // namespace
}  // namespace zorv
