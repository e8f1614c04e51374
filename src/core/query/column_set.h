// The columns of one list or the fields of one detail view, and the choice
// made with --columns / --fields.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/query/column.h"
#include "util/text.h"

namespace zorv {

template <class T>
class ColumnSet {
 public:
  ColumnSet(std::string noun, std::string option, std::vector<Column<T>> columns)
      : noun_(std::move(noun)), option_(std::move(option)), columns_(std::move(columns)) {}

  const std::string& Noun() const { return noun_; }
  const std::string& Option() const { return option_; }
  const std::vector<Column<T>>& Columns() const { return columns_; }

  // Defaults for no value, every column for "all", the named ones for a comma list, the
  // defaults plus the named ones for a list starting with "+"; always in table order.
  std::vector<Column<T>> Select(const std::optional<std::string>& value) const {
    std::string trimmed = value ? std::string(text::Trim(*value)) : std::string();
    std::vector<Column<T>> chosen;
    if (trimmed.empty()) {
      for (const auto& c : columns_)
        if (c.IsDefault) chosen.push_back(c);
      return chosen;
    }
    if (text::EqualsIgnoreCase(trimmed, "all")) return columns_;
    const bool plus = trimmed.front() == '+';
    size_t start = trimmed.find_first_not_of('+');
    std::vector<bool> named(columns_.size(), false);
    bool any = false;
    for (const std::string& piece : text::SplitTrimmed(start == std::string::npos ? "" : trimmed.substr(start), ',')) {
      auto it = std::find_if(columns_.begin(), columns_.end(),
                             [&](const Column<T>& c) { return text::EqualsIgnoreCase(c.Key, piece); });
      if (it == columns_.end()) {
        std::string known;
        for (const auto& c : columns_) known += (known.empty() ? "" : ", ") + c.Key;
        throw QueryException("Unknown " + noun_ + " '" + piece + "'. Known: " + known + ".");
      }
      named[static_cast<size_t>(it - columns_.begin())] = true;
      any = true;
    }
    if (!any) throw QueryException(option_ + " needs at least one " + noun_ + " name.");
    for (size_t i = 0; i < columns_.size(); ++i)
      if (named[i] || (plus && columns_[i].IsDefault)) chosen.push_back(columns_[i]);
    return chosen;
  }

  // The keys in table order joined by ", ", for help texts.
  std::string KeyList() const {
    std::string keys;
    for (const auto& c : columns_) keys += (keys.empty() ? "" : ", ") + c.Key;
    return keys;
  }

  static std::set<std::string> NeedsOf(const std::vector<Column<T>>& columns) {
    std::set<std::string> needs;
    for (const auto& c : columns) needs.insert(c.Needs.begin(), c.Needs.end());
    return needs;
  }

 private:
  std::string noun_;
  std::string option_;
  std::vector<Column<T>> columns_;
};

}  // namespace zorv
