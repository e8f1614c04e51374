/*
 * Turns portal HTML into readable plain text, and typed plain text back into HTML paragraphs, with
 * light cleaning of entry text. ToPlainText walks the markup once, splitting it into text runs and
 * tags. Text runs are entity-decoded by Decode and fed to Writer. Tags drive Conversion, which
 * tracks skipped elements, preformatted depth, nested lists with their counters, and open links.
 * Writer collapses white space as it goes, and Finish trims line ends and squeezes blank lines.
 * FromPlainText and EntryText::Clean first pass text through UnifyLineEnds so that every line
 * break is one LF.
 */
#include "core/tasks/html_text.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// Deeper lists keep this indentation and deeper links add no address, so that
// hostile nesting costs linear time and output.
constexpr size_t kMaxIndentLevels = 32;
constexpr size_t kMaxLinkDepth = 32;
// The longest entity name, "thetasym", with room to spare.
constexpr size_t kMaxEntityName = 10;

// The map is built once, on the first call, in a function-local static that later calls share. Its
// keys are string_views over string literals, which live for the whole program.
const std::unordered_map<std::string_view, char32_t>& Entities() {
  static const std::unordered_map<std::string_view, char32_t> entities = [] {
    std::unordered_map<std::string_view, char32_t> map;
    static const char* const kLatin1[] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
        "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
        "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
        "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
        "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
        "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
        "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
        "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
        "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
        "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    // kLatin1 is in code-point order, and each name takes the next value: "nbsp" gets 160, "iexcl"
    // gets 161, and so on through "yuml".
    char32_t cp = 160;
    for (const char* name : kLatin1) map.emplace(name, cp++);
    static const char* const kGreekUpper[] = {"Alpha", "Beta", "Gamma",   "Delta", "Epsilon", "Zeta", "Eta",
                                              "Theta", "Iota", "Kappa",   "Lambda", "Mu",     "Nu",   "Xi",
                                              "Omicron", "Pi", "Rho",     "",      "Sigma",  "Tau",  "Upsilon",
                                              "Phi",   "Chi",  "Psi",     "Omega"};
    static const char* const kGreekLower[] = {"alpha", "beta", "gamma",   "delta", "epsilon", "zeta", "eta",
                                              "theta", "iota", "kappa",   "lambda", "mu",     "nu",   "xi",
                                              "omicron", "pi", "rho",     "sigmaf", "sigma", "tau",  "upsilon",
                                              "phi",   "chi",  "psi",     "omega"};
    cp = 913;
    for (const char* name : kGreekUpper) {
      // An empty name adds no entry but still advances cp, so the names after it keep their places
      // in the run starting at 913.
      if (*name) map.emplace(name, cp);
      ++cp;
    }
    cp = 945;
    for (const char* name : kGreekLower) map.emplace(name, cp++);
    static const std::pair<const char*, char32_t> kOthers[] = {
        {"quot", 34},     {"amp", 38},       {"apos", 39},     {"lt", 60},        {"gt", 62},       {"OElig", 338},
        {"oelig", 339},   {"Scaron", 352},   {"scaron", 353},  {"Yuml", 376},     {"fnof", 402},    {"circ", 710},
        {"tilde", 732},   {"thetasym", 977}, {"upsih", 978},   {"piv", 982},      {"ensp", 8194},   {"emsp", 8195},
        {"thinsp", 8201}, {"zwnj", 8204},    {"zwj", 8205},    {"lrm", 8206},     {"rlm", 8207},    {"ndash", 8211},
        {"mdash", 8212},  {"lsquo", 8216},   {"rsquo", 8217},  {"sbquo", 8218},   {"ldquo", 8220},  {"rdquo", 8221},
        {"bdquo", 8222},  {"dagger", 8224},  {"Dagger", 8225}, {"bull", 8226},    {"hellip", 8230}, {"permil", 8240},
        {"prime", 8242},  {"Prime", 8243},   {"lsaquo", 8249}, {"rsaquo", 8250},  {"oline", 8254},  {"frasl", 8260},
        {"euro", 8364},   {"image", 8465},   {"weierp", 8472}, {"real", 8476},    {"trade", 8482},  {"alefsym", 8501},
        {"larr", 8592},   {"uarr", 8593},    {"rarr", 8594},   {"darr", 8595},    {"harr", 8596},   {"crarr", 8629},
        {"lArr", 8656},   {"uArr", 8657},    {"rArr", 8658},   {"dArr", 8659},    {"hArr", 8660},   {"forall", 8704},
        {"part", 8706},   {"exist", 8707},   {"empty", 8709},  {"nabla", 8711},   {"isin", 8712},   {"notin", 8713},
        {"ni", 8715},     {"prod", 8719},    {"sum", 8721},    {"minus", 8722},   {"lowast", 8727}, {"radic", 8730},
        {"prop", 8733},   {"infin", 8734},   {"ang", 8736},    {"and", 8743},     {"or", 8744},     {"cap", 8745},
        {"cup", 8746},    {"int", 8747},     {"there4", 8756}, {"sim", 8764},     {"cong", 8773},   {"asymp", 8776},
        {"ne", 8800},     {"equiv", 8801},   {"le", 8804},     {"ge", 8805},      {"sub", 8834},    {"sup", 8835},
        {"nsub", 8836},   {"sube", 8838},    {"supe", 8839},   {"oplus", 8853},   {"otimes", 8855}, {"perp", 8869},
        {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},  {"lfloor", 8970},  {"rfloor", 8971}, {"lang", 9001},
        {"rang", 9002},   {"loz", 9674},     {"spades", 9824}, {"clubs", 9827},   {"hearts", 9829}, {"diams", 9830}};
    for (const auto& [name, value] : kOthers) map.emplace(name, value);
    return map;
  }();
  return entities;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "&#160;" or "&#xA0;" (digits in `ref`); zero, surrogates and values past U+10FFFF give U+FFFD.
std::optional<char32_t> NumericReference(std::string_view ref) {
  // A leading x or X selects hexadecimal. "&#x;" or "&#;" leaves no digits, so it is not a
  // reference and stays as written.
  const bool hex = !ref.empty() && (ref[0] == 'x' || ref[0] == 'X');
  std::string_view digits = hex ? ref.substr(1) : ref;
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (text::IsAsciiDigit(c)) d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // Clamping at 0x110000 after each digit keeps value from overflowing, however many digits
    // follow. For example, "&#99999999999999999999;" stops at 0x110000 and becomes U+FFFD below.
    value = std::min<uint64_t>(value * (hex ? 16 : 10) + static_cast<uint64_t>(d), 0x110000);
  }
  if (value == 0 || value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF)) return utf8::kReplacement;
  return static_cast<char32_t>(value);
}

