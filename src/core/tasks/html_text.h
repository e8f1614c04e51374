// The portal keeps descriptions, comments and history texts as HTML: shown as
// plain text, and typed plain text sent as HTML paragraphs.
#pragma once

#include <string>
#include <string_view>

namespace zorv {

namespace HtmlText {

// Never fails; "" for blank input. Lines end in LF, without trailing white space.
std::string ToPlainText(std::string_view html);
// "<p>line<br>line</p><p>...</p>"; "" for blank input.
std::string FromPlainText(std::string_view text);

}  // namespace HtmlText

namespace EntryText {

// Line ends made LF, no-break spaces made spaces, trimmed; "" for blank input.
std::string Clean(std::string_view text);
// HTML (a text with both "<" and ">") through HtmlText::ToPlainText, anything else through Clean.
std::string ToPlain(std::string_view text);

}  // namespace EntryText
}  // namespace zorv
