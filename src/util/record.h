// Result records: each record lists its members once with ZORV_RECORD, which
// gives both its JSON form (camelCase names in declaration order, nulls
// written) and metadata that code can read (the agent skill describes outputs from it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/datetime.h"
#include "util/guid.h"
#include "util/json.h"

namespace zorv::meta {

struct RecordInfo;

// Describes a member's JSON shape for readers of record metadata. Each instance is a
// function-local static, so pointers to it stay valid for the whole program.
struct TypeInfo {
  enum class Kind { String, Boolean, Integer, Int64, Double, DateTime, Optional, List, Record, Json };
  Kind kind;
  const TypeInfo* element = nullptr;             // Optional and List
  // Called on demand rather than stored as a RecordInfo, so a record whose members refer back to
  // itself needs no finished RecordInfo while its own is still being built.
  const RecordInfo& (*record)() = nullptr;       // Record; a function so records may nest themselves
};

struct FieldInfo {
  std::string json_name;
  const TypeInfo* type;
};

struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
};

template <class T>
struct RecordTraits;  // specialised by ZORV_RECORD

// True once ZORV_RECORD has specialised RecordTraits<T>, detected through its kName member.
// Without that member the void_t partial specialisation drops out by SFINAE.
template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(RecordTraits<T>::kName)>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
const TypeInfo& TypeOf();

namespace detail {
template <class T>
struct TypeOfImpl {
  static const TypeInfo& Get() {
    // Every type without a simpler specialisation lands here, so a member of an undeclared type
    // fails to compile with this message.
    static_assert(IsRecord<T>::value, "type has no JSON form: declare it with ZORV_RECORD");
    static const TypeInfo info{TypeInfo::Kind::Record, nullptr, &RecordTraits<T>::Info};
    return info;
  }
};
// Defines one leaf specialisation with neither element nor record. Guid maps to String because
// ToJson writes it as text.
#define ZORV_SIMPLE_TYPE(T, K)                                     \
  template <>                                                      \
  struct TypeOfImpl<T> {                                           \
    static const TypeInfo& Get() {                                 \
      static const TypeInfo info{TypeInfo::Kind::K};               \
      return info;                                                 \
    }                                                              \
  };
ZORV_SIMPLE_TYPE(std::string, String)
ZORV_SIMPLE_TYPE(Guid, String)
ZORV_SIMPLE_TYPE(bool, Boolean)
ZORV_SIMPLE_TYPE(int, Integer)
ZORV_SIMPLE_TYPE(int64_t, Int64)
ZORV_SIMPLE_TYPE(double, Double)
ZORV_SIMPLE_TYPE(DateTimeOffset, DateTime)
ZORV_SIMPLE_TYPE(Json, Json)
#undef ZORV_SIMPLE_TYPE

template <class T>
struct TypeOfImpl<std::optional<T>> {
  // A missing text, list or record is just null; only plain values are "optional".
  static const TypeInfo& Get() {
    // optional<std::string> gets the String info itself, while optional<int> gets an Optional
    // wrapping Integer.
    const TypeInfo& inner = TypeOf<T>();
    if (inner.kind == TypeInfo::Kind::String || inner.kind == TypeInfo::Kind::List ||
        inner.kind == TypeInfo::Kind::Record || inner.kind == TypeInfo::Kind::Json)
      return inner;
    // One static per instantiation, so each optional<T> with a plain T has its own info.
    static const TypeInfo info{TypeInfo::Kind::Optional, &inner};
    return info;
  }
};
template <class T>
struct TypeOfImpl<std::vector<T>> {
  static const TypeInfo& Get() {
    // TypeOf returns a static, so the element pointer never dangles. For example,
    // vector<vector<int>> gives List, then List, then Integer.
    static const TypeInfo info{TypeInfo::Kind::List, &TypeOf<T>()};
    return info;
  }
};
}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
  // Strips const and volatile so a const member shares the info of a plain one.
  return detail::TypeOfImpl<std::remove_cv_t<T>>::Get();
}

// "ExitCode" -> "exitCode".
std::string CamelCase(std::string_view member);
// "zorv::cli::ErrorBody" -> "ErrorBody".
std::string ShortName(std::string_view qualified);

// JSON values of the record members.
inline Json ToJson(const std::string& v) { return v; }
inline Json ToJson(const Guid& v) { return v.ToString(); }
inline Json ToJson(bool v) { return v; }
inline Json ToJson(int v) { return v; }
inline Json ToJson(int64_t v) { return v; }
inline Json ToJson(double v) { return v; }
inline Json ToJson(const DateTimeOffset& v) { return v.ToIso(); }
inline Json ToJson(const Json& v) { return v; }
template <class T>
Json ToJson(const std::optional<T>& v);
template <class T>
Json ToJson(const std::vector<T>& v);
template <class T, std::enable_if_t<IsRecord<T>::value, int> = 0>
Json ToJson(const T& record);

template <class T>
Json ToJson(const std::optional<T>& v) {
  // An empty optional writes null instead of leaving the member out, so every field appears in the
  // object.
  return v ? ToJson(*v) : Json(nullptr);
}
template <class T>
Json ToJson(const std::vector<T>& v) {
  Json array = Json::array();
  for (const auto& item : v) array.push_back(ToJson(item));
  return array;
}
template <class T, std::enable_if_t<IsRecord<T>::value, int>>
Json ToJson(const T& record) {
  Json obj = Json::object();
  const RecordInfo& info = RecordTraits<T>::Info();
  size_t index = 0;
  // ForEach visits members in the order ZORV_RECORD lists them, the same order Info built its
  // fields, so index pairs each value with its name. Json keeps insertion order, so keys are
  // written in that order.
  RecordTraits<T>::ForEach(record, [&](const auto& member) { obj[info.fields[index++].json_name] = ToJson(member); });
  return obj;
}

}  // namespace zorv::meta

