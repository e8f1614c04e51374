#include "util/json.h"

#include <charconv>
#include <cmath>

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

std::optional<Json> TryParse(std::string_view text, int max_depth) {
  std::string ignored;
  return TryParse(text, max_depth, ignored);
}

std::optional<Json> TryParse(std::string_view text, int max_depth, std::string& error) {
  bool too_deep = false;
  Json::parser_callback_t cb = [&](int d, Json::parse_event_t event, Json&) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      if (d + 1 > max_depth) too_deep = true;
    }
    return !too_deep;
  };
  try {
    Json doc = Json::parse(text.begin(), text.end(), cb);
    if (!too_deep && !doc.is_discarded()) return doc;
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the tag.
    std::string_view what = e.what();
    if (size_t tag = what.find("] "); what.starts_with("[json.exception") && tag != std::string_view::npos)
      what.remove_prefix(tag + 2);
    error = std::string(what);
    return std::nullopt;
  }
  error = "the document is nested more than " + std::to_string(max_depth) + " levels deep";
  return std::nullopt;
}

}  // namespace zorv::json
