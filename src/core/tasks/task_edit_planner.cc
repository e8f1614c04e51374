/*
 * Turns each requested task edit into a PlannedChange: the value to send, the text to show, a
 * function that reads the current value from a TaskDetail, and the claim the edit requires. The
 * "customers" key and the two description keys are planned separately. Every other key goes
 * through Find and Convert, after which User and CustomValue kinds swap the typed text for an id
 * from the lookup service. ViewFields names the detail columns that the current values must be
 * read from.
 */
#include "core/tasks/task_edit_planner.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "core/errors.h"
#include "core/lookup/lookup_service.h"
#include "core/tasks/task_detail.h"
#include "core/tasks/task_detail_columns.h"
#include "core/tasks/task_list_service.h"
#include "util/datetime.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {


// Linear scan of the detail columns by key, giving nullptr when none matches; callers then fall
// back to an empty string (Show) or the "Name" label (PlanAsync).
const Column<TaskDetail>* DetailField(std::string_view key) {
  for (const auto& column : TaskDetailColumns::Set().Columns())
    if (column.Key == key) return &column;
  return nullptr;
}

// For a clearable property the message also points to the clear option, e.g. "<option> needs a
// value. Use --clear <key> to remove it."
[[noreturn]] void NeedsValue(const TaskEditProperty& p) {
  std::string message = p.Option() + " needs a value.";
  if (p.Clearable) message += " Use --clear " + p.Key + " to remove it.";
  throw QueryException(message);
}

// Decimal digits only, within 32 bits.
std::optional<int> Digits(std::string_view t) {
  // The all-digits check rejects signs and spaces. Values past int range fail in from_chars, so
  // "2147483648" gives nullopt while "007" gives 7.
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}


// "yyyy-MM-dd", "yyyy-MM-ddTHH:mm", "yyyy-MM-dd HH:mm" or "yyyy-MM-ddTHH:mm:ss", nothing else.
bool IsDateShape(std::string_view t) {
  // 'd' in a shape accepts any ASCII digit and every other character must match exactly, with
  // equal length. So "2026-1-05" fails, while "2026-13-40" passes the shape and is left to
  // DateTimeOffset::Parse.
  auto shaped = [&](std::string_view shape) {
    if (t.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i)
      if (shape[i] == 'd' ? !text::IsAsciiDigit(t[i]) : t[i] != shape[i]) return false;
    return true;
  };
  return shaped("dddd-dd-dd") || shaped("dddd-dd-ddTdd:dd") || shaped("dddd-dd-dd dd:dd") ||
         shaped("dddd-dd-ddTdd:dd:dd");
}

std::string CustomerLine(std::vector<std::string> labels) {
  // Sorting ignores case, so "beta, Alpha" is shown as "Alpha, beta". The stable sort keeps labels
  // that differ only in case in their input order.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const std::string& a, const std::string& b) { return text::CompareIgnoreCase(a, b) < 0; });
  std::string line;
  for (const auto& label : labels) line += (line.empty() ? "" : ", ") + label;
  return line;
}

PlannedChange PlanCustomers(LookupService& lookups, const TaskEditRequest& request, const CancellationToken& cancel) {
  PlannedChange change;
  change.Key = "customers";
  change.Label = "Customers";
  change.Before = [](const TaskDetail& task) { return CustomerLine(task.Customers); };
  change.Requires = kModifyTaskClaim;
  // Customers is set even when no value is given, so a clear plans an empty list rather than no
  // list.
  change.Customers.emplace();
  if (!request.Value) return change;
  std::vector<std::string> names = text::SplitTrimmed(*request.Value, ',');
  if (names.empty())
    throw QueryException("--customers needs at least one customer. Use --clear customers to remove them all.");
  std::vector<Guid> ids;
  // Duplicate ids are dropped, keeping the first occurrence. If the resolver returns no list, ids
  // stays empty and no error is raised here.
  for (const Guid& id : lookups.ResolveCustomersAsync(names, "--customers", cancel).value_or(std::vector<Guid>{}))
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  std::map<Guid, std::string> labels = lookups.CustomerLabelsAsync(ids, cancel);
  std::vector<std::string> shown;
  // Every resolved id needs a label, or the whole plan fails. The ids are pushed in the same order
  // as the shown labels, before the labels are sorted.
  for (const Guid& id : ids) {
    auto it = labels.find(id);
    if (it == labels.end()) throw QueryException("No customer with the id " + id.ToString() + " for --customers.");
    shown.push_back(it->second);
    change.Customers->push_back(id);
  }
  change.Display = CustomerLine(std::move(shown));
  return change;
}