// Character references replaced; an unknown one stays as written.
std::string Decode(std::string_view s) {
  // Input without "&" is returned unchanged, with no per-character work.
  if (s.find('&') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t amp = s.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, amp - i));
    // Numbers are bounded by the clamp above, names by their longest form: a scan never runs far.
    const size_t limit = std::min(s.size(), amp + 2 + std::max<size_t>(kMaxEntityName, 12));
    const size_t semi = s.substr(0, limit).find(';', amp + 1);
    std::optional<char32_t> cp;
    if (semi != std::string_view::npos) {
      std::string_view ref = s.substr(amp + 1, semi - amp - 1);
      // Only a reference starting with "#" is numeric. Any other is looked up only when it fits
      // kMaxEntityName, so long runs are never hashed.
      if (!ref.empty() && ref[0] == '#') {
        cp = NumericReference(ref.substr(1));
      } else if (ref.size() <= kMaxEntityName) {
        auto it = Entities().find(ref);
        if (it != Entities().end()) cp = it->second;
      }
    }
    if (cp) {
      utf8::Append(out, *cp);
      i = semi + 1;
    } else {
      out += '&';
      i = amp + 1;
    }
  }
  return out;
}

// Accumulates output in out_, which callers only append to. Finish builds the final string without
// changing out_.
class Writer {
 public:
  // In preformatted mode bytes are copied as they are, except that CR or CR LF becomes one LF and
  // the UTF-8 no-break space becomes a plain space. Otherwise any white-space character, ASCII or
  // not, is a separator. A run of them becomes one space, and none is written at the start of the
  // output, after an LF or after another space.
  void Text(std::string_view piece, bool preformatted) {
    size_t i = 0;
    while (i < piece.size()) {
      const unsigned char c = static_cast<unsigned char>(piece[i]);
      if (preformatted) {
        if (c == '\r') {
          out_ += '\n';
          i += i + 1 < piece.size() && piece[i + 1] == '\n' ? 2 : 1;
        } else if (c == 0xC2 && i + 1 < piece.size() && static_cast<unsigned char>(piece[i + 1]) == 0xA0) {
          out_ += ' ';
          i += 2;
        } else {
          out_ += piece[i++];
        }
        continue;
      }
      size_t next = i;
      // An ASCII byte advances one byte. Other bytes are decoded as UTF-8 to find both the code
      // point and how many bytes to copy.
      const char32_t cp = c < 0x80 ? (++next, c) : utf8::Decode(piece, next);
      if (text::IsWhiteSpace(cp)) {
        if (!out_.empty() && out_.back() != ' ' && out_.back() != '\n') out_ += ' ';
      } else {
        out_.append(piece.substr(i, next - i));
      }
      i = next;
    }
  }
  void Append(std::string_view s) { out_.append(s); }
  void TrimEndOfLine() {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
  }
  // Spaces before the break are dropped first. Nothing is added to empty output or after an LF, so
  // consecutive block tags give one break, not several.
  void EnsureNewLine() {
    TrimEndOfLine();
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }
  // The first cell of a row follows an LF, because tr is a block tag, so it gets no separator.
  // Later cells get " | ", as in "a | b".
  void CellSeparator() {
    if (!out_.empty() && out_.back() != '\n') out_ += " | ";
  }
  size_t Size() const { return out_.size(); }
  // The position is clamped, so one past the end gives an empty view instead of making substr
  // throw.
  std::string_view Since(size_t position) const { return std::string_view(out_).substr(std::min(position, out_.size())); }

