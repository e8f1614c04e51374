/*
 * Loads one task for the detail view and turns the portal's record into a TaskDetail. Load first
 * fetches the task record, with include flags set from the needs of the requested fields, and
 * checks which task came back. It then starts the further loads that those needs call for (name
 * maps, user names, description, history, links, attachments and time records) as jobs of a
 * TaskGroup. Each job writes only its own member of a Parts value, and a portal failure in one job
 * becomes a warning. After the group finishes, the record and the parts are combined, names are
 * resolved from the maps, and the lists are trimmed to the limit.
 */
#include "core/tasks/task_detail_service.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/lookup/lookup_service.h"
#include "core/query/column_set.h"
#include "core/query/json_read.h"
#include "core/tasks/html_text.h"
#include "util/task_group.h"
#include "util/utf8.h"

namespace zorv {
namespace {

using models::CustomValueType;
using Names = std::map<int, std::string>;
using Needs = std::set<std::string>;

// The name maps a load can ask for, with the need that asks for each.
constexpr std::array<std::pair<CustomValueType, const char*>, 9> kNameMaps = {{
    {CustomValueType::Status, "statuses"},
    {CustomValueType::Type, "types"},
    {CustomValueType::Component, "components"},
    {CustomValueType::Department, "departments"},
    {CustomValueType::Version, "versions"},
    {CustomValueType::Severity, "severities"},
    {CustomValueType::TaskAttribute, "attribute-names"},
    {CustomValueType::OperatingSystem, "operating-systems"},
    {CustomValueType::RepdocuctionSqlServer, "sql-servers"},
}};
// The enum order must match kNameMaps, because each value indexes both that array and
// Parts::names; reordering one without the other would give fields the names from the wrong map.
enum NameMap { kStatus, kType, kComponent, kDepartment, kVersion, kSeverity, kAttribute, kOperatingSystem, kSqlServer };

// The pairs of an embedded person and the id that names it.
constexpr std::pair<const char*, const char*> kCreator{"creator", "creatorID"};
constexpr std::pair<const char*, const char*> kDeveloper{"assignedDeveloper", "assignedDeveloperID"};
constexpr std::pair<const char*, const char*> kSupporter{"assignedSupport", "assignedSupporterID"};
constexpr std::pair<const char*, const char*> kResponsible{"responsiblePerson", "responsiblePersonID"};
constexpr std::pair<const char*, const char*> kModifier{"modifier", "modifierID"};

// The attachment query asks for at most this many rows, and no further page is requested.
constexpr int kAttachmentTake = 100;

// Used only in warnings: returns the member's name, or its number when the enum lists no such
// member.
std::string TypeName(CustomValueType type) {
  for (const auto& member : models::EnumMembers<CustomValueType>())
    if (member.value == static_cast<int32_t>(type)) return std::string(member.name);
  return std::to_string(static_cast<int32_t>(type));
}

std::string TextOr(const Json& element, std::string_view name) { return JsonRead::Text(element, name).value_or(""); }

// The second property is read only when the first gives no text, for example "title" before
// "nameDe".
std::string FirstText(const Json& element, std::string_view first, std::string_view second) {
  if (auto text = JsonRead::Text(element, first)) return *text;
  return TextOr(element, second);
}

// An absent id and an id missing from the map both give "", which is also what a map that was
// never loaded gives.
std::string Name(const Names& map, const std::optional<int>& id) {
  if (!id) return "";
  auto it = map.find(*id);
  return it == map.end() ? std::string() : it->second;
}

template <class T>
std::vector<T> Newest(std::vector<T> list, int n) {
  if (list.size() > static_cast<size_t>(n)) list.erase(list.begin(), list.end() - n);
  return list;
}

// The rows of a list answer: the root array, else its "value" array.
std::vector<const Json*> Rows(const Json& document) {
  if (!document.is_array()) return JsonRead::Items(document);
  std::vector<const Json*> rows;
  for (const Json& row : document) rows.push_back(&row);
  return rows;
}

// "fullName", else "username", of an embedded person; "" when neither names it.
std::string EmbeddedName(const Json* person) {
  if (!person) return "";
  std::optional<std::string> name = JsonRead::Text(*person, "fullName");
  if (!name) name = JsonRead::Text(*person, "username");
  return name.value_or("");
}

// The embedded person comes first. The id is looked up in users only when the embedded object is
// absent or names nobody, and users holds only the ids that Load asked for.
std::string PersonName(const Json& record, std::pair<const char*, const char*> pair,
                       const std::map<Guid, std::string>& users) {
  if (const Json* person = JsonRead::Child(record, pair.first)) {
    std::string name = EmbeddedName(person);
    if (!name.empty()) return name;
  }
  if (std::optional<Guid> id = JsonRead::Id(record, pair.second)) {
    auto it = users.find(*id);
    if (it != users.end()) return it->second;
  }
  return "";
}

// A string priority is kept as sent. A number from 0 to 5 becomes "Prio0" to "Prio5", 99 becomes
// "NoPriority", and any other number gives "". A 99 is later shown as "None" by PriorityText.
std::string PriorityName(const Json& record) {
  const Json* priority = JsonRead::Property(record, "priority");
  if (priority && priority->is_string()) return priority->get<std::string>();
  std::optional<int> number = JsonRead::Int(record, "priority");
  if (!number) return "";
  if (*number >= 0 && *number <= 5) return "Prio" + std::to_string(*number);
  return *number == 99 ? "NoPriority" : "";
}

std::vector<TaskAttributeInfo> ReadAttributes(const Json& record, const Names& names) {
  std::vector<TaskAttributeInfo> attributes;
  for (const Json* element : JsonRead::Elements(record, "taskAttributes")) {
    // An attribute whose id has no name is left out, for example when its name map failed to load;
    // TaskDetail::AttributeIds still holds every id.
    std::string name = Name(names, JsonRead::Int(*element, "attributeID"));
    if (name.empty()) continue;
    attributes.push_back({std::move(name), EntryText::Clean(TextOr(*element, "description")),
                          EmbeddedName(JsonRead::Child(*element, "creator")), JsonRead::Date(*element, "created")});
  }
  return attributes;
}

std::vector<TaskBillingEntry> ReadBilling(const Json& record) {
  std::vector<TaskBillingEntry> entries;
  for (const Json* element : JsonRead::Elements(record, "billingHours")) {
    const Json* hours = JsonRead::Property(*element, "hours");
    // BillingRelevant is false only for the exact type "NotRelevantForBilling"; a missing type
    // compares unequal and so counts as relevant.
    entries.push_back({JsonRead::Int(*element, "billingHourNumber"), JsonRead::Date(*element, "activityDate"),
                       hours && hours->is_number() ? std::optional<double>(hours->get<double>()) : std::nullopt,
                       TextOr(*element, "executerName"), EntryText::Clean(TextOr(*element, "activities")),
                       JsonRead::Text(*element, "type") != "NotRelevantForBilling"});
  }
  // Entries without a date sort first, because an empty optional compares less; entries with equal
  // dates keep the portal's order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Date < b.Date; });
  return entries;
}

std::vector<TaskChangelogInfo> ReadChangelogs(const Json& record) {
  std::vector<TaskChangelogInfo> changelogs;
  for (const Json* element : JsonRead::Elements(record, "changelogs"))
    changelogs.push_back({JsonRead::Int(*element, "changelogNumber"), TextOr(*element, "type"),
                          FirstText(*element, "title", "nameDe"), EntryText::Clean(TextOr(*element, "description"))});
  return changelogs;
}

std::vector<std::string> ReadCustomers(const Json& record) {
  std::vector<std::string> labels;
  // Labels come from the customer array, built by ObjectLabel::Create with the prefix "Cu";
  // entries that give an empty label are skipped.
  for (const Json* element : JsonRead::Elements(record, "customers")) {
    std::string label = ObjectLabel::Create("Cu", JsonRead::Int(*element, "number"), FirstText(*element, "name", "fullName"));
    if (!label.empty()) labels.push_back(std::move(label));
  }
  if (!labels.empty()) return labels;
  // When the array gives no labels, customerString is split on ", ", with each part trimmed and
  // empty parts dropped: "A, B" gives "A" and "B", and "" gives no label.
  const std::string joined = TextOr(record, "customerString");
  size_t start = 0;
  // The <= lets the part after the last separator be read; start then moves past the end and the
  // loop stops.
  while (start <= joined.size()) {
    size_t end = joined.find(", ", start);
    if (end == std::string::npos) end = joined.size();
    std::string_view entry = text::Trim(std::string_view(joined).substr(start, end - start));
    if (!entry.empty()) labels.emplace_back(entry);
    start = end + 2;
  }
  return labels;
}

std::vector<TaskBoardPlacement> ReadTaskboards(const Json& record) {
  std::vector<TaskBoardPlacement> placements;
  for (const Json* element : JsonRead::Elements(record, "taskTaskboardAssignments")) {
    const Json* board = JsonRead::Child(*element, "taskBoard");
    const Json* column = JsonRead::Child(*element, "taskBoardColumn");
    TaskBoardPlacement placement{board ? ObjectLabel::Code("TB", JsonRead::Int(*board, "boardNumber")) : "",
                                 board ? TextOr(*board, "name") : "", column ? TextOr(*column, "name") : ""};
    // A placement without a board name is dropped, even when it has a column.
    if (!placement.Board.empty()) placements.push_back(std::move(placement));
  }
  return placements;
}

// Holds a link as read, with its status still a number, because the status names load in a
// parallel job and are applied only after the group finishes.
struct LinkRow {
  std::string Direction, Type;
  std::optional<int> Number;
  std::string Name;
  std::optional<int> Status;
  std::string Description;
};

// What the further loads bring; each member is written by one load only.
struct Parts {
  // One map per kNameMaps entry, at the same index; a map whose need was not asked for stays
  // empty.
  std::array<Names, kNameMaps.size()> names;
  std::map<Guid, std::string> users;
  std::optional<std::string> description;
  std::vector<TaskHistoryEntry> history;
  std::vector<LinkRow> links;
  std::vector<TaskAttachmentInfo> attachments;
  std::vector<TimeEntry> time;
  int time_total = 0;
};

}  // namespace

TaskDetailService::TaskDetailService(std::optional<std::string> host, std::shared_ptr<ZorvApiSession> session,
                                     WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {
  // Trailing slashes are removed so the task address gets a single slash, even when the host ends
  // in "/".
  if (host_)
    while (!host_->empty() && host_->back() == '/') host_->pop_back();
}

TaskDetail TaskDetailService::LoadAsync(const ResolvedProduct& product, const TaskReference& reference,
                                        const std::vector<Column<TaskDetail>>& fields, int limit,
                                        const CancellationToken& cancel) {
  return Load(product, reference, fields, limit, false, cancel);
}

TaskDetail TaskDetailService::LoadToChangeAsync(const ResolvedProduct& product, const TaskReference& reference,
                                                const std::vector<Column<TaskDetail>>& fields, int limit,
                                                const CancellationToken& cancel) {
  // Only this variant refuses a record whose id or number differs from the reference; LoadAsync
  // accepts such a record.
  return Load(product, reference, fields, limit, true, cancel);
}

bool TaskDetailService::IsNamed(const std::optional<Guid>& id, const std::optional<int>& number,
                                const TaskReference& named) {
  // Only the parts both sides have are compared, so a missing id or number never causes a
  // mismatch. Reference number 12 against a sent number 13 gives false, while a reference by id
  // alone against a record without an id gives true.
  if (named.Id && id && *id != *named.Id) return false;
  return !(named.Number && number && *number != *named.Number);
}

TaskDetail TaskDetailService::Load(const ResolvedProduct& product, const TaskReference& reference,
                                   const std::vector<Column<TaskDetail>>& fields, int limit, bool to_change,
                                   const CancellationToken& cancel) {
  // needs is the union of the fields' needs; each needed() call below decides one include flag or
  // one further load.
  const Needs needs = ColumnSet<TaskDetail>::NeedsOf(fields);
  auto needed = [&](const char* need) { return needs.count(need) > 0; };
  const Guid product_id = product.Id;

  Json record;
  try {
    record = session_->SendJsonAsync(
        [&](const ZorvApiClient& client) {
          auto include = [&](auto& config) {
            auto& q = config.QueryParameters;
            q.ProductId = product_id;
            q.IncludePersons = needed("people");
            q.IncludeCustomers = needed("customers");
            q.IncludeTaskboardAssignments = needed("taskboards");
            q.IncludeTaskAttributes = needed("task-attributes");
            q.IncludeBillingHours = needed("billing");
            q.IncludeChangelogs = needed("changelogs");
          };
          // A reference with a number is fetched by number, otherwise by id; a reference without a
          // number must carry an id here.
          if (reference.Number) return client.Api().Tasks().ByNumber().Item(*reference.Number).ToGetRequestInformation(include);
          return client.Api().Tasks().Item(*reference.Id).ToGetRequestInformation(include);
        },
        "Could not load the task.", cancel);
  } catch (const ZorvApiException& e) {
    // Only a 404 is rewritten, into a message that names the task and the product (its name, or
    // its id when it has none); std::current_exception() is passed along with it.
    if (e.StatusCode() != 404) throw;
    throw ZorvApiException("Task " + reference.ToString() + " was not found in product " +
                               product.Name.value_or(product.Id.ToString()) + ".",
                           404, false, std::current_exception());
  }
  std::optional<Guid> id = JsonRead::Id(record, "taskID");
  // Acting on another task than the one named would change the wrong one.
  if (to_change && !IsNamed(id, JsonRead::Int(record, "taskNumber"), reference))
    throw ZorvApiException("The ZORV sent another task for " + reference.ToString() + "; nothing was changed.");
  // A record without taskID falls back to the referenced id; without either, the task's parts
  // cannot be addressed.
  if (!id) id = reference.Id;
  if (!id) throw ZorvApiException("The ZORV sent task " + reference.ToString() + " without an identifier.");
  const Guid task_id = *id;

  LookupService lookups(session_, product_id);
  Parts parts;
  // One of the task's own parts: GET with the product as its query.
  auto get_part = [&](auto select, const char* context) {
    return session_->SendJsonAsync(
        [&](const ZorvApiClient& client) {
          return select(client.Api().Tasks().Item(task_id)).ToGetRequestInformation([&](auto& config) {
            config.QueryParameters.ProductId = product_id;
          });
        },
        context, cancel);
  };
  // A portal failure of one part is its warning; cancellation is never one.
  auto warned = [&](const std::function<void()>& load, const std::function<std::string(const std::string&)>& warning) {
    try {
      load();
    } catch (const ZorvApiException& e) {
      // Cancellation and an inner too-large error propagate. Other portal errors go to warn_ and
      // leave the part as it was, and exceptions of other types are not caught here.
      if (cancel.IsCancelled() || e.InnerIsTooLarge()) throw;
      warn_(warning(e.what()));
      return false;
    }
    return true;
  };

  {
    // The block makes group end right after Wait and before the parts are read. Every job captures
    // locals by reference, so none may outlive this block.
    TaskGroup group;
    for (size_t i = 0; i < kNameMaps.size(); ++i) {
      if (!needed(kNameMaps[i].second)) continue;
      // i is captured by value so each job keeps its own index while the loop moves on; each job
      // writes only parts.names[i].
      group.Run([&, i] {
        const CustomValueType type = kNameMaps[i].first;
        warned(
            [&] {
              // An item whose id repeats overwrites the earlier name in the map.
              for (auto& item : lookups.CustomValuesAsync(type, cancel)) parts.names[i][item.Id] = std::move(item.Name);
            },
            [&](const std::string& e) { return "Could not load the " + TypeName(type) + " names (" + e + "); those fields stay empty."; });
      });
    }

    // The ids are collected before the user job starts and are not changed afterwards, so the job
    // reads a fixed list; duplicate ids are skipped.
    std::vector<Guid> user_ids;
    auto add_user = [&](const char* property) {
      if (auto user = JsonRead::Id(record, property))
        if (std::find(user_ids.begin(), user_ids.end(), *user) == user_ids.end()) user_ids.push_back(*user);
    };
    // The responsible person is always looked up by id. The other four are looked up only when the
    // record has no embedded object for them, because PersonName would prefer that object.
    if (needed("responsible")) add_user(kResponsible.second);
    if (needed("people"))
      for (const auto& pair : {kCreator, kDeveloper, kSupporter, kModifier})
        if (!JsonRead::Child(record, pair.first)) add_user(pair.second);
    // No request is sent when no one needs a name.
    if (!user_ids.empty())
      group.Run([&] {
        warned([&] { parts.users = lookups.UserNamesAsync(user_ids, cancel); },
               [](const std::string& e) { return "Could not load the user names (" + e + "); those fields stay empty."; });
      });

    if (needed("description"))
      group.Run([&] {
        // The record's descriptionPlainText is the last resort: it is used when the content does
        // not decode, when the part fails, or when nothing better is sent.
        const std::optional<std::string> fallback = JsonRead::Text(record, "descriptionPlainText");
        const bool loaded = warned(
            [&] {
              const Json answer = get_part([](const auto& task) { return task.Description(); }, "Could not load the description.");
              const std::string content = TextOr(answer, "content");
              if (!content.empty()) {
                // The content is decoded into bytes by the models codec; content that does not
                // decode falls back at once to the record's text.
                std::optional<models::Bytes> bytes = models::codec::ReadBytes(Json(content));
                if (!bytes) {
                  parts.description = EntryText::Clean(fallback.value_or(""));
                  return;
                }
                // The bytes are repaired to valid UTF-8 before the HTML conversion.
                std::string html = utf8::Repair(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
                std::string plain = HtmlText::ToPlainText(html);
                if (!plain.empty()) {
                  parts.description = std::move(plain);
                  return;
                }
              }
              // Empty content or an empty conversion tries the answer's plainTextFallback first,
              // then the record's text.
              std::optional<std::string> short_text = JsonRead::Text(answer, "plainTextFallback");
              parts.description = EntryText::Clean(short_text ? *short_text : fallback.value_or(""));
            },
            [](const std::string& e) {
              return "Could not load the description (" + e + "); the short text of the task is shown.";
            });
        // On failure the description is still set, so the field shows the short text rather than
        // nothing.
        if (!loaded) parts.description = EntryText::Clean(fallback.value_or(""));
      });

    if (needed("history"))
      group.Run([&] {
        warned(
            [&] {
              const Json answer = get_part([](const auto& task) { return task.History(); }, "Could not load the history.");
              std::vector<TaskHistoryEntry> entries;
              for (const Json* row : Rows(answer))
                entries.push_back({TextOr(*row, "historyType"), JsonRead::Date(*row, "timestemp"),
                                   FirstText(*row, "authorName", "authorUsername"), EntryText::ToPlain(TextOr(*row, "text")),
                                   JsonRead::Bool(*row, "isPublic").value_or(false),
                                   JsonRead::Bool(*row, "isAiGenerated").value_or(false)});
              // Sorted oldest first so Newest can keep the last entries; entries without a time
              // come first.
              std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
              parts.history = std::move(entries);
            },
            [](const std::string& e) { return "Could not load the history (" + e + "); comments are left out."; });
      });

    if (needed("links"))
      group.Run([&] {
        warned(
            [&] {
              const Json answer = get_part([](const auto& task) { return task.Links(); }, "Could not load the links.");
              std::vector<LinkRow> links;
              for (const Json* row : Rows(answer))
                links.push_back({TextOr(*row, "kind"), TextOr(*row, "type"), JsonRead::Int(*row, "otherTaskNumber"),
                                 FirstText(*row, "otherTaskName", "name"), JsonRead::Int(*row, "otherTaskStatus"),
                                 TextOr(*row, "description")});
              parts.links = std::move(links);
            },
            [](const std::string& e) { return "Could not load the links (" + e + "); they are left out."; });
      });

    if (needed("attachments"))
      group.Run([&] {
        warned(
            [&] {
              // Attachments are loaded by a POST with a query body, unlike the GET parts, and only
              // the first kAttachmentTake rows are asked for.
              models::GetTaskAttachmentsRequestParameters body;
              body.TaskId = task_id;
              body.QuerySettings.emplace();
              body.QuerySettings->Take = kAttachmentTake;
              const Json answer = session_->SendJsonAsync(
                  [&](const ZorvApiClient& client) {
                    return client.Api().Tasks().Item(task_id).Attachments().ToPostRequestInformation(body);
                  },
                  "Could not load the attachments.", cancel);
              std::vector<TaskAttachmentInfo> attachments;
              for (const Json* row : JsonRead::Items(answer)) {
                TaskAttachmentInfo attachment{FirstText(*row, "fullName", "name"), JsonRead::Int(*row, "sizeInBytes"),
                                              JsonRead::Date(*row, "created")};
                // Rows with neither fullName nor name are dropped.
                if (!attachment.Name.empty()) attachments.push_back(std::move(attachment));
              }
              parts.attachments = std::move(attachments);
            },
            [](const std::string& e) { return "Could not load the attachments (" + e + "); they are left out."; });
      });

    if (needed("time"))
      group.Run([&] {
        warned(
            [&] {
              models::GetBillingHoursRequestParameters body;
              body.ProductId = product_id;
              body.TaskId = task_id;
              body.IncludeExecuter = true;
              body.IncludeInternalWork = true;
              models::QuerySettings settings;
              // Asks for the first limit records in descending BillingHourNumber order, which are
              // the newest limit records.
              settings.Skip = 0;
              settings.Take = limit;
              settings.Sorts = std::vector<models::QuerySort>{{models::QuerySortDirection::Descending, "BillingHourNumber"}};
              body.QuerySettings = std::move(settings);
              std::optional<models::ApplyQueryResultOfListOfBillingHour> answer = session_->RunAsync(
                  [&](const ZorvApiClient& client) { return client.Api().BillingHours().List().PostAsync(body, {}, cancel); },
                  "Could not load the time records.", cancel);
              std::vector<TimeEntry> entries;
              // An empty answer, or one without Value, leaves the list empty.
              if (answer && answer->Value)
                for (const auto& hour : *answer->Value) {
                  entries.push_back(TimeEntry::From(hour));
                  // HoursWarning is checked for each entry as it is read, so each odd record warns
                  // once.
                  if (std::optional<std::string> warning = TimeEntry::HoursWarning(entries.back())) warn_(*warning);
                }
              // The sort repeats the requested order locally; a missing number counts as 0 and so
              // comes after any positive number.
              std::stable_sort(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.Number.value_or(0) > b.Number.value_or(0); });
              // The total is at least the number of records received. RecordsTotal 40 with limit
              // 10 gives 40 and a warning; a missing total with 10 rows gives 10 and no warning.
              int total = answer && answer->QueryInfo ? answer->QueryInfo->RecordsTotal.value_or(0) : 0;
              total = std::max(total, static_cast<int>(entries.size()));
              if (total > static_cast<int>(entries.size()))
                warn_("The task has " + std::to_string(total) + " time records; showing the newest " +
                      std::to_string(entries.size()) + ". Use 'zorv tasks time list' to page through all of them.");
              parts.time = std::move(entries);
              parts.time_total = total;
            },
            [](const std::string& e) { return "Could not load the time records (" + e + "); they are left out."; });
      });

    // Wait must return before any part is read, since only the jobs above write the parts.
    group.Wait();
  }

  TaskDetail d;
  const auto& n = parts.names;
  // Id is the resolved id, which is the reference's id when the record had none.
  d.Id = task_id;
  d.Number = JsonRead::Int(record, "taskNumber");
  d.Name = TextOr(record, "taskName");
  d.Status = Name(n[kStatus], JsonRead::Int(record, "status"));
  d.Type = Name(n[kType], JsonRead::Int(record, "type"));
  d.Component = Name(n[kComponent], JsonRead::Int(record, "component"));
  d.Department = Name(n[kDepartment], JsonRead::Int(record, "department"));
  d.Severity = Name(n[kSeverity], JsonRead::Int(record, "severity"));
  d.OperatingSystem = Name(n[kOperatingSystem], JsonRead::Int(record, "operatingSystem"));
  d.ReproductionSqlServer = Name(n[kSqlServer], JsonRead::Int(record, "reproductionSqlServer"));
  d.Version = Name(n[kVersion], JsonRead::Int(record, "version"));
  // Version, closed-in and implement-in all take their names from the same version map.
  d.ClosedIn = Name(n[kVersion], JsonRead::Int(record, "closedWithVersion"));
  d.ImplementIn = Name(n[kVersion], JsonRead::Int(record, "mustBeImplementedIn"));
  d.Priority = PriorityName(record);
  d.Creator = PersonName(record, kCreator, parts.users);
  d.Developer = PersonName(record, kDeveloper, parts.users);
  d.Supporter = PersonName(record, kSupporter, parts.users);
  d.Responsible = PersonName(record, kResponsible, parts.users);
  d.Modifier = PersonName(record, kModifier, parts.users);
  d.Customers = ReadCustomers(record);
  d.Created = JsonRead::Date(record, "created");
  d.Modified = JsonRead::Date(record, "modified");
  d.Deadline = JsonRead::Date(record, "deadline");
  d.EstimatedHours = JsonRead::Int(record, "timeEstimate");
  d.WorkedHours = JsonRead::Int(record, "workedTime");
  d.PullRequest = JsonRead::Int(record, "pullRequestID");
  d.EstimateComment = TextOr(record, "timeEstimateComment");
  d.Reference = TextOr(record, "reference");
  d.Ticket = TextOr(record, "ticketID");
  d.Grouping = TextOr(record, "grouping");
  d.OrderNumber = TextOr(record, "orderNumber");
  d.OrderPosition = TextOr(record, "orderPosition");
  d.DependsOn = TextOr(record, "dependsOn");
  d.ReproductionComponent = TextOr(record, "reproductionComponent");
  d.ReproductionDatabase = TextOr(record, "reproductionDatabase");
  d.ReproductionElement = TextOr(record, "reproductionElement");
  d.Internal = JsonRead::Bool(record, "internal");
  d.Taskboards = ReadTaskboards(record);
  d.Attributes = ReadAttributes(record, n[kAttribute]);
  // AttributeIds keeps every attribute id the record sends, including those left out of Attributes
  // because they have no name.
  for (const Json* element : JsonRead::Elements(record, "taskAttributes"))
    if (auto attribute = JsonRead::Int(*element, "attributeID")) d.AttributeIds.push_back(*attribute);
  d.Billing = ReadBilling(record);
  d.Changelogs = ReadChangelogs(record);
  // Description stays none when it was not needed.
  d.Description = std::move(parts.description);

  std::vector<TaskHistoryEntry> comments;
  for (const auto& entry : parts.history)
    if (entry.IsComment()) comments.push_back(entry);
  // Both totals count the whole history answer before trimming, so they can exceed what is shown:
  // 30 comments with a limit of 10 keep the newest 10 and a total of 30.
  d.HistoryTotal = static_cast<int>(parts.history.size());
  d.CommentsTotal = static_cast<int>(comments.size());
  d.History = Newest(std::move(parts.history), limit);
  d.Comments = Newest(std::move(comments), limit);
  // Link statuses are named only now, once the status map is complete.
  for (auto& row : parts.links)
    d.Links.push_back({std::move(row.Direction), std::move(row.Type), row.Number, std::move(row.Name),
                       Name(n[kStatus], row.Status), std::move(row.Description)});
  d.Attachments = std::move(parts.attachments);
  d.TimeEntries = std::move(parts.time);
  d.TimeTotal = parts.time_total;
  // The address uses the number when it is known and the id otherwise, with the product id as the
  // query; without a host, Url stays empty.
  if (host_)
    d.Url = *host_ + "/task/" + (d.Number ? std::to_string(*d.Number) : task_id.ToString()) +
            "?productId=" + product_id.ToString();
  return d;
}

}  // namespace zorv
