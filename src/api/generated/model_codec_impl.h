// The rules of the wire, one place for all models: how each wire type is read
// from an answer and written into a body. Only the models_*.cc files include
// this, each instantiating the codec for its own models. A model is read and
// written through a table of its fields made once from its field list; the
// walking of objects is plain code in model_codec.cc.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "api/generated/enums.h"
#include "api/generated/model_codec.h"
#include "util/datetime.h"
#include "util/guid.h"
#include "util/json.h"

namespace zorv::models::codec {

// How one wire type is read and written; `field` points at a std::optional of it.
struct TypeCodec {
  // Reads a JSON value other than null; a wrong kind stores "unset".
  void (*read)(void* field, const Json& node, std::string_view property);
  // Set, and with a wire form (an enumeration value must name a member).
  bool (*present)(const void* field);
  void (*write)(std::string& out, const void* field);
};

struct FieldEntry {
  std::string_view name;
  const TypeCodec* codec;
  void* (*at)(void* model);
};

struct ModelTable {
  std::vector<FieldEntry> fields;  // in write order
  std::unordered_map<std::string_view, const FieldEntry*> by_name;
  Json* (*additional_data)(void* model);
};

void ReadObject(const ModelTable& table, void* model, const Json& node);
void AppendObject(const ModelTable& table, std::string& out, const void* model);

// The scalar wire types; nullopt for a value of the wrong kind.
std::optional<std::string> ReadString(const Json& node);
std::optional<bool> ReadBoolean(const Json& node);
// A fraction or a number beyond 32 bits counts as a wrong kind.
std::optional<int32_t> ReadInteger(const Json& node);
std::optional<double> ReadDouble(const Json& node);
std::optional<Guid> ReadGuid(const Json& node);
std::optional<DateTimeOffset> ReadDateTime(const Json& node);
std::optional<Bytes> ReadBytes(const Json& node);
// Null gives nullopt; any other value that is not a string fails the whole
// read with JsonReadError.
std::optional<int32_t> ReadEnumeration(std::span<const EnumMember> members, const Json& node,
                                       std::string_view property);
void AppendDateTime(std::string& out, const DateTimeOffset& value);
void AppendBytes(std::string& out, const Bytes& bytes);
// An untyped value, compact, with the escaping of every JSON zorv writes.
void AppendJson(std::string& out, const Json& value);

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

template <class M>
const ModelTable& TableOf();

template <class T>
std::optional<T> ReadValue(const Json& node, std::string_view property) {
  if constexpr (std::is_same_v<T, std::string>) {
    return ReadString(node);
  } else if constexpr (std::is_same_v<T, bool>) {
    return ReadBoolean(node);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return ReadInteger(node);
  } else if constexpr (std::is_same_v<T, double>) {
    return ReadDouble(node);
  } else if constexpr (std::is_same_v<T, Guid>) {
    return ReadGuid(node);
  } else if constexpr (std::is_same_v<T, DateTimeOffset>) {
    return ReadDateTime(node);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return ReadBytes(node);
  } else if constexpr (std::is_enum_v<T>) {
    auto value = ReadEnumeration(EnumMembers<T>(), node, property);
    if (!value) return std::nullopt;
    return static_cast<T>(*value);
  } else if constexpr (IsList<T>::value) {
    T list;  // any other kind than an array reads as an empty list
    if (node.is_array()) {
      using Item = typename T::value_type;
      list.reserve(node.size());
      for (const auto& item : node) {
        if constexpr (std::is_class_v<Item> && requires { Item::kHasFactory; }) {
          // Models are read in place: they are large, and every move touches all of them.
          ReadObject(TableOf<Item>(), &list.emplace_back(), item);
        } else if (auto value = ReadValue<Item>(item, property)) {
          list.push_back(std::move(*value));
        }
      }
    }
    return list;
  } else if constexpr (std::is_same_v<T, Json>) {
    return node;
  } else {
    T model;  // a node that is not an object gives an empty model
    ReadObject(TableOf<T>(), &model, node);
    return model;
  }
}

// Enumeration values that name no member have no wire form and are left out.
template <class T>
bool HasWireForm(const T& value) {
  if constexpr (std::is_enum_v<T>)
    return WireString(value).has_value();
  else
    return true;
}

template <class T>
void AppendValue(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    json::AppendString(out, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, int32_t>) {
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, double>) {
    out += json::FormatDouble(value);
  } else if constexpr (std::is_same_v<T, Guid>) {
    json::AppendString(out, value.ToString());
  } else if constexpr (std::is_same_v<T, DateTimeOffset>) {
    AppendDateTime(out, value);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    AppendBytes(out, value);
  } else if constexpr (std::is_enum_v<T>) {
    json::AppendString(out, *WireString(value));
  } else if constexpr (IsList<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!HasWireForm(item)) continue;
      if (!first) out += ',';
      first = false;
      AppendValue(out, item);
    }
    out += ']';
  } else if constexpr (std::is_same_v<T, Json>) {
    AppendJson(out, value);
  } else {
    AppendObject(TableOf<T>(), out, &value);
  }
}

template <class T>
const TypeCodec& CodecOf() {
  static const TypeCodec codec{
      [](void* field, const Json& node, std::string_view property) {
        *static_cast<std::optional<T>*>(field) = ReadValue<T>(node, property);
      },
      [](const void* field) {
        const auto& value = *static_cast<const std::optional<T>*>(field);
        return value.has_value() && HasWireForm(*value);
      },
      [](std::string& out, const void* field) { AppendValue(out, **static_cast<const std::optional<T>*>(field)); }};
  return codec;
}

template <class M>
const ModelTable& TableOf() {
  static const ModelTable table = [] {
    ModelTable t;
    M::EachField([&]<auto Member>(const char* name) {
      using Field = std::remove_cvref_t<decltype(std::declval<M&>().*Member)>;
      t.fields.push_back({name, &CodecOf<typename Field::value_type>(),
                          [](void* model) -> void* { return &(static_cast<M*>(model)->*Member); }});
    });
    for (const auto& field : t.fields) t.by_name.emplace(field.name, &field);
    t.additional_data = [](void* model) { return &static_cast<M*>(model)->AdditionalData; };
    return t;
  }();
  return table;
}

}  // namespace zorv::models::codec

namespace zorv::models {

template <class M>
void ReadModel(M& model, const Json& node) {
  codec::ReadObject(codec::TableOf<M>(), &model, node);
}

template <class M>
std::string WriteModel(const M& model) {
  std::string out;
  codec::AppendObject(codec::TableOf<M>(), out, &model);
  return out;
}

}  // namespace zorv::models