  // Splits out_ on LF and trims each line's trailing white space. Blank lines at the start and end
  // are dropped, and any run of blank lines between text becomes one. Example: "\n a \n\n\n b\n"
  // gives " a\n\n b".
  std::string Finish() const {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Using <= means the text after the last LF, even if empty, is still taken as a line. start
    // then passes the size and the loop ends.
    while (start <= out_.size()) {
      size_t end = out_.find('\n', start);
      if (end == std::string::npos) end = out_.size();
      lines.push_back(TrimEnd(std::string_view(out_).substr(start, end - start)));
      start = end + 1;
    }
    std::string result;
    bool blank_pending = false;
    for (std::string_view line : lines) {
      if (line.empty()) {
        blank_pending = !result.empty();
        continue;
      }
      if (!result.empty()) result += blank_pending ? "\n\n" : "\n";
      blank_pending = false;
      result.append(line);
    }
    return result;
  }

 private:
  // end follows the last character that is not white space. Multi-byte white space, such as a
  // no-break space, is therefore trimmed too.
  static std::string_view TrimEnd(std::string_view line) {
    size_t end = 0, i = 0;
    while (i < line.size()) {
      if (!text::IsWhiteSpace(utf8::Decode(line, i))) end = i;
    }
    return line.substr(0, end);
  }
  std::string out_;
};

