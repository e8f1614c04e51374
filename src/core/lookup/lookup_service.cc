/*
 * Turns the values users type into portal ids within one product, and loads the display names
 * shown for ids. FindIndex matches a typed value exactly first, then by prefix, then by substring,
 * all ignoring case; the first stage with any hit decides the result. Users, customers and task
 * boards are found by a portal search capped at kSearchTake rows. Custom values and statuses come
 * from one list per type, cached in custom_values_; that cache and the signed-in user id are
 * guarded by mutex_. ResolveEach checks every value for blankness before any request is sent.
 */
#include "core/lookup/lookup_service.h"

#include <algorithm>
#include <charconv>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/query/json_read.h"
#include "core/query/paging.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// Candidate searches of users, customers and task boards.
constexpr int kSearchTake = 50;

// Status attributes arrive by name or by this numeric code.
std::optional<std::string> AttributeName(int64_t code) {
  // Codes not listed give none, and the caller drops that attribute.
  switch (code) {
    case 1000: return "StatusRequiresChangelog";
    case 1010: return "StatusRequiresBillingHour";
    case 1100: return "StatusIsInitial";
    case 1110: return "StatusIsTesting";
    case 1120: return "StatusIsInProgress";
    case 1200: return "StatusIsFinished";
    default: return std::nullopt;
  }
}

// A whole number with optional white space around it and an optional sign.
std::optional<int> ParseNumber(std::string_view value) {
  // " +12 " gives 12 and "-3" gives -3. A plus must be followed directly by a digit, so "+-3" and
  // "+ 3" fail; the plus is stripped by hand because from_chars accepts a leading minus but not a
  // plus. "12a" fails because parsing stops before the end, and a value beyond int fails.
  std::string_view text = text::Trim(value);
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  }
  int number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// Returns the text of the first listed field that JsonRead::Text finds in the row, or "" when none
// of them is found.
std::string FirstText(const Json& row, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (auto value = JsonRead::Text(row, name)) return *value;
  return "";
}

// Sets only Take, with no skip, sort or where, so the portal's own order applies.
models::QuerySettings Take(int take) {
  models::QuerySettings settings;
  settings.Take = take;
  return settings;
}

// One predicate "field equals id" per id, joined with Or.
models::QuerySettings TakeIds(const std::vector<Guid>& ids, const std::string& field) {
  // Builds one outer Or group of equals predicates, one per id. Take equals the id count, so three
  // ids ask for at most three rows in one request.
  models::QueryWhere any;
  any.Condition = models::PredicateCondition::Or;
  any.IsComplex = true;
  any.Predicate.emplace();
  for (const Guid& id : ids) {
    models::QueryWhere equals;
    equals.Field = field;
    equals.Operator = models::PredicateOperator::Equals;
    equals.Condition = models::PredicateCondition::And;
    models::SerializableObject value;
    value.IsEnum = false;
    value.TypeCode = models::TypeCodeObject::Object;
    value.TypeName = "System.Guid";
    value.StringValue = id.ToString();
    equals.Value = std::move(value);
    any.Predicate->push_back(std::move(equals));
  }
  models::QuerySettings settings = Take(static_cast<int>(ids.size()));
  settings.Where = std::vector<models::QueryWhere>{std::move(any)};
  return settings;
}

std::string TypeName(models::CustomValueType type) {
  // Uses the enum member's name when it is known, otherwise the raw number, so the error message
  // still names the type.
  for (const auto& member : models::EnumMembers<models::CustomValueType>())
    if (member.value == static_cast<int32_t>(type)) return std::string(member.name);
  return std::to_string(static_cast<int32_t>(type));
}

// None for no values (no filter); every value is checked before the first request.
template <class T, class Resolve>
std::optional<std::vector<T>> ResolveEach(const std::vector<std::string>& values, std::string_view option,
                                          Resolve&& resolve) {
  // Returns none rather than an empty list, so callers can leave the filter field untouched.
  if (values.empty()) return std::nullopt;
  // All values are checked first, so a blank third value fails before the first two trigger any
  // lookup.
  for (const auto& value : values) LookupService::RequireValue(value, option);
  std::vector<T> ids;
  for (const auto& value : values) ids.push_back(resolve(value));
  return ids;
}

bool Has(const std::vector<std::string>& attributes, std::string_view name) {
  return std::find(attributes.begin(), attributes.end(), name) != attributes.end();
}

}  // namespace

// The default branch covers Finished and any other value.
std::string TaskStatusInfo::Label(TaskStatusCategory category) {
  switch (category) {
    case TaskStatusCategory::Initial: return "Initial";
    case TaskStatusCategory::InProgress: return "In progress";
    case TaskStatusCategory::Testing: return "Testing";
    default: return "Finished";
  }
}

