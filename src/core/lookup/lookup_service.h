// Typed names, numbers, GUIDs and "@me" to portal ids, and ids back to names,
// for one service operation of one product. A value that already is an id
// costs no request; a name is matched exact, then by its beginning, then by
// any part, ignoring case, and must pick exactly one candidate.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/generated/enums.h"
#include "core/lookup/lookup_item.h"
#include "core/lookup/task_status.h"
#include "util/cancellation.h"
#include "util/guid.h"
#include "util/json.h"

namespace zorv {

class ZorvApiSession;
namespace models {
struct GetUsersRequestParameters;
struct GetCustomersRequestParameters;
}  // namespace models

class LookupService {
 public:
  // The caches live as long as this object; several loads of one operation may share it
  // from several threads.
  LookupService(std::shared_ptr<ZorvApiSession> session, Guid product_id);
  LookupService(const LookupService&) = delete;
  LookupService& operator=(const LookupService&) = delete;

  const Guid& ProductId() const { return product_id_; }

  // The signed-in user's id; asked for once per object.
  Guid MeAsync(const CancellationToken& cancel);

  // One id per value, in order: "@me", a GUID, or a full name, user name or e-mail
  // address. None for no values.
  std::optional<std::vector<Guid>> ResolveUsersAsync(const std::vector<std::string>& values, std::string_view option,
                                                     const CancellationToken& cancel);
  // Display names of users, deleted ones included; ids the portal does not name are missing.
  std::map<Guid, std::string> UserNamesAsync(const std::vector<Guid>& ids, const CancellationToken& cancel);

  std::optional<std::vector<Guid>> ResolveCustomersAsync(const std::vector<std::string>& values,
                                                         std::string_view option, const CancellationToken& cancel);
  // "Cu12 - Name" per customer id of this product.
  std::map<Guid, std::string> CustomerLabelsAsync(const std::vector<Guid>& ids, const CancellationToken& cancel);

  Guid ResolveTaskBoardAsync(const std::string& value, std::string_view option, const CancellationToken& cancel);

  // Every value of the type in the product, in the portal's order; loaded once per type.
  std::vector<LookupItem<int>> CustomValuesAsync(models::CustomValueType type, const CancellationToken& cancel);
  // A whole number is taken as the id unchecked; a name is looked up.
  int ResolveCustomValueAsync(models::CustomValueType type, const std::string& value, std::string_view option,
                              const CancellationToken& cancel);
  std::optional<std::vector<int>> ResolveCustomValuesAsync(models::CustomValueType type,
                                                           const std::vector<std::string>& values,
                                                           std::string_view option, const CancellationToken& cancel);
  // As ResolveCustomValueAsync, with the name, and a number must be one of the product's values.
  LookupItem<int> ResolveNamedCustomValueAsync(models::CustomValueType type, const std::string& value,
                                               std::string_view option, const CancellationToken& cancel);

  std::vector<TaskStatusInfo> StatusesAsync(const CancellationToken& cancel);
  // Only a status with a category can be set.
  TaskStatusInfo ResolveStatusAsync(const std::string& value, std::string_view option,
                                    const CancellationToken& cancel);

  // "Statuses: Initial: New. In progress: Doing, Review." over the settable statuses.
  static std::string DescribeStatuses(const std::vector<TaskStatusInfo>& statuses);

  // The one item whose name the value denotes; QueryException when none or several.
  template <class T>
  static const LookupItem<T>& Find(const std::vector<LookupItem<T>>& items, std::string_view value,
                                   std::string_view option) {
    std::vector<std::string_view> names;
    names.reserve(items.size());
    for (const auto& item : items) names.push_back(item.Name);
    return items[FindIndex(names, value, option)];
  }

  // At most ten names joined with ", ", then ", ..." when there are more.
  static std::string Preview(const std::vector<std::string_view>& names);

  // A blank value would match every name by its beginning: QueryException before any request.
  static void RequireValue(std::string_view value, std::string_view option);

 private:
  struct CustomValueRow {
    int Id = 0;
    std::string Name;
    std::vector<std::string> Attributes;
  };
  using Rows = std::shared_ptr<const std::vector<CustomValueRow>>;

  static size_t FindIndex(const std::vector<std::string_view>& names, std::string_view value,
                          std::string_view option);

  Rows CustomValueRows(models::CustomValueType type, const CancellationToken& cancel);
  Json ListUsers(const models::GetUsersRequestParameters& body, const CancellationToken& cancel);
  Json ListCustomers(const models::GetCustomersRequestParameters& body, const CancellationToken& cancel);
  Guid SearchUser(const std::string& value, std::string_view option, const CancellationToken& cancel);

  std::shared_ptr<ZorvApiSession> session_;
  Guid product_id_;
  std::mutex mutex_;  // guards the two caches below
  std::map<models::CustomValueType, Rows> custom_values_;
  std::optional<Guid> me_;
};

}  // namespace zorv