// The first ">" after `i` outside a quoted run; npos when none.
size_t TagEnd(std::string_view html, size_t i) {
  // A ">" inside a quoted attribute value does not end the tag. In <a title="x>y"> the tag ends at
  // the final ">".
  char quote = 0;
  for (size_t j = i + 1; j < html.size(); ++j) {
    const char c = html[j];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return j;
    }
  }
  return std::string_view::npos;
}

// Reads letters, digits and ":" after an optional leading "/", lower-cased. "<!DOCTYPE html>"
// gives an empty name, which no branch of Conversion::Tag matches.
std::string TagName(std::string_view inside) {
  size_t i = !inside.empty() && inside[0] == '/' ? 1 : 0;
  std::string name;
  for (; i < inside.size() && (IsAsciiLetter(inside[i]) || text::IsAsciiDigit(inside[i]) || inside[i] == ':'); ++i)
    name += static_cast<char>(inside[i] >= 'A' && inside[i] <= 'Z' ? inside[i] - 'A' + 'a' : inside[i]);
  return name;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Searches a lower-cased copy, so name must be given in lower case. A hit counts only when white
// space comes before it and "=" comes after it, past optional spaces. So "data-href" or a bare
// "hreflang" is skipped and the search goes on. The value is entity-decoded.
std::optional<std::string> Attribute(std::string_view inside, std::string_view name) {
  const std::string folded = text::AsciiLower(inside);
  size_t from = 0;
  while (true) {
    const size_t at = folded.find(name, from);
    if (at == std::string::npos) return std::nullopt;
    from = at + name.size();
    if (at == 0 || !IsSpace(inside[at - 1])) continue;
    size_t j = from;
    while (j < inside.size() && IsSpace(inside[j])) ++j;
    if (j >= inside.size() || inside[j] != '=') continue;
    ++j;
    while (j < inside.size() && IsSpace(inside[j])) ++j;
    if (j >= inside.size()) return std::nullopt;
    std::string_view value;
    if (inside[j] == '"' || inside[j] == '\'') {
      const size_t close = inside.find(inside[j], j + 1);
      // A quoted value runs to the matching quote, or to the end when the quote is not closed.
      value = inside.substr(j + 1, close == std::string_view::npos ? std::string_view::npos : close - j - 1);
    } else {
      size_t end = j;
      while (end < inside.size() && !IsSpace(inside[end]) && inside[end] != '/') ++end;
      value = inside.substr(j, end - j);
    }
    return Decode(value);
  }
}

bool IsWebAddress(const std::string& address) {
  return text::AsciiStartsWithIgnoreCase(address, "http://") || text::AsciiStartsWithIgnoreCase(address, "https://");
}

bool IsBlockTag(const std::string& name) {
  static const char* const kBlocks[] = {"address", "article", "blockquote", "dd", "div", "dl",     "dt",
                                        "figure",  "footer",  "h1",         "h2", "h3",  "h4",     "h5",
                                        "h6",      "header",  "hr",         "li", "ol",  "p",      "pre",
                                        "section", "table",   "tr",         "ul"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

// These elements hide all their content, text and tags alike.
bool IsSkippedTag(const std::string& name) {
  return name == "head" || name == "script" || name == "style" || name == "title";
}

// lists and counters grow and shrink together, one entry per open ol or ul. links and
// link_positions do the same, one entry per open a. skip and pre are nesting depths that never go
// below zero.
struct Conversion {
  Writer writer;
  std::vector<bool> lists;  // per open list: ordered
  std::vector<int> counters;
  std::vector<std::optional<std::string>> links;
  std::vector<size_t> link_positions;
  int skip = 0;
  int pre = 0;

  void Text(std::string_view raw) {
    // Text inside a skipped element is dropped before it is decoded.
    if (skip == 0 && !raw.empty()) writer.Text(Decode(raw), pre > 0);
  }

  // The indent is two spaces per list level beyond the first, capped at kMaxIndentLevels. An li in
  // a ul, or outside any list, gets "- ". An li in an ol nested in a ul gets "  1. ", then "  2.
  // ".
  std::string Bullet() {
    const size_t levels = std::min(lists.size(), kMaxIndentLevels);
    const std::string indent(levels > 1 ? 2 * (levels - 1) : 0, ' ');
    if (lists.empty() || !lists.back()) return indent + "- ";
    return indent + std::to_string(++counters.back()) + ". ";
  }

  void Tag(std::string_view inside) {
    const bool closing = !inside.empty() && inside.front() == '/';
    const bool self_closing = !inside.empty() && inside.back() == '/';
    const std::string name = TagName(inside);
    // Skipped tags are counted even inside another skipped element, so
    // <head><title>x</title></head> returns skip to zero. A self-closing one, such as <script/>,
    // opens nothing.
    if (IsSkippedTag(name)) {
      if (closing) skip = std::max(0, skip - 1);
      else if (!self_closing) ++skip;
      return;
    }
    if (skip > 0) return;
    if (name == "a") {
      if (!closing) {
        // Past kMaxLinkDepth open links, href is not parsed and nullopt is pushed. This keeps the
        // stacks balanced for the matching closing tags.
        links.push_back(links.size() < kMaxLinkDepth ? Attribute(inside, "href") : std::nullopt);
        link_positions.push_back(writer.Size());
      } else if (!links.empty()) {
        std::optional<std::string> address = std::move(links.back());
        const size_t position = link_positions.back();
        links.pop_back();
        link_positions.pop_back();
        if (address && IsWebAddress(*address) && writer.Since(position).find(*address) == std::string_view::npos)
          writer.Append(" (" + *address + ")");
      }
    } else if (name == "br") {
      // Unlike EnsureNewLine, this always adds an LF, so <br><br> leaves a blank line.
      writer.TrimEndOfLine();
      writer.Append("\n");
    } else if (name == "li") {
      // Both the opening and the closing li start a new line; only the opening one writes a
      // bullet.
      writer.EnsureNewLine();
      if (!closing) writer.Append(Bullet());
    } else if (name == "ol" || name == "ul") {
      writer.EnsureNewLine();
      if (!closing) {
        lists.push_back(name == "ol");
        // Numbering restarts at zero for each list. Bullet pre-increments, so the first item is 1.
        counters.push_back(0);
      } else if (!lists.empty()) {
        lists.pop_back();
        counters.pop_back();
      }
    } else if (name == "td" || name == "th") {
      if (!closing) writer.CellSeparator();
    } else if (name == "pre") {
      writer.EnsureNewLine();
      // Text stays preformatted while any pre element is open.
      pre = closing ? std::max(0, pre - 1) : pre + 1;
    } else if (name == "span") {
      if (!closing) {
        std::optional<std::string> cls = Attribute(inside, "class");
        if (cls && cls->find("stacktrace-line") != std::string::npos) writer.EnsureNewLine();
      }
    } else if (IsBlockTag(name)) {
      writer.EnsureNewLine();
    }
  }
};

// HTML encoding of one line of typed text.
void Encode(std::string& out, std::string_view line) {
  // The five markup characters get their escapes. U+00A0 to U+00FF and everything above U+FFFF
  // become decimal references, so "é" becomes "&#233;". Anything else is copied as UTF-8.
  size_t i = 0;
  while (i < line.size()) {
    const char32_t cp = utf8::Decode(line, i);
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if ((cp >= 0xA0 && cp <= 0xFF) || cp >= 0x10000) out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
        else utf8::Append(out, cp);
    }
  }
}

// Every line ending (CR LF, CR, LF, NEL, LS, PS, FF) made one LF.
std::string UnifyLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    const char32_t cp = utf8::Decode(text, i);
    if (cp == '\r') {
      // A CR followed by LF consumes both bytes, so CR LF gives one LF, not two.
      if (i < text.size() && text[i] == '\n') ++i;
      out += '\n';
    } else if (cp == 0x85 || cp == 0x2028 || cp == 0x2029 || cp == '\f') {
      out += '\n';
    } else {
      // Any other character is copied as its original bytes, from start to i.
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

}  // namespace

namespace HtmlText {

std::string ToPlainText(std::string_view html) {
  if (text::IsBlank(html)) return "";
  Conversion c;
  size_t position = 0;
  while (position < html.size()) {
    const size_t lt = html.find('<', position);
    if (lt == std::string_view::npos) {
      c.Text(html.substr(position));
      break;
    }
    // A "<" not followed by a letter, "!" or "/" is ordinary text, so "a < b" keeps its "<".
    const bool tag_start = lt + 1 < html.size() && (IsAsciiLetter(html[lt + 1]) || html[lt + 1] == '!' || html[lt + 1] == '/');
    if (!tag_start) {
      c.Text(html.substr(position, lt + 1 - position));
      position = lt + 1;
      continue;
    }
    c.Text(html.substr(position, lt - position));
    if (html.substr(lt, 4) == "<!--") {
      const size_t end = html.find("-->", lt + 4);
      // An unterminated comment ends the conversion, and the rest of the input is dropped; an
      // unterminated tag below does the same.
      if (end == std::string_view::npos) break;
      position = end + 3;
      continue;
    }
    const size_t end = TagEnd(html, lt);
    if (end == std::string_view::npos) break;
    c.Tag(html.substr(lt + 1, end - lt - 1));
    position = end + 1;
  }
  return c.writer.Finish();
}

// Each line is trimmed. Non-blank lines in a row share one paragraph, joined by <br>, and a blank
// line closes it. Example: "a\nb\n\nc" gives "<p>a<br>b</p><p>c</p>".
std::string FromPlainText(std::string_view text) {
  if (text::IsBlank(text)) return "";
  const std::string unified = UnifyLineEnds(text);
  std::string out;
  bool open = false;
  size_t start = 0;
  // Using <= keeps the last line even when the text does not end in LF.
  while (start <= unified.size()) {
    size_t end = unified.find('\n', start);
    if (end == std::string::npos) end = unified.size();
    const std::string_view line = text::Trim(std::string_view(unified).substr(start, end - start));
    if (line.empty()) {
      if (open) out += "</p>";
      open = false;
    } else {
      out += open ? "<br>" : "<p>";
      open = true;
      Encode(out, line);
    }
    start = end + 1;
  }
  if (open) out += "</p>";
  return out;
}

}  // namespace HtmlText

namespace EntryText {

// No-break spaces are replaced after line ends are unified, by matching their UTF-8 bytes C2 A0.
// The result is then trimmed at both ends.
std::string Clean(std::string_view text) {
  if (text::IsBlank(text)) return "";
  std::string unified = UnifyLineEnds(text);
  std::string out;
  out.reserve(unified.size());
  for (size_t i = 0; i < unified.size(); ++i) {
    if (static_cast<unsigned char>(unified[i]) == 0xC2 && i + 1 < unified.size() &&
        static_cast<unsigned char>(unified[i + 1]) == 0xA0) {
      out += ' ';
      ++i;
    } else {
      out += unified[i];
    }
  }
  return std::string(text::Trim(out));
}

std::string ToPlain(std::string_view text) {
  if (text::IsBlank(text)) return "";
  // Any text holding both "<" and ">" is treated as HTML, even if they form no tag. "a < b > c"
  // still comes out as written, because of the "<" rule in ToPlainText.
  if (text.find('<') != std::string_view::npos && text.find('>') != std::string_view::npos)
    return HtmlText::ToPlainText(text);
  return Clean(text);
}

}  // namespace EntryText
}  // namespace zorv