LookupService::LookupService(std::shared_ptr<ZorvApiSession> session, Guid product_id)
    : session_(std::move(session)), product_id_(product_id) {}

// ---- matching ----

void LookupService::RequireValue(std::string_view value, std::string_view option) {
  // Only blankness is checked here; trimming is left to the matchers.
  if (text::IsBlank(value)) throw QueryException(std::string(option) + " cannot be blank.");
}

std::string LookupService::Preview(const std::vector<std::string_view>& names) {
  // Shows at most ten names. Twelve names give the first ten followed by ", ...".
  constexpr size_t kShown = 10;
  std::string out;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  if (names.size() > kShown) out += ", ...";
  return out;
}

size_t LookupService::FindIndex(const std::vector<std::string_view>& names, std::string_view value,
                                std::string_view option) {
  // The value is trimmed for matching, but every message quotes it as typed.
  RequireValue(value, option);
  const std::string_view trimmed = text::Trim(value);
  using Match = bool (*)(std::string_view, std::string_view);
  // In ["Acme", "Acme Ltd"], "acme" matches only one name in the equals stage and returns 0,
  // although the prefix stage would match both. Two names that are equal ignoring case make the
  // first stage ambiguous.
  const Match stages[] = {&text::EqualsIgnoreCase, &text::StartsWithIgnoreCase, &text::ContainsIgnoreCase};
  for (Match matches : stages) {
    std::vector<size_t> found;
    for (size_t i = 0; i < names.size(); ++i)
      if (matches(names[i], trimmed)) found.push_back(i);
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
      std::vector<std::string_view> matched;
      for (size_t i : found) matched.push_back(names[i]);
      throw QueryException("'" + std::string(value) + "' is ambiguous for " + std::string(option) + ": " +
                           Preview(matched) + ".");
    }
  }
  // Reached when no stage matched anything. The known names are listed only when there are some.
  std::string message = "No value '" + std::string(value) + "' for " + std::string(option) + ".";
  if (!names.empty()) message += " Known: " + Preview(names) + ".";
  throw QueryException(message);
}

// ---- users ----

Guid LookupService::MeAsync(const CancellationToken& cancel) {
  {
    // The id is cached after the first success. The lock is not held during the request, so two
    // first calls may both ask the portal; both then store the same id.
    std::lock_guard lock(mutex_);
    if (me_) return *me_;
  }
  std::optional<models::AuthUserDto> user = session_->RunAsync(
      [&](const ZorvApiClient& client) { return client.Api().Auth().Me().GetAsync({}, cancel); },
      "Could not load the signed-in user.", cancel);
  // A missing answer or user id is an API error, not a usage error.
  if (!user || !user->UserId) throw ZorvApiException("The ZORV did not say who is signed in.");
  std::lock_guard lock(mutex_);
  me_ = *user->UserId;
  return *me_;
}

std::optional<std::vector<Guid>> LookupService::ResolveUsersAsync(const std::vector<std::string>& values,
                                                                  std::string_view option,
                                                                  const CancellationToken& cancel) {
  return ResolveEach<Guid>(values, option, [&](const std::string& value) {
    // "@me", in any case, means the signed-in user. A GUID is used without checking that the user
    // exists; anything else is searched.
    if (text::AsciiEqualsIgnoreCase(value, "@me")) return MeAsync(cancel);
    if (auto id = Guid::Parse(value)) return *id;
    return SearchUser(value, option, cancel);
  });
}