// Serves both "description" and "append-description" and keeps the requested key. It applies no
// length check and leaves Property unset.
PlannedChange PlanDescription(const TaskEditRequest& request) {
  PlannedChange change;
  change.Key = request.Key;
  change.Label = "Description";
  if (request.Value) {
    change.Display = std::string(text::Trim(*request.Value));
    change.Raw = change.Display;
  }
  change.Before = [](const TaskDetail& task) { return task.Description.value_or(std::string()); };
  change.Requires = kModifyTaskClaim;
  return change;
}

}  // namespace

// A property with no view field shows the task name. A view field unknown to the detail columns
// shows an empty string.
std::string TaskEditProperty::Show(const TaskDetail& detail) const {
  if (!ViewField) return detail.Name;
  const Column<TaskDetail>* field = DetailField(*ViewField);
  return field ? field->Text(detail) : std::string();
}

const TaskEditProperty& TaskEditPlanner::Find(std::string_view key) {
  for (const auto& property : TaskEditProperties::All())
    if (property.Key == key) return property;
  throw QueryException("Unknown property '" + std::string(key) + "'.");
}

// Returns the value to send and the text to show. CustomValue and User return the trimmed text,
// which PlanAsync then replaces with a looked-up id and name.
std::pair<TaskEditValue, std::string> TaskEditPlanner::Convert(const TaskEditProperty& p, const std::string& value) {
  const std::string t(text::Trim(value));
  switch (p.Kind) {
    case TaskEditKind::Text: {
      if (t.empty()) NeedsValue(p);
      size_t length = utf8::Length(t);
      if (p.MaxLength && length > static_cast<size_t>(*p.MaxLength))
        throw QueryException(p.Option() + " is too long: " + std::to_string(length) + " characters, at most " +
                             std::to_string(*p.MaxLength) + " are allowed.");
      // Only the "name" property forbids quotation marks.
      if (p.Key == "name" && t.find('"') != std::string::npos)
        throw QueryException("The task name must not contain quotation marks.");
      return {t, t};
    }
    case TaskEditKind::Grouping: {
      std::vector<std::string> words = text::SplitTrimmed(t, ',');
      if (words.empty())
        throw QueryException(p.Option() + " needs at least one word. Use --clear " + p.Key + " to remove it.");
      std::string joined;
      // Trimmed words are rejoined with ", ", e.g. "a,b" becomes "a, b".
      for (const auto& word : words) joined += (joined.empty() ? "" : ", ") + word;
      return {joined, joined};
    }
    case TaskEditKind::Hours: {
      // Gets the untrimmed value because WholeHours trims it itself.
      const int hours = WholeHours(value, p.Option());
      return {hours, TaskDetailColumns::HoursText(static_cast<double>(hours))};
    }
    case TaskEditKind::Number: {
      std::optional<int> number = Digits(t);
      // Zero is refused here, unlike in WholeHours.
      if (!number || *number <= 0)
        throw QueryException("'" + value + "' is not a number for " + p.Option() + ". Use a positive whole number.");
      return {*number, std::to_string(*number)};
    }
    case TaskEditKind::Boolean: {
      // Matching ignores case, so "YES" and "True" both give true, shown as "yes".
      for (const char* yes : {"true", "yes", "1"})
        if (text::EqualsIgnoreCase(t, yes)) return {true, "yes"};
      for (const char* no : {"false", "no", "0"})
        if (text::EqualsIgnoreCase(t, no)) return {false, "no"};
      throw QueryException("'" + value + "' is not true or false for " + p.Option() + ".");
    }
    case TaskEditKind::Date: {
      std::optional<DateTimeOffset> moment = IsDateShape(t) ? DateTimeOffset::Parse(t) : std::nullopt;
      if (!moment)
        throw QueryException("'" + value + "' is not a date for " + p.Option() +
                             ". Use 2026-11-30 or 2026-11-30T14:00 (local time).");
      // The shape allows no fraction, so the UTC text has whole seconds. The text shown is
      // the clock as typed, also where the zone skips it.
      std::string utc = moment->ToUtc().ToIso7().substr(0, 19) + ".000Z";
      return {utc, moment->WallText()};
    }
    case TaskEditKind::Priority: {
      std::string wire = TaskPriority::EnumName(TaskPriority::Parse(t, p.Option()));
      // The wire name is kept for display except "NoPriority", which is shown as "None".
      return {wire, wire == "NoPriority" ? "None" : wire};
    }
    case TaskEditKind::CustomValue:
    case TaskEditKind::User:
      if (t.empty()) NeedsValue(p);
      return {t, t};
  }
  // Reached only for a Kind value outside the cases above.
  throw QueryException("Unknown property '" + p.Key + "'.");
}

