#include "cli/hooks/profile_path_block.h"

#include <stdexcept>

namespace zorv::ProfilePathBlock {
namespace {

constexpr std::string_view kNote =
    "# Added by the zorv installer and removed by its uninstaller; zorv changes nothing outside this block.";
// When the profile's last line had no line break the installer ends it, and says so, so that the
// uninstaller can take that line break out again.
constexpr std::string_view kJoinedNote =
    "# Added by the zorv installer, with the line break before it, and removed by its uninstaller; zorv changes "
    "nothing else outside this block.";
// When there was no profile the block says so, so that the uninstaller leaves none behind.
constexpr std::string_view kCreatedNote =
    "# Added by the zorv installer, which created this file, and removed by its uninstaller, with the file when "
    "nothing else is in it; zorv changes nothing outside this block.";
// ${PATH:+...} so an empty PATH never gains an empty entry (which would mean the current folder).
constexpr std::string_view kExport = "export PATH=\"${PATH:+$PATH:}\"";

struct Block {
  size_t begin = 0;  // offset of the begin marker
  size_t end = 0;    // offset just after the end marker's line
  std::string_view body;
};

// The line starting at `pos`, without its line break; `next` is the start of the following line.
std::string_view LineAt(std::string_view text, size_t pos, size_t& next) {
  size_t nl = text.find('\n', pos);
  next = nl == std::string_view::npos ? text.size() : nl + 1;
  return text.substr(pos, (nl == std::string_view::npos ? text.size() : nl) - pos);
}

[[noreturn]] void Unreadable(const std::string& file) {
  throw std::runtime_error("The zorv PATH block in '" + file +
                           "' was changed by hand and cannot be read. Remove the lines from '" + std::string(kBegin) +
                           "' to '" + std::string(kEnd) + "', then run the installer again.");
}

std::optional<Block> Find(std::string_view text, const std::string& file) {
  std::optional<Block> found;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t next;
    std::string_view line = LineAt(text, pos, next);
    // A marker that unix2dos or an editor ended with CR: the block is no longer as zorv wrote it.
    if (line.ends_with('\r') && (line.substr(0, line.size() - 1) == kBegin || line.substr(0, line.size() - 1) == kEnd))
      Unreadable(file);
    if (line == kBegin) {
      if (found) Unreadable(file);
      Block block{pos, 0, {}};
      size_t body_start = next;
      bool closed = false;
      while (next < text.size()) {
        size_t line_start = next;
        if (LineAt(text, line_start, next) == kEnd) {
          block.body = text.substr(body_start, line_start - body_start);
          block.end = next;
          closed = true;
          break;
        }
      }
      if (!closed) Unreadable(file);
      found = block;
    } else if (line == kEnd) {
      Unreadable(file);
    }
    pos = next;
  }
  return found;
}

std::string Quote(std::string_view value) {
  std::string out = "'";
  for (char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::optional<std::string> Unquote(std::string_view word) {
  std::string out;
  size_t i = 0;
  while (i < word.size()) {
    if (word[i] == '\'') {
      size_t close = word.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      out += word.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (word.substr(i, 2) == "\\'") {
      out += '\'';
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// How the block came into the profile, as its note line says.
enum class Origin { Appended, Joined, Created };

std::string_view NoteOf(Origin origin) {
  return origin == Origin::Joined ? kJoinedNote : origin == Origin::Created ? kCreatedNote : kNote;
}

std::string BlockLines(std::string_view value, Origin origin) {
  // Appended piece by piece: g++ 12 warns falsely (-Warray-bounds) on the chain of operator+.
  std::string out;
  for (std::string_view line : {kBegin, NoteOf(origin)}) (out += line) += '\n';
  ((out += kExport) += Quote(value)) += '\n';
  (out += kEnd) += '\n';
  return out;
}

struct Content {
  std::string value;
  Origin origin = Origin::Appended;
};

Content ReadBody(std::string_view body, const std::string& file) {
  size_t next;
  std::string_view note = LineAt(body, 0, next);
  std::string_view line = LineAt(body, next, next);
  std::optional<Origin> origin;
  for (Origin candidate : {Origin::Appended, Origin::Joined, Origin::Created})
    if (note == NoteOf(candidate)) origin = candidate;
  if (!origin || next != body.size() || !line.starts_with(kExport)) Unreadable(file);
  std::optional<std::string> value = Unquote(line.substr(kExport.size()));
  if (!value) Unreadable(file);
  return {*value, *origin};
}

}  // namespace

std::optional<std::string> Read(std::string_view profile, const std::string& file) {
  std::optional<Block> block = Find(profile, file);
  if (!block) return std::nullopt;
  return ReadBody(block->body, file).value;
}

std::optional<std::string> Write(std::optional<std::string_view> profile, std::string_view value,
                                 const std::string& file) {
  const std::string_view text = profile.value_or("");
  std::optional<Block> block = Find(text, file);
  if (block) {
    const Origin origin = ReadBody(block->body, file).origin;  // a block edited by hand is never replaced
    std::string out(text.substr(0, block->begin));
    if (!value.empty()) {
      out += BlockLines(value, origin);
    } else if (origin == Origin::Joined && block->end == text.size() && out.ends_with('\n')) {
      out.pop_back();  // the line break the installer added; kept when lines follow the block
    }
    out += text.substr(block->end);
    if (value.empty() && origin == Origin::Created && out.empty()) return std::nullopt;
    return out;
  }
  if (value.empty()) return profile ? std::optional<std::string>(*profile) : std::nullopt;
  if (!profile) return BlockLines(value, Origin::Created);
  std::string out(text);
  const bool joined = !out.empty() && out.back() != '\n';
  if (joined) out += '\n';
  return out + BlockLines(value, joined ? Origin::Joined : Origin::Appended);
}

}  // namespace zorv::ProfilePathBlock
