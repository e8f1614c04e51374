// `errors edit`: one change given to one or several application errors. All named
// errors are loaded first, the change is planned per error and property, and each
// property goes to the portal as one batch request for exactly the errors whose
// value differs (status, type, component, developer, task, in that order). The
// comment rides on the first request sent. The errors are read again afterwards to
// tell which accepted changes the portal did not store.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/errors/error_detail.h"
#include "core/errors/error_reference.h"
#include "core/products/product_service.h"
#include "core/query/column.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/guid.h"

namespace zorv {

class ZorvApiSession;
class ZorvApiException;

// The options as typed.
struct ErrorEditRequest {
  std::optional<std::string> Status;
  std::optional<std::string> FixedIn;
  std::optional<std::string> Type;
  std::optional<std::string> Developer;
  std::optional<std::string> Component;
  bool ClearDeveloper = false;
  bool ClearComponent = false;
  std::optional<std::string> Comment;
  std::optional<std::string> Task;
  bool ClearTask = false;

  bool operator==(const ErrorEditRequest&) const = default;
};

struct ErrorEditChange {
  std::string Property;  // "status", "fixed-in", "type", "component", "developer", "task"
  std::string Label;
  std::string Before;
  std::string After;  // planned; after a real edit what the portal holds

  bool Changed() const { return Before != After; }
  bool operator==(const ErrorEditChange&) const = default;
};

struct ErrorEditItem {
  Guid Id;
  std::optional<int> Number;
  std::string Name;
  std::vector<ErrorEditChange> Changes;  // in sending order, only the properties asked for

  bool operator==(const ErrorEditItem&) const = default;
};

struct ErrorEditResult {
  std::vector<ErrorEditItem> Errors;  // in load order
  std::string Comment;                // trimmed; "" without one or when no request carried it
  bool DryRun = false;
  int NotStored = 0;

  bool operator==(const ErrorEditResult&) const = default;
};

// The resolved new values of one edit.
struct ErrorEditPlan {
  std::optional<std::string> Status;   // spaced texts
  std::optional<std::string> FixedIn;  // the version's name
  std::optional<std::string> Type;
  std::optional<std::string> Component;  // "" for a clear
  std::optional<std::string> Developer;  // "" for a clear
  std::optional<std::string> Task;       // the task's label, "" for a clear
};

class ErrorEditService {
 public:
  // `host`: scheme and authority of the portal.
  ErrorEditService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // The fields every load of the edit asks for.
  static const std::vector<Column<ErrorDetail>>& Fields();

  // QueryException for the first rule the references and options break.
  static void Check(const std::vector<ErrorReference>& references, const ErrorEditRequest& request);

  ErrorEditResult EditAsync(const ResolvedProduct& product, const std::vector<ErrorReference>& references,
                            const ErrorEditRequest& request, bool dry_run, const CancellationToken& cancel);

  // The changes of one loaded error, in sending order.
  static ErrorEditItem Plan(const ErrorDetail& error, const ErrorEditPlan& plan);
  // The text of a property of a loaded error as the changes show it.
  static std::string Value(const ErrorDetail& error, const std::string& property);
  // The failure of a refused step: "Could not change the <key>: <detail>" and what is
  // already changed. Keeps the status and sign-in flag of `cause` (when given).
  static ZorvApiException Refused(const std::string& key, const std::string& detail,
                                  const std::vector<std::string>& changed, const ZorvApiException* cause);

 private:
  std::string host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
