// One column of a list or one field of a detail view over rows of type T.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/json.h"

namespace zorv {

template <class T>
struct Column {
  std::string Key;     // the name in --columns / --fields and the row's JSON property name
  std::string Header;  // table heading or field label
  std::function<std::string(const T&)> Text;  // cell text; empty for no value
  std::function<zorv::Json(const T&)> Json;   // JSON value; null for none
  bool IsDefault = false;
  int MaxWidth = 0;  // longest text shown in tables; 3 or less means no limit
  std::vector<std::string> Needs;  // secondary data the loader must fetch for this column

  // A column over a text accessor: no value shows as an empty cell and writes JSON null,
  // and so does an empty text.
  static Column Create(std::string key, std::string header,
                       std::function<std::optional<std::string>(const T&)> accessor, bool is_default,
                       int max_width, std::vector<std::string> needs = {}) {
    Column column;
    column.Key = std::move(key);
    column.Header = std::move(header);
    column.Text = [accessor](const T& item) { return accessor(item).value_or(std::string()); };
    column.Json = [accessor](const T& item) {
      std::optional<std::string> text = accessor(item);
      return text && !text->empty() ? zorv::Json(*text) : zorv::Json();
    };
    column.IsDefault = is_default;
    column.MaxWidth = max_width;
    column.Needs = std::move(needs);
    return column;
  }
};

}  // namespace zorv
