/*
 * Table tests for HtmlText::ToPlainText, HtmlText::FromPlainText and EntryText, plus size checks
 * on deeply nested and repetitive input. The expected strings fix the rules. Block tags become
 * line breaks and lists become "- " or numbered items, indented two spaces per level. Scripts,
 * styles, heads and comments are dropped, and entities are decoded. Whitespace is collapsed
 * outside pre, and absolute http links are appended in parentheses.
 */
#include "core/tasks/html_text.h"

#include <gtest/gtest.h>


namespace zorv {
namespace {

TEST(HtmlText, ToPlainTextTable) {
  // Three or more br tags give at most one blank line, and "&amp;amp;" is decoded once only. Zero,
  // surrogate and too-large numeric references each become the same three-byte sequence, while
  // overlong numbers, unknown names and an unterminated "&amp" stay as written. A link whose text
  // equals its address adds nothing, and relative and mailto links add nothing either.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \n\t ", ""},
      {"<p>a</p><p>b</p>", "a\nb"},
      {"a<br><br><br>b", "a\n\nb"},
      {"a<br/>b<BR>c", "a\nb\nc"},
      {"<ul><li>x</li><li>y</li></ul>", "- x\n- y"},
      {"<ol><li>x</li><li>y</li></ol>", "1. x\n2. y"},
      {"<ul><li>a<ol><li>b</li><li>c</li></ol></li></ul>", "- a\n  1. b\n  2. c"},
      {"<li>loose</li>", "- loose"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>", "a | b\nc"},
      {"x<script>var a = '<p>';</script>y<style><title>t</title>p{}</style>z", "xyz"},
      {"<head><title>T</title></head>body", "body"},
      {"a < b and 1<2", "a < b and 1<2"},
      {"&lt;b&gt;bold&lt;/b&gt; &amp;amp; &nbsp;x", "<b>bold</b> &amp; x"},
      {"&#65;&#x42;&#X43;&#0;&#xD800;&#x110000;&#99999999999999;&bogus;&amp", "ABC\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                                                                "&#99999999999999;&bogus;&amp"},
      {"&euro;&hellip;&Omega;&sigmaf;", "\xE2\x82\xAC\xE2\x80\xA6\xCE\xA9\xCF\x82"},
      {"keep <b>this</b> <p unclosed", "keep this"},
      {"before<!-- hidden <p>x</p>", "before"},
      {"a<!-- c -->b", "ab"},
      {"<pre>  x  y\n\n\n  z  </pre>", "  x  y\n\n  z"},
      {"<pre>a\r\nb\rc&nbsp;d</pre>", "a\nb\nc d"},
      {"one\n   two\t\tthree", "one two three"},
      {"<a href=\"https://ex.com/a\">site</a>", "site (https://ex.com/a)"},
      {"<a href='HTTP://ex.com'>HTTP://ex.com</a>", "HTTP://ex.com"},
      {"<a href=\"/relative\">rel</a> <a href=\"mailto:x@y\">m</a>", "rel m"},
      {"<a href=https://ex.com/a/b>cut</a>", "cut"},  // an unquoted address ends at its first "/"
      {"<a title=\"x > y\" href=\"https://e.x\">t</a>", "t (https://e.x)"},
      {"<a href=\"https://o\">out <a href=\"https://i\">in</a></a>", "out in (https://i) (https://o)"},
      {"</a>stray", "stray"},
      {"<P>Upper</P><DIV>Case</DIV>", "Upper\nCase"},
      {"<span class=\"x stacktrace-line\">at A</span><span class=\"stacktrace-line\">at B</span>", "at A\nat B"},
      {"<!DOCTYPE html><html><body><h1>T</h1>text</body></html>", "T\ntext"},
      // A link whose opening position lies past a line end trimmed inside pre.
      {"<pre>x   <a href=\"https://e.x\"></pre>y</a>", "x\ny (https://e.x)"},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(HtmlText::ToPlainText(html), expected) << html;
}

TEST(HtmlText, FromPlainTextTable) {
  // Each line is trimmed and ends with <br>, blank lines start a new paragraph, and "\r\n", "\r"
  // and form feed all break lines. All five HTML-special characters are escaped.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"  \n ", ""},
      {"a\nb\n\n c ", "<p>a<br>b</p><p>c</p>"},
      {"a\r\nb\rc\x0C" "d", "<p>a<br>b<br>c<br>d</p>"},
      {"1 < 2 & 3 > \"x\" 'y'", "<p>1 &lt; 2 &amp; 3 &gt; &quot;x&quot; &#39;y&#39;</p>"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "<p>caf&#233; \xE2\x82\xAC &#128512;</p>"},
      {"\n\na\n\n\n\nb\n", "<p>a</p><p>b</p>"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(HtmlText::FromPlainText(text), expected) << text;
  // Back to text: the lines, with single breaks between paragraphs.
  EXPECT_EQ(HtmlText::ToPlainText(HtmlText::FromPlainText("a < b\nc\n\nd & e")), "a < b\nc\nd & e");
}

TEST(EntryText, CleanAndToPlain) {
  // Clean trims the ends and turns "\r\n" into "\n"; the two multibyte characters become a space
  // and a line feed.
  EXPECT_EQ(EntryText::Clean("  a\r\nb\xC2\xA0" "c\xE2\x80\xA8" "d  "), "a\nb c\nd");
  EXPECT_EQ(EntryText::Clean(" \t"), "");
  EXPECT_EQ(EntryText::ToPlain("a > b"), "a > b");
  EXPECT_EQ(EntryText::ToPlain("<b>bold</b> text"), "bold text");
  EXPECT_EQ(EntryText::ToPlain(""), "");
}

TEST(HtmlText, HostileInputStaysLinear) {
  // Fifty thousand levels of list, item and open link around one word, and fifty thousand copies
  // of "&&#".
  const size_t n = 50000;
  std::string nested;
  for (size_t i = 0; i < n; ++i) nested += "<ul><li><a href=\"https://x\">";
  nested += "deep";
  std::string entities;
  for (size_t i = 0; i < n; ++i) entities += "&&#";
  const std::string plain = HtmlText::ToPlainText(nested);
  EXPECT_NE(plain.find("deep"), std::string::npos);
  // The output stays under 80 bytes per level, which holds only if the indent stops growing.
  EXPECT_LT(plain.size(), 80 * n);  // the indent stops growing
  // None of the "&&#" groups forms an entity, so all 3 bytes of each are kept.
  EXPECT_EQ(HtmlText::ToPlainText(entities).size(), 3 * n);
  std::string opens(n, '<');
  opens += 'p';
  // The first n-1 '<' stay as text, and the last opens a tag that is never closed and is dropped.
  EXPECT_EQ(HtmlText::ToPlainText(opens).size(), n - 1);  // the last "<p" opens an unclosed tag
}

}  // namespace
}  // namespace zorv