int TaskEditPlanner::WholeHours(const std::string& value, std::string_view option) {
  std::string_view rest = text::Trim(value);
  // " 3 h " is trimmed to "3 h", loses the "h", is trimmed again to "3" and gives 3. A bare "0" is
  // accepted.
  if (!rest.empty() && (rest.back() == 'h' || rest.back() == 'H')) {
    rest.remove_suffix(1);
    rest = text::Trim(rest);
  }
  std::optional<int> hours = Digits(rest);
  if (!hours)
    throw QueryException("'" + value + "' is not a whole number of hours for " + std::string(option) + ". Use 3 or 3h.");
  return *hours;
}

PlannedChange TaskEditPlanner::PlanAsync(LookupService& lookups, const TaskEditRequest& request,
                                         const std::optional<std::string>& priority_reason,
                                         const CancellationToken& cancel) {
  if (request.Key == "customers") return PlanCustomers(lookups, request, cancel);
  if (request.Key == "description" || request.Key == "append-description") return PlanDescription(request);

  const TaskEditProperty& p = Find(request.Key);
  PlannedChange change;
  change.Key = request.Key;
  const Column<TaskDetail>* field = p.ViewField ? DetailField(*p.ViewField) : nullptr;
  change.Label = field ? field->Header : "Name";
  // Before reads the current value through the property's view field, or the name when it has
  // none.
  change.Before = [&p](const TaskDetail& task) { return p.Show(task); };
  change.ZorvName = p.ZorvName;
  change.Requires = p.Requires;
  models::TaskPropertyChange wire;
  wire.Property = p.ZorvName;
  // With no value, Raw stays empty and ToNode sends a null Json, which is how a clear is planned.
  if (request.Value) {
    auto [raw, display] = Convert(p, *request.Value);
    // The lookups get the trimmed text, not the converted value.
    const std::string t(text::Trim(*request.Value));
    if (p.Kind == TaskEditKind::CustomValue) {
      LookupItem<int> item = lookups.ResolveNamedCustomValueAsync(*p.ValueType, t, p.Option(), cancel);
      raw = item.Id;
      display = item.Name;
    } else if (p.Kind == TaskEditKind::User) {
      // One value gives one id, or the lookup fails.
      const Guid id = lookups.ResolveUsersAsync({t}, p.Option(), cancel).value().at(0);
      std::map<Guid, std::string> names = lookups.UserNamesAsync({id}, cancel);
      auto it = names.find(id);
      if (it == names.end())
        throw QueryException("No user with the id " + id.ToString() + " for " + p.Option() + ".");
      raw = id.ToString();
      display = it->second;
    }
    change.Raw = raw;
    change.Display = display;
  }
  wire.Value = ToNode(change.Raw);
  change.Property = std::move(wire);
  // A priority reason is kept only for the "priority" key and only when it is not blank; otherwise
  // it is dropped without an error.
  if (request.Key == "priority" && priority_reason && !text::IsBlank(*priority_reason))
    change.PriorityReason = std::string(text::Trim(*priority_reason));
  return change;
}

// The set removes duplicate keys. Fields come out in the column set's order, not the request
// order. An unknown key throws from Find here as well.
std::vector<Column<TaskDetail>> TaskEditPlanner::ViewFields(const std::vector<TaskEditRequest>& requests) {
  std::set<std::string> keys;
  for (const auto& request : requests) {
    if (request.Key == "customers") {
      keys.insert("customers");
    } else if (request.Key == "description" || request.Key == "append-description") {
      keys.insert("description");
    } else if (const auto& field = Find(request.Key).ViewField) {
      keys.insert(*field);
    }
  }
  std::vector<Column<TaskDetail>> fields;
  for (const auto& column : TaskDetailColumns::Set().Columns())
    if (keys.count(column.Key)) fields.push_back(column);
  return fields;
}

// No value gives a default Json; otherwise the Json is built from whichever alternative the
// variant holds.
Json TaskEditPlanner::ToNode(const std::optional<TaskEditValue>& raw) {
  if (!raw) return Json();
  return std::visit([](const auto& value) { return Json(value); }, *raw);
}

}  // namespace zorv