Guid LookupService::SearchUser(const std::string& value, std::string_view option, const CancellationToken& cancel) {
  // Every space-separated word must later appear in a candidate's full name, user name or address.
  const std::vector<std::string> words = text::SplitTrimmed(value, ' ');
  // An e-mail address is searched by its local part and matched by the whole address.
  std::string search = value;
  // An '@' after the first character sends the part before it as the search text. Otherwise the
  // longest word, counted in UTF-8 characters, is sent, and on a tie max_element keeps the first
  // one.
  if (size_t at = value.find('@'); at != std::string::npos && at > 0) {
    search = value.substr(0, at);
  } else if (!words.empty()) {
    search = *std::max_element(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
      return utf8::Length(a) < utf8::Length(b);
    });
  }
  models::GetUsersRequestParameters body;
  body.Search = search;
  body.QuerySettings = Take(kSearchTake);
  const Json answer = ListUsers(body, cancel);

  struct UserRow {
    Guid Id;
    std::optional<std::string> FullName, Username, Name, Email;
  };
  std::vector<UserRow> candidates;
  // Rows without a userID are skipped.
  for (const Json* row : JsonRead::Items(answer)) {
    std::optional<Guid> id = JsonRead::Id(*row, "userID");
    if (!id) continue;
    UserRow user{*id, JsonRead::Text(*row, "fullName"), JsonRead::Text(*row, "username"),
                 JsonRead::Text(*row, "name"), JsonRead::Text(*row, "emailAdress")};
    const std::string haystack =
        user.FullName.value_or("") + " " + user.Username.value_or("") + " " + user.Email.value_or("");
    if (std::all_of(words.begin(), words.end(),
                    [&](const std::string& word) { return text::ContainsIgnoreCase(haystack, word); }))
      candidates.push_back(std::move(user));
  }

  // A user whose full name, user name or address equals the whole value, ignoring case, wins when
  // exactly one user does.
  std::vector<const UserRow*> exact;
  for (const auto& user : candidates) {
    for (const auto* part : {&user.FullName, &user.Username, &user.Email})
      if (*part && text::EqualsIgnoreCase(**part, value)) {
        exact.push_back(&user);
        break;
      }
  }
  if (exact.size() == 1) return exact.front()->Id;
  // A single candidate is taken even without an exact hit. If no candidate is left, the code falls
  // through to Find with an empty pool.
  if (candidates.size() == 1) return candidates.front().Id;

  std::vector<LookupItem<Guid>> pool;
  for (const auto& user : candidates)
    pool.push_back({user.Id, user.FullName ? *user.FullName : user.Username ? *user.Username : user.Name.value_or("")});
  // Matched only through user names or addresses: the display names cannot tell them apart.
  if (pool.size() >= 2 &&
      std::none_of(pool.begin(), pool.end(), [&](const auto& item) { return text::ContainsIgnoreCase(item.Name, value); })) {
    std::vector<std::string_view> names;
    for (const auto& item : pool) names.push_back(item.Name);
    throw QueryException("'" + value + "' is ambiguous for " + std::string(option) + ": " + Preview(names) + ".");
  }
  // Otherwise the display names are matched against the whole value typed.
  return Find(pool, value, option).Id;
}

std::map<Guid, std::string> LookupService::UserNamesAsync(const std::vector<Guid>& ids,
                                                          const CancellationToken& cancel) {
  std::map<Guid, std::string> names;
  if (ids.empty()) return names;
  models::GetUsersRequestParameters body;
  // Deleted users are included so that names of removed users still show in rows.
  body.IncludeDeleted = true;
  body.QuerySettings = TakeIds(ids, "UserID");
  const Json answer = ListUsers(body, cancel);
  for (const Json* row : JsonRead::Items(answer))
    if (std::optional<Guid> id = JsonRead::Id(*row, "userID"))
      names[*id] = FirstText(*row, {"fullName", "username", "name"});
  return names;
}

Json LookupService::ListUsers(const models::GetUsersRequestParameters& body, const CancellationToken& cancel) {
  return session_->SendJsonAsync(
      [&](const ZorvApiClient& client) { return client.Api().Users().List().ToPostRequestInformation(body); },
      "Could not load the users.", cancel);
}

// ---- customers and task boards ----

Json LookupService::ListCustomers(const models::GetCustomersRequestParameters& body, const CancellationToken& cancel) {
  return session_->SendJsonAsync(
      [&](const ZorvApiClient& client) { return client.Api().Crm().Customers().ToPostRequestInformation(body); },
      "Could not load the customers.", cancel);
}

std::optional<std::vector<Guid>> LookupService::ResolveCustomersAsync(const std::vector<std::string>& values,
                                                                      std::string_view option,
                                                                      const CancellationToken& cancel) {
  // A GUID is taken as is. Any other value is searched among the customers of this product only.
  return ResolveEach<Guid>(values, option, [&](const std::string& value) {
    if (auto id = Guid::Parse(value)) return *id;
    models::GetCustomersRequestParameters body;
    body.ProductId = product_id_;
    body.Search = value;
    body.QuerySettings = Take(kSearchTake);
    const Json answer = ListCustomers(body, cancel);
    std::vector<LookupItem<Guid>> items;
    for (const Json* row : JsonRead::Items(answer))
      if (std::optional<Guid> id = JsonRead::Id(*row, "customerID"))
        items.push_back({*id, FirstText(*row, {"name", "fullName"})});
    return Find(items, value, option).Id;
  });
}