namespace zorv {
// One indented document followed by a line break.
template <class T>
std::string JsonDocument(const T& record) {
  return json::Document(meta::ToJson(record));
}
}  // namespace zorv

// ---- ZORV_RECORD(Type, Member1, Member2, ...) ----
#define ZORV_PP_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, N, \
                       ...)                                                                                           \
  N
// Counts 1 to 20 arguments by pushing the descending list along: three arguments leave 3 in the N
// slot. ZORV_RECORD therefore takes at most 20 members.
#define ZORV_PP_NARGS(...) \
  ZORV_PP_NARGS_(__VA_ARGS__, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define ZORV_PP_CAT_(a, b) a##b
// The extra level expands ZORV_PP_NARGS before pasting, so ZORV_FE_ is joined with the number
// rather than with the macro's name.
#define ZORV_PP_CAT(a, b) ZORV_PP_CAT_(a, b)
#define ZORV_FE_1(M, T, x) M(T, x)
// Each level applies M to its first member and hands the rest down, so ZORV_FE_n unrolls to n
// applications in member order.
#define ZORV_FE_2(M, T, x, ...) M(T, x) ZORV_FE_1(M, T, __VA_ARGS__)
#define ZORV_FE_3(M, T, x, ...) M(T, x) ZORV_FE_2(M, T, __VA_ARGS__)
#define ZORV_FE_4(M, T, x, ...) M(T, x) ZORV_FE_3(M, T, __VA_ARGS__)
#define ZORV_FE_5(M, T, x, ...) M(T, x) ZORV_FE_4(M, T, __VA_ARGS__)
#define ZORV_FE_6(M, T, x, ...) M(T, x) ZORV_FE_5(M, T, __VA_ARGS__)
#define ZORV_FE_7(M, T, x, ...) M(T, x) ZORV_FE_6(M, T, __VA_ARGS__)
#define ZORV_FE_8(M, T, x, ...) M(T, x) ZORV_FE_7(M, T, __VA_ARGS__)
#define ZORV_FE_9(M, T, x, ...) M(T, x) ZORV_FE_8(M, T, __VA_ARGS__)
#define ZORV_FE_10(M, T, x, ...) M(T, x) ZORV_FE_9(M, T, __VA_ARGS__)
#define ZORV_FE_11(M, T, x, ...) M(T, x) ZORV_FE_10(M, T, __VA_ARGS__)
#define ZORV_FE_12(M, T, x, ...) M(T, x) ZORV_FE_11(M, T, __VA_ARGS__)
#define ZORV_FE_13(M, T, x, ...) M(T, x) ZORV_FE_12(M, T, __VA_ARGS__)
#define ZORV_FE_14(M, T, x, ...) M(T, x) ZORV_FE_13(M, T, __VA_ARGS__)
#define ZORV_FE_15(M, T, x, ...) M(T, x) ZORV_FE_14(M, T, __VA_ARGS__)
#define ZORV_FE_16(M, T, x, ...) M(T, x) ZORV_FE_15(M, T, __VA_ARGS__)
#define ZORV_FE_17(M, T, x, ...) M(T, x) ZORV_FE_16(M, T, __VA_ARGS__)
#define ZORV_FE_18(M, T, x, ...) M(T, x) ZORV_FE_17(M, T, __VA_ARGS__)
#define ZORV_FE_19(M, T, x, ...) M(T, x) ZORV_FE_18(M, T, __VA_ARGS__)
#define ZORV_FE_20(M, T, x, ...) M(T, x) ZORV_FE_19(M, T, __VA_ARGS__)
#define ZORV_FOR_EACH(M, T, ...) ZORV_PP_CAT(ZORV_FE_, ZORV_PP_NARGS(__VA_ARGS__))(M, T, __VA_ARGS__)

// Records each member's camelCase name and TypeInfo, e.g. ExitCode becomes exitCode.
#define ZORV_RECORD_FIELD_INFO_(T, m) \
  fields.push_back({::zorv::meta::CamelCase(#m), &::zorv::meta::TypeOf<decltype(T::m)>()});
// Expands inside ForEach, whose parameters are r and f.
#define ZORV_RECORD_VISIT_(T, m) f(r.m);

// Declares the JSON form and metadata of a record; use at global namespace scope.
#define ZORV_RECORD(T, ...)                                                  \
  template <>                                                                \
  struct zorv::meta::RecordTraits<T> {                                       \
    static constexpr std::string_view kName = #T;                            \
    static const ::zorv::meta::RecordInfo& Info() {                          \
      static const ::zorv::meta::RecordInfo info = [] {                      \
        ::zorv::meta::RecordInfo result{::zorv::meta::ShortName(kName), {}};             \
        auto& fields = result.fields;                                        \
        ZORV_FOR_EACH(ZORV_RECORD_FIELD_INFO_, T, __VA_ARGS__)               \
        return result;                                                       \
      }();                                                                   \
      return info;                                                           \
    }                                                                        \
    template <class F>                                                       \
    static void ForEach(const T& r, F&& f) {                                 \
      ZORV_FOR_EACH(ZORV_RECORD_VISIT_, T, __VA_ARGS__)                      \
    }                                                                        \
  }
