// Reading and writing of the wire models. Only the entry points are declared
// here; the rules are in model_codec_impl.h, instantiated once per model in
// the models_*.cc files, so that users of the models do not compile them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"

namespace zorv::models {

// The wire type "base64 bytes".
using Bytes = std::vector<std::uint8_t>;

// Reads a JSON node into a new model (its defaults stay where the node says
// nothing). Throws JsonReadError when an enumeration holds a JSON value that
// is not a string; every other wrong kind leaves its property unset.
template <class M>
void ReadModel(M& model, const Json& node);

// The model as the compact JSON text of a request body.
template <class M>
std::string WriteModel(const M& model);

template <class M>
M ParseModel(const Json& node) {
  M model;
  ReadModel(model, node);
  return model;
}

namespace codec {
// A "base64 bytes" value; nullopt for anything that is not such a text.
std::optional<Bytes> ReadBytes(const Json& node);
}  // namespace codec

}  // namespace zorv::models

// Each model is declared once, from its list of fields: F(Member, "jsonName",
// type[, default]) in the portal's write order. Every property is optional;
// a default is an ordinary set value. Unknown properties of an answer are kept
// in AdditionalData and written back after the known ones.
#define ZORV_MODEL_MEMBER(member, json_name, type, ...) std::optional<type> member{__VA_ARGS__};
#define ZORV_MODEL_VISIT(member, json_name, type, ...) visit.template operator()<&Self::member>(json_name);
#define ZORV_MODEL_BODY(Name, has_factory, FIELDS)                    \
  using Self = Name;                                                  \
  /* Whether the model occurs in answers and so may be read as one. */ \
  static constexpr bool kHasFactory = has_factory;                   \
  FIELDS(ZORV_MODEL_MEMBER)                                           \
  Json AdditionalData = Json::object();                               \
  template <class Visit>                                              \
  static void EachField([[maybe_unused]] Visit&& visit) {             \
    FIELDS(ZORV_MODEL_VISIT)                                          \
  }
#define ZORV_DEFINE_MODEL(Name, has_factory, FIELDS) \
  struct Name {                                      \
    ZORV_MODEL_BODY(Name, has_factory, FIELDS)       \
    bool operator==(const Name&) const = default;    \
  };
#define ZORV_INSTANTIATE_MODEL_CODEC(Name, has_factory, FIELDS) \
  template void ReadModel<Name>(Name&, const Json&);            \
  template std::string WriteModel<Name>(const Name&);