std::map<Guid, std::string> LookupService::CustomerLabelsAsync(const std::vector<Guid>& ids,
                                                               const CancellationToken& cancel) {
  std::map<Guid, std::string> labels;
  if (ids.empty()) return labels;
  models::GetCustomersRequestParameters body;
  body.ProductId = product_id_;
  body.QuerySettings = TakeIds(ids, "CustomerID");
  const Json answer = ListCustomers(body, cancel);
  for (const Json* row : JsonRead::Items(answer)) {
    std::optional<Guid> id = JsonRead::Id(*row, "customerID");
    // Rows for ids that were not asked for are skipped, even if the portal returns them.
    if (!id || std::find(ids.begin(), ids.end(), *id) == ids.end()) continue;
    labels[*id] = ObjectLabel::Create("Cu", JsonRead::Int(*row, "number"), FirstText(*row, {"name", "fullName"}));
  }
  return labels;
}

Guid LookupService::ResolveTaskBoardAsync(const std::string& value, std::string_view option,
                                          const CancellationToken& cancel) {
  RequireValue(value, option);
  // A GUID skips the search. A search includes every board, because LoadAllBoards is set.
  if (auto id = Guid::Parse(value)) return *id;
  models::GetTaskBoardsRequestParameters body;
  body.ProductId = product_id_;
  body.LoadAllBoards = true;
  body.Search = value;
  body.QuerySettings = Take(kSearchTake);
  Json answer = session_->SendJsonAsync(
      [&](const ZorvApiClient& client) { return client.Api().Tasks().Taskboards().List().ToPostRequestInformation(body); },
      "Could not load the task boards.", cancel);
  std::vector<LookupItem<Guid>> items;
  for (const Json* row : JsonRead::Items(answer))
    if (std::optional<Guid> id = JsonRead::Id(*row, "taskBoardID"))
      items.push_back({*id, FirstText(*row, {"name", "nameWithNumber"})});
  return Find(items, value, option).Id;
}

// ---- custom values and statuses ----

LookupService::Rows LookupService::CustomValueRows(models::CustomValueType type, const CancellationToken& cancel) {
  {
    // A cached list is returned as the same shared vector, without copying.
    std::lock_guard lock(mutex_);
    if (auto it = custom_values_.find(type); it != custom_values_.end()) return it->second;
  }
  // A single request for at most JsonMax rows; a longer list is cut there.
  const models::QuerySettings body = Take(QueryLimits::Default().JsonMax);
  Json answer = session_->SendJsonAsync(
      [&](const ZorvApiClient& client) {
        return client.Api().Customization().CustomValues().List().ToPostRequestInformation(body, [&](auto& config) {
          config.QueryParameters.ProductId = product_id_;
          config.QueryParameters.Type = type;
        });
      },
      "Could not load the " + TypeName(type) + " values.", cancel);
  auto rows = std::make_shared<std::vector<CustomValueRow>>();
  for (const Json* row : JsonRead::Items(answer)) {
    // Rows without an "integer" field are skipped, and a missing value name becomes "".
    std::optional<int> id = JsonRead::Int(*row, "integer");
    if (!id) continue;
    CustomValueRow value{*id, JsonRead::Text(*row, "value").value_or(""), {}};
    // Attributes given by name are kept as they are. Numeric codes are translated through
    // AttributeName, and codes it does not know are dropped.
    for (const Json* attribute : JsonRead::Elements(*row, "attributesList")) {
      if (attribute->is_string()) {
        value.Attributes.push_back(attribute->get<std::string>());
      } else if (attribute->is_number_integer()) {
        if (auto name = AttributeName(attribute->get<int64_t>())) value.Attributes.push_back(std::move(*name));
      }
    }
    rows->push_back(std::move(value));
  }
  // Two first loads of one type may overlap; both lists are the same, the later one stays.
  std::lock_guard lock(mutex_);
  // A later store replaces an earlier one, and each caller returns the list it built itself.
  custom_values_[type] = rows;
  return rows;
}

std::vector<LookupItem<int>> LookupService::CustomValuesAsync(models::CustomValueType type,
                                                              const CancellationToken& cancel) {
  Rows rows = CustomValueRows(type, cancel);
  std::vector<LookupItem<int>> items;
  items.reserve(rows->size());
  for (const auto& row : *rows) items.push_back({row.Id, row.Name});
  return items;
}

int LookupService::ResolveCustomValueAsync(models::CustomValueType type, const std::string& value,
                                           std::string_view option, const CancellationToken& cancel) {
  RequireValue(value, option);
  // A number is taken without checking that it is in the list; a name is matched against the
  // product's list.
  if (std::optional<int> number = ParseNumber(value)) return *number;
  return Find(CustomValuesAsync(type, cancel), value, option).Id;
}

