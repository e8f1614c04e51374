#include "util/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "util/utf8.h"

namespace zorv::json {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendU16(std::string& out, unsigned unit) {
  out += "\\u";
  out += kHex[(unit >> 12) & 0xF];
  out += kHex[(unit >> 8) & 0xF];
  out += kHex[(unit >> 4) & 0xF];
  out += kHex[unit & 0xF];
}

void AppendValue(std::string& out, const Json& v, int depth);

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

void AppendValue(std::string& out, const Json& v, int depth) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      out += FormatDouble(v.get<double>());
      break;
    case Json::value_t::string:
      AppendString(out, v.get_ref<const std::string&>());
      break;
    case Json::value_t::binary:
      out += "null";
      break;
    case Json::value_t::array: {
      if (v.empty()) {
        out += "[]";
        break;
      }
      out += "[\n";
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ",\n";
        first = false;
        Indent(out, depth + 1);
        AppendValue(out, item, depth + 1);
      }
      out += '\n';
      Indent(out, depth);
      out += ']';
      break;
    }
    case Json::value_t::object: {
      if (v.empty()) {
        out += "{}";
        break;
      }
      out += "{\n";
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        Indent(out, depth + 1);
        AppendString(out, it.key());
        out += ": ";
        AppendValue(out, it.value(), depth + 1);
      }
      out += '\n';
      Indent(out, depth);
      out += '}';
      break;
    }
  }
}

}  // namespace

void AppendString(std::string& out, std::string_view s) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\u0022"; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': case '>': case '&': case '\'': case '+': case '`':
          AppendU16(out, c);
          break;
        default:
          if (c < 0x20 || c == 0x7F) AppendU16(out, c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    char32_t cp = utf8::Decode(s, i);  // advances i; U+FFFD for invalid bytes
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendU16(out, 0xD800 + static_cast<unsigned>(cp >> 10));
      AppendU16(out, 0xDC00 + static_cast<unsigned>(cp & 0x3FF));
    } else {
      AppendU16(out, static_cast<unsigned>(cp));
    }
  }
  out += '"';
}

std::string FormatDouble(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "null";
  return std::string(buf, end);
}

std::string Write(const Json& value) {
  std::string out;
  AppendValue(out, value, 0);
  return out;
}

std::string Document(const Json& value) {
  std::string out = Write(value);
  out += '\n';
  return out;
}

std::optional<int32_t> Int32(const Json& value) {
  // Unsigned first: the library counts it as an integer too, and above 2^63 it reads as negative.
  if (value.is_number_unsigned()) {
    const uint64_t n = value.get<uint64_t>();
    if (n <= static_cast<uint64_t>(INT32_MAX)) return static_cast<int32_t>(n);
  } else if (value.is_number_integer()) {
    const int64_t n = value.get<int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int32_t>(n);
  }
  return std::nullopt;
}

std::optional<Json> TryParse(std::string_view text, int max_depth) {
  std::string ignored;
  return TryParse(text, max_depth, ignored);
}

