/*
 * Implements the type-independent half of the model codec. ReadObject walks a JSON object, hands
 * each known key to its field's codec through the ModelTable, and files unknown keys in the
 * model's AdditionalData. AppendObject writes the present fields in table order, followed by the
 * AdditionalData members. The Read helpers map one JSON node to an optional value, returning
 * nullopt for a wrong kind, except ReadEnumeration, which throws. The Append helpers emit JSON
 * text directly into a string.
 */
#include <sodium.h>

#include "api/generated/model_codec_impl.h"
#include "api/runtime/api_exception.h"

namespace zorv::models::codec {
namespace {

// Its only caller, ReadEnumeration, rules out null and strings first, so in practice the default
// branch sees the number kinds and yields "number".
const char* KindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    default: return value.is_number() ? "number" : "value";
  }
}

}  // namespace

// A non-object node, including an array, leaves the model untouched. Keys found in the table go to
// their field's codec. Other keys go to AdditionalData, where an entry already present wins over
// the node.
void ReadObject(const ModelTable& table, void* model, const Json& node) {
  if (!node.is_object()) return;
  Json& additional_data = *table.additional_data(model);
  // The keys of a node are distinct, so into empty additional data each goes without
  // the object's linear search, which made a large answer quadratic.
  const bool fresh = additional_data.is_object() && additional_data.empty();
  // At most as many members as the model has fields are its own; room for the rest at once.
  if (fresh && node.size() > table.fields.size())
    additional_data.get_ref<Json::object_t&>().reserve(node.size() - table.fields.size());
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& name = it.key();
    if (auto field = table.by_name.find(name); field != table.by_name.end()) {
      // A null keeps what the constructor gave; any other value replaces it,
      // a value of the wrong kind with "unset".
      if (!it.value().is_null()) field->second->codec->read(field->second->at(model), it.value(), name);
    } else if (fresh) {
      additional_data.get_ref<Json::object_t&>().Json::object_t::Container::emplace_back(name, it.value());
    } else if (!additional_data.contains(name)) {
      // Example: AdditionalData holding {"a":1} read with {"a":2,"b":3} keeps a as 1 and adds b as
      // 3.
      additional_data[name] = it.value();
    }
  }
}

void AppendObject(const ModelTable& table, std::string& out, const void* model) {
  void* fields = const_cast<void*>(model);  // only read through
  out += '{';
  bool first = true;
  // Writes the comma before every member but the first, then the quoted key and a colon. Fields
  // and additional data share this lambda, so the comma rule spans both loops.
  auto name = [&](std::string_view key) {
    if (!first) out += ',';
    first = false;
    json::AppendString(out, key);
    out += ':';
  };
  for (const auto& field : table.fields) {
    const void* value = field.at(fields);
    // Members the codec reports as not present are left out entirely rather than written as null.
    if (!field.codec->present(value)) continue;
    name(field.name);
    field.codec->write(out, value);
  }
  // Unknown properties follow the known ones in the object's own order. A model with nothing
  // present and empty AdditionalData writes {}.
  const Json& additional_data = *table.additional_data(fields);
  for (auto it = additional_data.begin(); it != additional_data.end(); ++it) {
    name(it.key());
    AppendJson(out, it.value());
  }
  out += '}';
}

std::optional<std::string> ReadString(const Json& node) {
  if (node.is_string()) return node.get<std::string>();
  return std::nullopt;
}

std::optional<bool> ReadBoolean(const Json& node) {
  if (node.is_boolean()) return node.get<bool>();
  return std::nullopt;
}

std::optional<int32_t> ReadInteger(const Json& node) { return json::Int32(node); }

std::optional<double> ReadDouble(const Json& node) {
  if (node.is_number()) return node.get<double>();
  return std::nullopt;
}

std::optional<Guid> ReadGuid(const Json& node) {
  if (node.is_string()) return Guid::Parse(node.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<DateTimeOffset> ReadDateTime(const Json& node) {
  if (node.is_string()) return DateTimeOffset::Parse(node.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<Bytes> ReadBytes(const Json& node) {
  if (!node.is_string()) return std::nullopt;
  const std::string& text = node.get_ref<const std::string&>();
  // Every 4 characters decode to at most 3 bytes, and the extra 3 cover a group cut short. For
  // example, 10 characters give a buffer of 2*3+3 = 9 bytes. Skipped whitespace counts in
  // text.size(), so it only enlarges the bound.
  Bytes bytes(text.size() / 4 * 3 + 3);
  size_t length = 0;
  const char* end = nullptr;
  // Spaces, tabs, CR and LF are skipped. The decoder can stop early at an unexpected character, so
  // the end check is what turns trailing text into nullopt.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  // Trim the buffer down to the bytes actually decoded.
  bytes.resize(length);
  return bytes;
}

// Null gives nullopt, and a string goes to ParseEnumText for the member lookup.
std::optional<int32_t> ReadEnumeration(std::span<const EnumMember> members, const Json& node,
                                       std::string_view property) {
  if (node.is_null()) return std::nullopt;
  // The one kind that fails the whole read: an enumeration that is not a string.
  if (!node.is_string())
    throw JsonReadError("The answer holds a JSON " + std::string(KindName(node)) + " in '" + std::string(property) +
                        "', where an enumeration text is expected.");
  return ParseEnumText(members, node.get_ref<const std::string&>());
}

void AppendDateTime(std::string& out, const DateTimeOffset& value) { json::AppendString(out, value.ToIso()); }

void AppendBytes(std::string& out, const Bytes& bytes) {
  // ENCODED_LEN counts the terminating NUL: 3 bytes give 5, trimmed to 4 characters, and no bytes
  // give 1, trimmed to an empty string.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  json::AppendString(out, text);
}

// Writes compact JSON with no whitespace, recursing into arrays and objects; object members keep
// the Json's iteration order.
void AppendJson(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(value.get<int64_t>()); break;
    // Unsigned values have their own case, so values above the int64 range print without wrapping.
    case Json::value_t::number_unsigned: out += std::to_string(value.get<uint64_t>()); break;
    case Json::value_t::number_float: out += json::FormatDouble(value.get<double>()); break;
    case Json::value_t::string: json::AppendString(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        AppendJson(out, item);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        json::AppendString(out, it.key());
        out += ':';
        AppendJson(out, it.value());
      }
      out += '}';
      break;
    }
    // Null and any remaining kind, such as binary, are written as null.
    default: out += "null";
  }
}

}  // namespace zorv::models::codec