std::optional<std::vector<int>> LookupService::ResolveCustomValuesAsync(models::CustomValueType type,
                                                                        const std::vector<std::string>& values,
                                                                        std::string_view option,
                                                                        const CancellationToken& cancel) {
  return ResolveEach<int>(
      values, option, [&](const std::string& value) { return ResolveCustomValueAsync(type, value, option, cancel); });
}

LookupItem<int> LookupService::ResolveNamedCustomValueAsync(models::CustomValueType type, const std::string& value,
                                                            std::string_view option,
                                                            const CancellationToken& cancel) {
  // The number or name is resolved first; then the item with that id supplies the name.
  const int id = ResolveCustomValueAsync(type, value, option, cancel);
  const std::vector<LookupItem<int>> items = CustomValuesAsync(type, cancel);
  for (const auto& item : items)
    if (item.Id == id) return item;
  // A full page may have cut the list: a number beyond it may still exist.
  if (static_cast<int>(items.size()) >= QueryLimits::Default().JsonMax) return {id, std::to_string(id)};
  std::string message = "No value " + std::to_string(id) + " for " + std::string(option) + " in this product.";
  if (!items.empty()) {
    std::vector<std::string_view> names;
    for (const auto& item : items) names.push_back(item.Name);
    message += " Known: " + Preview(names) + ".";
  }
  throw QueryException(message);
}

std::vector<TaskStatusInfo> LookupService::StatusesAsync(const CancellationToken& cancel) {
  Rows rows = CustomValueRows(models::CustomValueType::Status, cancel);
  std::vector<TaskStatusInfo> statuses;
  for (const auto& row : *rows) {
    // The category starts unset; a status without a category attribute keeps none.
    TaskStatusInfo status{row.Id, row.Name, std::nullopt, Has(row.Attributes, "StatusRequiresChangelog"),
                          Has(row.Attributes, "StatusRequiresBillingHour")};
    const std::pair<const char*, TaskStatusCategory> categories[] = {
        {"StatusIsInitial", TaskStatusCategory::Initial},
        {"StatusIsInProgress", TaskStatusCategory::InProgress},
        {"StatusIsTesting", TaskStatusCategory::Testing},
        {"StatusIsFinished", TaskStatusCategory::Finished}};
    // The first attribute in this order wins, so a row marked both initial and finished counts as
    // Initial.
    for (const auto& [attribute, category] : categories)
      if (Has(row.Attributes, attribute)) {
        status.Category = category;
        break;
      }
    statuses.push_back(std::move(status));
  }
  return statuses;
}

TaskStatusInfo LookupService::ResolveStatusAsync(const std::string& value, std::string_view option,
                                                 const CancellationToken& cancel) {
  RequireValue(value, option);
  std::vector<TaskStatusInfo> settable;
  // Only statuses with a category can be set; the others are left out of both numbers and names.
  for (auto& status : StatusesAsync(cancel))
    if (status.Category) settable.push_back(std::move(status));
  if (settable.empty())
    throw QueryException(
        "The product has no status that can be set (none is marked initial, in progress, testing or finished).");
  auto with_id = [&](int id) { return std::find_if(settable.begin(), settable.end(), [&](auto& s) { return s.Id == id; }); };
  // A number must be the id of a settable status; otherwise the message lists the settable ones by
  // group.
  if (std::optional<int> number = ParseNumber(value)) {
    auto it = with_id(*number);
    if (it == settable.end())
      throw QueryException("Status " + std::to_string(*number) + " cannot be set. " + DescribeStatuses(settable));
    return *it;
  }
  std::vector<LookupItem<int>> items;
  for (const auto& status : settable) items.push_back({status.Id, status.Name});
  // A name is matched only among the settable statuses.
  return *with_id(Find(items, value, option).Id);
}

// Groups come in the fixed order Initial, In progress, Testing, Finished, and empty groups are
// skipped. For example: "Statuses: Initial: New. Finished: Done, Closed."
std::string LookupService::DescribeStatuses(const std::vector<TaskStatusInfo>& statuses) {
  std::string groups;
  for (TaskStatusCategory category : {TaskStatusCategory::Initial, TaskStatusCategory::InProgress,
                                      TaskStatusCategory::Testing, TaskStatusCategory::Finished}) {
    std::string names;
    for (const auto& status : statuses)
      if (status.Category == category) names += (names.empty() ? "" : ", ") + status.Name;
    if (names.empty()) continue;
    groups += (groups.empty() ? "" : ". ") + TaskStatusInfo::Label(category) + ": " + names;
  }
  return "Statuses: " + groups + ".";
}

}  // namespace zorv
