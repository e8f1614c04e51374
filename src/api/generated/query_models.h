// The query models shared by the list operations: paging, sorting and
// predicates, and the paging information of a list answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/generated/enums.h"
#include "api/generated/model_codec.h"

namespace zorv::models {

// The value compared in a QueryWhere or QueryIndex. TypeCode is a model read through its own field
// table, so a typeCode that is an object of the wrong shape reads as an empty TypeCodeObject.
#define ZORV_FIELDS_SerializableObject(F) \
  F(IsEnum, "isEnum", bool)               \
  F(StringValue, "stringValue", std::string) \
  F(TypeCode, "typeCode", TypeCodeObject) \
  F(TypeName, "typeName", std::string)

// Direction is an enumeration. When it names no member, it has no wire form and is left out of a
// written body.
#define ZORV_FIELDS_QuerySort(F)               \
  F(Direction, "direction", QuerySortDirection) \
  F(PropertyName, "propertyName", std::string)

// Predicate holds nested QueryWhere items, so a condition tree is read and written recursively
// through QueryWhere's own table. A value that is not an array reads as an empty list. Condition
// and Operator are enumerations and are left out of a body when they name no member.
#define ZORV_FIELDS_QueryWhere(F)                 \
  F(Condition, "condition", PredicateCondition)   \
  F(Field, "field", std::string)                  \
  F(IgnoreCase, "ignoreCase", bool)               \
  F(IsComplex, "isComplex", bool)                 \
  F(Operator, "operator", PredicateOperator)      \
  F(Predicate, "predicate", std::vector<QueryWhere>) \
  F(Value, "value", SerializableObject)

// Fields reads a non-array as an empty list and drops any item that is not a string. Operator is a
// plain string here, not an enumeration as in QueryWhere.
#define ZORV_FIELDS_QuerySearch(F)              \
  F(Fields, "fields", std::vector<std::string>) \
  F(IgnoreCase, "ignoreCase", bool)             \
  F(Key, "key", std::string)                    \
  F(Operator, "operator", std::string)

#define ZORV_FIELDS_QueryIndex(F) \
  F(Field, "field", std::string)  \
  F(Value, "value", SerializableObject)

#define ZORV_FIELDS_PropertySelection(F) F(Properties, "properties", std::vector<std::string>)

// Everything in it is additional data.
#define ZORV_FIELDS_QueryIncludeBase_dictionary(F)

// The two Json fields keep any JSON value as read and are written back compactly by AppendJson.
#define ZORV_FIELDS_QueryIncludeBase(F)                                  \
  F(DestinationIDPropertyName, "destinationIDPropertyName", std::string) \
  F(DestinationPropertyInfo, "destinationPropertyInfo", Json)            \
  F(DestinationPropertyName, "destinationPropertyName", std::string)     \
  F(Dictionary, "dictionary", QueryIncludeBase_dictionary)               \
  F(IdPropertyInfo, "idPropertyInfo", Json)                              \
  F(IdPropertyName, "idPropertyName", std::string)

// The body sent by the custom-values list. Fields are written in this order. Skip and Take are
// 32-bit, so a fraction or a number beyond 32 bits in an answer leaves them unset.
#define ZORV_FIELDS_QuerySettings(F)                          \
  F(DistinctBy, "distinctBy", std::string)                    \
  F(Includes, "includes", std::vector<QueryIncludeBase>)      \
  F(PropertySelection, "propertySelection", models::PropertySelection) \
  F(QueryIndex, "queryIndex", models::QueryIndex)             \
  F(Search, "search", std::vector<QuerySearch>)               \
  F(Skip, "skip", int32_t)                                    \
  F(Sorts, "sorts", std::vector<QuerySort>)                   \
  F(Take, "take", int32_t)                                    \
  F(Where, "where", std::vector<QueryWhere>)

// The paging information of a list answer. The same 32-bit rule applies, so a total beyond
// 2147483647 reads as unset.
#define ZORV_FIELDS_QueryInfo(F)                       \
  F(RecordsTotal, "recordsTotal", int32_t)             \
  F(SelectedItemAtIndex, "selectedItemAtIndex", int32_t) \
  F(SelectedItemAtPage, "selectedItemAtPage", int32_t)

// Model, whether it has a factory (occurs in answers), fields; in the order of definition.
#define ZORV_QUERY_MODELS(M)                                                      \
  M(SerializableObject, true, ZORV_FIELDS_SerializableObject)                     \
  M(QuerySort, true, ZORV_FIELDS_QuerySort)                                       \
  M(QueryWhere, true, ZORV_FIELDS_QueryWhere)                                     \
  M(QuerySearch, true, ZORV_FIELDS_QuerySearch)                                   \
  M(QueryIndex, true, ZORV_FIELDS_QueryIndex)                                     \
  M(PropertySelection, true, ZORV_FIELDS_PropertySelection)                       \
  M(QueryIncludeBase_dictionary, true, ZORV_FIELDS_QueryIncludeBase_dictionary)   \
  M(QueryIncludeBase, true, ZORV_FIELDS_QueryIncludeBase)                         \
  M(QuerySettings, true, ZORV_FIELDS_QuerySettings)                               \
  M(QueryInfo, true, ZORV_FIELDS_QueryInfo)

// Defines the models in list order. A model that holds another by value, as QuerySettings holds
// QueryIndex, must come after it, because its optional member needs a complete type.
ZORV_QUERY_MODELS(ZORV_DEFINE_MODEL)

// The fields of the list answers ApplyQueryResultOf...: the paging
// information and the rows of one item model.
#define ZORV_FIELDS_ApplyQueryResult(F, Item)     \
  F(QueryInfo, "queryInfo", models::QueryInfo) \
  F(Value, "value", std::vector<Item>)

}  // namespace zorv::models