namespace {

// Members an object takes with a search for a repeated key each: the object type finds
// a key by a linear search, so searching at every member would be quadratic. Later
// members are appended, and repeats merged when the object closes.
constexpr size_t kSearchedMembers = 32;

// A repeated key keeps its first place and takes the last value, as the library's
// parser has it. Members are put into buckets by the hash of their key, about one
// per bucket, and only the keys of one bucket are compared, sorted by hash, key and
// place: linear in the members, and O(n log n) even for keys made to share a hash.
void MergeRepeatedKeys(Json::object_t& object) {
  // The object type hides the vector's indexing behind a search by key.
  Json::object_t::Container& members = object;
  struct Position {
    uint64_t hash;
    size_t index;
  };
  std::vector<uint64_t> hashes(members.size());
  for (size_t i = 0; i < members.size(); ++i) hashes[i] = std::hash<std::string_view>{}(members[i].first);
  // Keys whose hashes all differ differ too: the common case ends after a sort of numbers.
  std::vector<uint64_t> sorted = hashes;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return;
  int bits = 1;
  while (bits < 24 && (size_t{1} << bits) < members.size()) ++bits;
  const auto bucket = [&](uint64_t hash) { return static_cast<size_t>(hash >> (64 - bits)); };
  std::vector<size_t> end((size_t{1} << bits) + 1);
  std::vector<Position> positions(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    positions[i] = {hashes[i], i};
    ++end[bucket(hashes[i]) + 1];
  }
  for (size_t b = 1; b < end.size(); ++b) end[b] += end[b - 1];
  std::vector<Position> order(members.size());
  for (const Position& p : positions) order[end[bucket(p.hash)]++] = p;  // each end moves to its bucket's end
  const auto same_key = [&](const Position& a, const Position& b) {
    return a.hash == b.hash && members[a.index].first == members[b.index].first;
  };
  std::vector<bool> dropped(members.size());
  bool repeated = false;
  for (size_t b = 0, begin = 0; b + 1 < end.size(); begin = end[b++]) {
    if (end[b] - begin < 2) continue;
    std::sort(order.begin() + begin, order.begin() + end[b], [&](const Position& x, const Position& y) {
      if (x.hash != y.hash) return x.hash < y.hash;
      if (int c = members[x.index].first.compare(members[y.index].first); c != 0) return c < 0;
      return x.index < y.index;
    });
    for (size_t first = begin, last = begin; first < end[b]; first = ++last) {
      while (last + 1 < end[b] && same_key(order[last + 1], order[first])) ++last;
      if (last == first) continue;
      repeated = true;
      members[order[first].index].second = std::move(members[order[last].index].second);
      for (size_t k = first + 1; k <= last; ++k) dropped[order[k].index] = true;
    }
  }
  if (!repeated) return;
  Json::object_t kept;
  for (size_t i = 0; i < members.size(); ++i)
    if (!dropped[i]) kept.Json::object_t::Container::emplace_back(members[i].first, std::move(members[i].second));
  object = std::move(kept);
}

// Builds the tree the library's own parser builds (a repeated key keeps its first
// place and its last value), and gives up as soon as the nesting passes the
// limit. Cheaper than the library's parser with a callback, which is called
// for every value.
class TreeBuilder {
 public:
  // `each_root_member`: the root object keeps a repeated key at each of its places.
  TreeBuilder(Json& root, int max_depth, bool each_root_member)
      : root_(root), max_depth_(max_depth), each_root_member_(each_root_member) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return Put(value); }
  // Copied, not moved: the parser reuses the buffer, whose capacity would otherwise go with every text.
  bool string(std::string& value) { return Put(value); }
  bool binary(Json::binary_t& value) { return Put(std::move(value)); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool key(std::string& name) {
    Json::object_t& members = open_.back()->get_ref<Json::object_t&>();
    if (members.size() >= kMaxMembers) {
      too_many_ = true;
      return false;  // ends the parse
    }
    if (members.size() < kSearchedMembers && !AtRootKeepingEach())
      slot_ = &members[name];
    else
      slot_ = &members.Json::object_t::Container::emplace_back(name, nullptr).second;
    return true;
  }
  bool end_object() {
    Json::object_t& members = open_.back()->get_ref<Json::object_t&>();
    if (members.size() > kSearchedMembers && !AtRootKeepingEach()) MergeRepeatedKeys(members);
    return Close();
  }
  bool end_array() { return Close(); }
  // The library hands over its own exception (a parse error, or out of range for a
  // number no double holds), kept as it is.
  template <class Failure>
  bool parse_error(std::size_t, const std::string&, const Failure& failure) {
    throw failure;
  }

 private:
  template <class V>
  Json* Place(V&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<V>(value));
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.get_ref<Json::array_t&>().emplace_back(std::forward<V>(value));
      return &parent.get_ref<Json::array_t&>().back();
    }
    *slot_ = Json(std::forward<V>(value));
    return slot_;
  }
  template <class V>
  bool Put(V&& value) {
    Place(std::forward<V>(value));
    return true;
  }
  bool Open(Json container) {
    if (static_cast<int>(open_.size()) + 1 > max_depth_) return false;  // ends the parse
    open_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }
  bool AtRootKeepingEach() const { return each_root_member_ && open_.size() == 1; }

 public:
  bool TooMany() const { return too_many_; }

 private:

  Json& root_;
  const int max_depth_;
  const bool each_root_member_;
  std::vector<Json*> open_;
  Json* slot_ = nullptr;
  bool too_many_ = false;
};

std::optional<Json> Parse(std::string_view text, int max_depth, std::string& error, bool each_root_member) {
  Json doc;
  TreeBuilder builder(doc, max_depth, each_root_member);
  try {
    // False only when the builder stopped at a limit; parse errors throw.
    if (Json::sax_parse(text.begin(), text.end(), &builder)) return doc;
  } catch (const Json::exception& e) {
    // A syntax error, or a number beyond the range of a double (out_of_range 406):
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the tag.
    std::string_view what = e.what();
    if (size_t tag = what.find("] "); what.starts_with("[json.exception") && tag != std::string_view::npos)
      what.remove_prefix(tag + 2);
    error = std::string(what);
    return std::nullopt;
  }
  error = builder.TooMany() ? kTooManyMembers
                            : "the document is nested more than " + std::to_string(max_depth) + " levels deep";
  return std::nullopt;
}

}  // namespace

const std::string kTooManyMembers = "an object has more than " + std::to_string(kMaxMembers) + " members";

std::optional<Json> TryParse(std::string_view text, int max_depth, std::string& error) {
  return Parse(text, max_depth, error, false);
}

std::optional<Json> TryParseEachMember(std::string_view text, int max_depth, std::string& error) {
  return Parse(text, max_depth, error, true);
}

}  // namespace zorv::json
