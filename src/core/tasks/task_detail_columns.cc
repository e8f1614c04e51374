/*
 * Builds the detail view's field table and the helpers that format its values as text and JSON.
 * BuildFields makes one Column per field through Field, Plain or Section; each Column carries the
 * needs that TaskDetailService turns into include flags and extra loads. Set builds the table once
 * and returns the same instance on every call. A Plain field derives its JSON from its text, so an
 * empty text becomes null, while a Section field has JSON only and empty text.
 */
#include "core/tasks/task_detail_columns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/text.h"

namespace zorv::TaskDetailColumns {
namespace {

using Detail = TaskDetail;
using Needs = std::vector<std::string>;
using TextOf = std::function<std::string(const Detail&)>;
using JsonOf = std::function<Json(const Detail&)>;

// The value at 15 significant digits, then rounded to hundredths half away from
// zero: the digits a user reads, not the binary value's tail.
std::string Hundredths(double value) {
  // Non-finite input gives "0" rather than text such as inf or nan.
  if (!std::isfinite(value)) return "0";
  const bool negative = value < 0;
  char buf[40];
  // The %.14e format gives one digit, a point and 14 more digits; 1.005 prints as
  // 1.00500000000000e+00, so digits holds the 15 significant digits "100500000000000" and the
  // exponent is 0.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits(1, buf[0]);
  digits.append(buf + 2, 14);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const long keep = exponent + 3L;  // digits of value * 100 before its decimal point
  std::string n;
  bool up = false;
  // A keep below zero means the value is under 0.001 (1e-5 gives keep -2), so n stays empty and
  // the result is "0". A keep above 15 pads the digits with zeros.
  if (keep >= 0) {
    n = keep <= 15 ? digits.substr(0, static_cast<size_t>(keep)) : digits + std::string(static_cast<size_t>(keep - 15), '0');
    // The first dropped digit decides the rounding. For 1.005 that is digits[3] = '5', so "100"
    // rounds up; for 0.005, keep is 0 and digits[0] = '5' rounds an empty n up to one hundredth.
    up = keep < 15 && digits[static_cast<size_t>(keep)] >= '5';
  }
  if (n.empty()) n = "0";
  // The carry runs through trailing nines: 99.995 gives n = "9999", which becomes "10000".
  if (up) {
    size_t i = n.size();
    while (i > 0 && n[i - 1] == '9') n[--i] = '0';
    if (i == 0) n.insert(n.begin(), '1');
    else ++n[i - 1];
  }
  // n now counts hundredths. Padding to three digits keeps at least one whole digit, so "1" (0.01)
  // becomes "001".
  if (n.size() < 3) n.insert(0, 3 - n.size(), '0');
  // The last two digits are the fraction: "101" splits into "1" and "01" and gives "1.01", while
  // "10000" gives "100" once the zero fraction is dropped.
  std::string whole = n.substr(0, n.size() - 2), fraction = n.substr(n.size() - 2);
  size_t start = whole.find_first_not_of('0');
  whole = start == std::string::npos ? "0" : whole.substr(start);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = whole + (fraction.empty() ? "" : "." + fraction);
  // A negative value that rounds to zero is printed as "0", not "-0".
  return negative && text != "0" ? "-" + text : text;
}

// Widens whole hours so the int fields can go through HoursText.
std::optional<double> Hours(const std::optional<int>& hours) {
  return hours ? std::optional<double>(*hours) : std::nullopt;
}

// The arguments follow the Column aggregate order: key, label, text, JSON, default flag, 0, needs.
Column<Detail> Field(std::string key, std::string label, bool is_default, Needs needs, TextOf text, JsonOf json) {
  return {std::move(key), std::move(label), std::move(text), std::move(json), is_default, 0, std::move(needs)};
}

// A text member: the text, JSON null when empty.
Column<Detail> Plain(std::string key, std::string label, bool is_default, Needs needs, TextOf text) {
  // The JSON lambda keeps its own copy of text, so it stays valid after Plain returns.
  return Field(std::move(key), std::move(label), is_default, std::move(needs), text,
               [text](const Detail& d) { return Text(text(d)); });
}

// A section: the page renders it from the lists; its text is empty.
Column<Detail> Section(std::string key, std::string label, bool is_default, Needs needs, JsonOf json) {
  // Every key built here also appears in Sections(), which lists description as well, a Plain
  // field.
  return Field(std::move(key), std::move(label), is_default, std::move(needs), [](const Detail&) { return std::string(); },
               std::move(json));
}

template <class T, class F>
Json Each(const std::vector<T>& items, F&& to_json) {
  std::vector<Json> values;
  values.reserve(items.size());
  for (const T& item : items) values.push_back(to_json(item));
  return Array(std::move(values));
}

// Joins the lines with "\n" between them and none at the end, so {"a", "b"} gives "a\nb".
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

// Each "\r\n", lone "\r" or "\n" becomes one space, so "a\r\nb\nc" gives "a b c".
std::string OneLine(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else if (text[i] == '\n') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<Column<Detail>> BuildFields() {
  // Y and N give each field's default flag. The vector's order is the order handed to the
  // ColumnSet.
  const bool Y = true, N = false;
  std::vector<Column<Detail>> f;
  // The need strings must match the ones TaskDetailService checks. Name-map keys such as
  // "statuses" start lookups, and others such as "people" or "customers" set include flags on the
  // task request.
  f.push_back(Plain("status", "Status", Y, {"statuses"}, [](const Detail& d) { return d.Status; }));
  // Priority needs no load because it comes from the task record itself; PriorityText turns
  // NoPriority into None.
  f.push_back(Plain("priority", "Priority", Y, {}, [](const Detail& d) { return PriorityText(d.Priority); }));
  f.push_back(Plain("type", "Type", Y, {"types"}, [](const Detail& d) { return d.Type; }));
  f.push_back(Plain("component", "Component", Y, {"components"}, [](const Detail& d) { return d.Component; }));
  f.push_back(Plain("department", "Department", Y, {"departments"}, [](const Detail& d) { return d.Department; }));
  f.push_back(Plain("creator", "Creator", Y, {"people"}, [](const Detail& d) { return d.Creator; }));
  f.push_back(Plain("supporter", "Supporter", Y, {"people"}, [](const Detail& d) { return d.Supporter; }));
  f.push_back(Plain("developer", "Developer", Y, {"people"}, [](const Detail& d) { return d.Developer; }));
  // Responsible has its own need because the loader always looks that person up by id, unlike the
  // four "people" fields.
  f.push_back(Plain("responsible", "Responsible", Y, {"responsible"}, [](const Detail& d) { return d.Responsible; }));
  // The text lists one customer per line; the JSON is always an array, [] when empty and never
  // null.
  f.push_back(Field("customers", "Customers", Y, {"customers"}, [](const Detail& d) { return Lines(d.Customers); },
                    [](const Detail& d) { return Strings(d.Customers); }));
  f.push_back(Field("created", "Created", Y, {}, [](const Detail& d) { return DateText(d.Created); },
                    [](const Detail& d) { return Iso(d.Created); }));
  f.push_back(Field("modified", "Modified", Y, {}, [](const Detail& d) { return DateText(d.Modified); },
                    [](const Detail& d) { return Iso(d.Modified); }));
  f.push_back(Field("deadline", "Deadline", Y, {}, [](const Detail& d) { return DateText(d.Deadline); },
                    [](const Detail& d) { return Iso(d.Deadline); }));
  f.push_back(Plain("version", "Version", Y, {"versions"}, [](const Detail& d) { return d.Version; }));
  f.push_back(Plain("closed-in", "Closed in", Y, {"versions"}, [](const Detail& d) { return d.ClosedIn; }));
  f.push_back(Plain("implement-in", "Implement in", Y, {"versions"}, [](const Detail& d) { return d.ImplementIn; }));
  // The text shows whole hours, so 3 becomes "3 h", while the JSON keeps the integer.
  f.push_back(Field("estimate", "Estimate", Y, {}, [](const Detail& d) { return HoursText(Hours(d.EstimatedHours)); },
                    [](const Detail& d) { return Number(d.EstimatedHours); }));
  f.push_back(Field("worked", "Worked", Y, {}, [](const Detail& d) { return HoursText(Hours(d.WorkedHours)); },
                    [](const Detail& d) { return Number(d.WorkedHours); }));
  f.push_back(Field("pull-request", "Pull request", Y, {},
                    [](const Detail& d) { return d.PullRequest ? std::to_string(*d.PullRequest) : std::string(); },
                    [](const Detail& d) { return Number(d.PullRequest); }));
  f.push_back(Plain("reference", "Reference", Y, {}, [](const Detail& d) { return d.Reference; }));
  f.push_back(Plain("ticket", "Ticket", Y, {}, [](const Detail& d) { return d.Ticket; }));
  f.push_back(Plain("grouping", "Grouping", Y, {}, [](const Detail& d) { return d.Grouping; }));
  f.push_back(Field(
      "taskboards", "Task boards", Y, {"taskboards"},
      [](const Detail& d) {
        std::vector<std::string> lines;
        // Each placement becomes text such as "TB3 - Sprint (Doing)", without the parentheses when
        // the column is empty.
        for (const auto& p : d.Taskboards) lines.push_back(p.Label() + (p.Column.empty() ? "" : " (" + p.Column + ")"));
        return Lines(lines);
      },
      [](const Detail& d) {
        return Each(d.Taskboards, [](const TaskBoardPlacement& p) {
          return Json{{"number", Text(p.Number)}, {"board", Text(p.Board)}, {"column", Text(p.Column)}};
        });
      }));
  // Attributes need both the task's attribute list and the attribute name map, because the loader
  // drops any attribute whose name is unknown.
  f.push_back(Field(
      "attributes", "Attributes", Y, {"task-attributes", "attribute-names"},
      [](const Detail& d) {
        std::vector<std::string> lines;
        // Notes are flattened with OneLine so each attribute stays on one text line.
        for (const auto& a : d.Attributes) lines.push_back(a.Name + (a.Note.empty() ? "" : ": " + OneLine(a.Note)));
        return Lines(lines);
      },
      [](const Detail& d) {
        return Each(d.Attributes, [](const TaskAttributeInfo& a) {
          return Json{{"name", Text(a.Name)}, {"note", Text(a.Note)}, {"setBy", Text(a.SetBy)}, {"created", Iso(a.Created)}};
        });
      }));
  f.push_back(Plain("modifier", "Changed by", N, {"people"}, [](const Detail& d) { return d.Modifier; }));
  // Internal has three states: "yes", "no", or empty text and JSON null when the portal sent
  // nothing.
  f.push_back(Field("internal", "Internal", N, {},
                    [](const Detail& d) { return d.Internal ? std::string(*d.Internal ? "yes" : "no") : std::string(); },
                    [](const Detail& d) { return d.Internal ? Json(*d.Internal) : Json(); }));
  f.push_back(Plain("severity", "Severity", N, {"severities"}, [](const Detail& d) { return d.Severity; }));
  f.push_back(Plain("order-number", "Order number", N, {}, [](const Detail& d) { return d.OrderNumber; }));
  f.push_back(Plain("order-position", "Order position", N, {}, [](const Detail& d) { return d.OrderPosition; }));
  f.push_back(Plain("depends-on", "Depends on", N, {}, [](const Detail& d) { return d.DependsOn; }));
  f.push_back(Plain("estimate-comment", "Estimate comment", N, {}, [](const Detail& d) { return d.EstimateComment; }));
  f.push_back(Plain("operating-system", "Operating system", N, {"operating-systems"},
                    [](const Detail& d) { return d.OperatingSystem; }));
  f.push_back(Plain("reproduction-component", "Repro component", N, {},
                    [](const Detail& d) { return d.ReproductionComponent; }));
  f.push_back(Plain("reproduction-database", "Repro database", N, {},
                    [](const Detail& d) { return d.ReproductionDatabase; }));
  f.push_back(Plain("reproduction-element", "Repro element", N, {},
                    [](const Detail& d) { return d.ReproductionElement; }));
  f.push_back(Plain("reproduction-sql-server", "Repro SQL Server", N, {"sql-servers"},
                    [](const Detail& d) { return d.ReproductionSqlServer; }));
  f.push_back(Plain("url", "Address", N, {}, [](const Detail& d) { return d.Url; }));
  f.push_back(Plain("id", "Id", N, {}, [](const Detail& d) { return d.Id ? d.Id->ToString() : std::string(); }));
  // Description is a Plain field, but Sections() lists it so the page shows it as a section; its
  // need starts a separate description load.
  f.push_back(Plain("description", "Description", Y, {"description"},
                    [](const Detail& d) { return d.Description.value_or(""); }));
  // Comments come from the history load, so they need "history" and have no need of their own.
  f.push_back(Section("comments", "Comments", Y, {"history"}, [](const Detail& d) { return Each(d.Comments, Entry); }));
  // Links also need "statuses" because each link's status number is named through the status map.
  f.push_back(Section("links", "Links", Y, {"links", "statuses"}, [](const Detail& d) {
    return Each(d.Links, [](const TaskLinkInfo& l) {
      return Json{{"direction", Text(l.Direction)}, {"type", Text(l.Type)},     {"number", Number(l.Number)},
                  {"name", Text(l.Name)},           {"status", Text(l.Status)}, {"description", Text(l.Description)}};
    });
  }));
  f.push_back(Section("attachments", "Attachments", Y, {"attachments"}, [](const Detail& d) {
    return Each(d.Attachments, [](const TaskAttachmentInfo& a) {
      return Json{{"name", Text(a.Name)}, {"sizeInBytes", Number(a.SizeInBytes)}, {"created", Iso(a.Created)}};
    });
  }));
  f.push_back(Section("history", "History", N, {"history"}, [](const Detail& d) { return Each(d.History, Entry); }));
  f.push_back(Section("changelogs", "Changelogs", N, {"changelogs"}, [](const Detail& d) {
    return Each(d.Changelogs, [](const TaskChangelogInfo& c) {
      return Json{{"number", Number(c.Number)}, {"type", Text(c.Type)}, {"title", Text(c.Title)}, {"text", Text(c.Text)}};
    });
  }));
  f.push_back(Section("billing", "Billing hours", N, {"billing"}, [](const Detail& d) {
    return Each(d.Billing, [](const TaskBillingEntry& b) {
      // "hours" is null when the portal's value was not a number; "billingRelevant" is always a
      // boolean.
      return Json{{"number", Number(b.Number)},       {"date", Iso(b.Date)},
                  {"hours", b.Hours ? Json(*b.Hours) : Json()}, {"executer", Text(b.Executer)},
                  {"activities", Text(b.Activities)}, {"billingRelevant", b.BillingRelevant}};
    });
  }));
  f.push_back(Section("time", "Time records", N, {"time"}, [](const Detail& d) {
    // Running time records are measured up to AsOf, or up to the moment this JSON is built when
    // AsOf is absent.
    const DateTimeOffset now = d.AsOf.value_or(DateTimeOffset::UtcNow());
    return Each(d.TimeEntries, [&](const TimeEntry& e) { return TimeEntry::ToJson(e, now); });
  }));
  return f;
}

}  // namespace

const ColumnSet<TaskDetail>& Set() {
  // Built on first use and kept for the rest of the program; the language runs this first
  // initialisation once, even with concurrent callers.
  static const ColumnSet<TaskDetail> set("field", "--fields", BuildFields());
  return set;
}

// Page order: description first, then the sections in the order BuildFields adds them.
const std::vector<std::string>& Sections() {
  static const std::vector<std::string> sections = {"description", "comments", "links",   "attachments",
                                                    "history",     "changelogs", "billing", "time"};
  return sections;
}

std::string DateText(const std::optional<DateTimeOffset>& time) { return time ? time->LocalText() : std::string(); }

// 1.5 gives "1.5 h", and 0.004 rounds to "0 h".
std::string HoursText(const std::optional<double>& hours) { return hours ? Hundredths(*hours) + " h" : std::string(); }

std::string PriorityText(std::string_view priority) {
  // Only the letters NoPriority, in any ASCII case, become "None"; a value such as "Prio2" passes
  // through unchanged.
  return text::AsciiEqualsIgnoreCase(priority, "NoPriority") ? "None" : std::string(priority);
}

Json Text(std::string_view text) { return text.empty() ? Json() : Json(std::string(text)); }

Json Number(const std::optional<int>& number) { return number ? Json(*number) : Json(); }

Json Iso(const std::optional<DateTimeOffset>& time) { return time ? Json(time->ToIso7()) : Json(); }

// An empty list gives [] rather than null.
Json Strings(const std::vector<std::string>& texts) {
  Json array = Json::array();
  for (const auto& t : texts) array.push_back(t);
  return array;
}

// "public" and "aiGenerated" are always booleans; the other members are null when the entry's text
// is empty or its time is absent.
Json Entry(const TaskHistoryEntry& entry) {
  return Json{{"kind", Text(entry.Kind)},     {"time", Iso(entry.Time)},    {"author", Text(entry.Author)},
              {"text", Text(entry.Text)},     {"public", entry.IsPublic}, {"aiGenerated", entry.IsAiGenerated}};
}

Json Array(std::vector<Json> values) {
  Json array = Json::array();
  for (auto& v : values) array.push_back(std::move(v));
  return array;
}

}  // namespace zorv::TaskDetailColumns
