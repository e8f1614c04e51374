// The request builders: one per segment of the address, reached from
// ZorvApiClient through accessors and indexers, for example
//   client.Api().Tasks().Item(id).Links().ToGetRequestInformation(configure)
// The last builder describes the request of one HTTP method or, for some
// operations, sends it and reads the answer (the typed sends). Methods,
// templates, accepted content and query sets come from operations.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/generated/models.h"
#include "api/generated/operations.h"
#include "api/runtime/request_adapter.h"
#include "api/runtime/request_information.h"
#include "util/cancellation.h"

namespace zorv::api {

// Every builder in this header derives from this class and is a plain value holding three things:
// the shared adapter, its own URL template and the path parameters gathered on the way down.
// Deeper builders are made from these by Make and MakeWith. A value given to an indexer is
// therefore carried into each builder reached below it. The child constructors receive no
// template, so each derived constructor must supply its own template to this base.
class BaseRequestBuilder {
 public:
  // Throws std::invalid_argument without an adapter or a template.
  BaseRequestBuilder(std::shared_ptr<RequestAdapter> adapter, std::string url_template,
                     PathParameterMap path_parameters);

  // These accessors return references into this builder, so they stay valid only while the builder
  // object lives. Builders come back by value from calls such as Tasks(), so a reference taken
  // from a temporary in a chain dangles once that statement ends.
  const std::string& UrlTemplate() const { return url_template_; }
  const PathParameterMap& PathParameters() const { return path_parameters_; }
  const std::shared_ptr<RequestAdapter>& Adapter() const { return adapter_; }

 protected:
  // A child builder with a copy of this builder's path parameters.
  template <class Child>
  Child Make() const {
    // The child gets a copy of the parameter map, because the macro-declared constructor takes
    // PathParameterMap by value. Nothing a child does can alter the parent's parameters, so one
    // parent can hand out any number of children.
    return Child(adapter_, path_parameters_);
  }
  // The child of an indexer: the copy plus one parameter.
  template <class Child>
  Child MakeWith(const std::string& name, UriValue value) const {
    // WithParameter builds a new map and leaves path_parameters_ untouched. Calling Item(a) and
    // then Item(b) on the same parent therefore gives two builders, each carrying only its own
    // value. Neither one sees the other's value.
    return Child(adapter_, WithParameter(name, std::move(value)));
  }

  // The description of `op`: the caller's configuration applied, then the
  // operation's Accept unless the caller gave one.
  template <Operation op>
  RequestInformation Describe(const Configure<QueryOf<op>>& configure) const {
    // The configuration starts from its defaults, so a caller who configures nothing gets default
    // headers and the operation's default query values.
    RequestConfiguration<QueryOf<op>> config;
    // The defaulted `{}` argument gives an empty configure, which this test skips instead of
    // invoking.
    if (configure) configure(config);
    // Headers go in before anything else, so a header the caller set is already on the request
    // when the later steps run.
    RequestInformation request = NewRequest(op, config.Headers);
    // Query values are added only after the callback has run, so values the callback sets are the
    // ones that reach the request.
    config.QueryParameters.AddTo(request);
    // AddAccept runs last. That way an Accept header placed in config.Headers by the callback is
    // already present when it decides whether to add the operation's own.
    AddAccept(op, request);
    return request;
  }
  // This overload is used by the POST and PUT descriptions that take a body. It reuses the
  // bodiless Describe, so a body request gets exactly the same headers, query values and Accept
  // handling.
  template <Operation op, class Body>
  RequestInformation Describe(const Body& body, const Configure<QueryOf<op>>& configure) const {
    RequestInformation request = Describe<op>(configure);
    // The body is written by models::WriteModel and set as JSON content after the rest of the
    // description is complete. A body therefore never affects the headers or query computed above.
    request.SetJsonContent(models::WriteModel(body));
    return request;
  }

 private:
  // This is the helper behind MakeWith. It returns the copied map with `name` bound to `value`,
  // which is how an indexer such as Item(task_id) extends the parameters for its child.
  PathParameterMap WithParameter(const std::string& name, UriValue value) const;
  RequestInformation NewRequest(Operation op, const RequestHeaders& headers) const;
  // It is static, so the Accept it adds depends only on `op` and on what is already in `request`,
  // never on builder state.
  static void AddAccept(Operation op, RequestInformation& request);

  // Make and MakeWith pass this pointer by copy. Every builder in a chain therefore shares one
  // adapter, which stays alive as long as any of those builders does.
  std::shared_ptr<RequestAdapter> adapter_;
  // This member is set only through the constructor. Make and MakeWith never pass it on, so it
  // belongs to this builder alone.
  std::string url_template_;
  // The path parameters hold the values bound so far by indexers above this builder, passed to the
  // constructor and copied forward to each child.
  PathParameterMap path_parameters_;
};

// Class members are private by default, so this macro opens a public section before declaring the
// constructor. Everything written after the macro in a class body is public. The constructor's two
// parameters match the calls in Make and MakeWith, which is what lets those templates build any of
// these classes.
#define ZORV_REQUEST_BUILDER(Name) \
 public:                           \
  Name(std::shared_ptr<RequestAdapter> adapter, PathParameterMap path_parameters);

using DefaultConfigure = Configure<DefaultQueryParameters>;

namespace auth {
namespace login::two_factor {
// This builder is reached only through LoginRequestBuilder::TwoFactor(). It posts an
// AuthTwoFactorLoginRequestDto and can either only describe the request or send it and read an
// AuthLoginResponseDto back.
class TwoFactorRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(TwoFactorRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::AuthTwoFactorLoginRequestDto& body,
                                              const DefaultConfigure& configure = {}) const;
  // The send goes with an empty cancellation token unless one is passed, and its result is an
  // optional AuthLoginResponseDto.
  std::optional<models::AuthLoginResponseDto> PostAsync(const models::AuthTwoFactorLoginRequestDto& body,
                                                        const DefaultConfigure& configure = {},
                                                        const CancellationToken& cancel = {}) const;
};
}  // namespace login::two_factor
namespace login {
// This builder posts an AuthLoginRequestDto. Its typed send reads an AuthLoginResultDto, a
// different type from the AuthLoginResponseDto that the two-factor and refresh sends read.
class LoginRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(LoginRequestBuilder)
  two_factor::TwoFactorRequestBuilder TwoFactor() const;
  RequestInformation ToPostRequestInformation(const models::AuthLoginRequestDto& body,
                                              const DefaultConfigure& configure = {}) const;
  std::optional<models::AuthLoginResultDto> PostAsync(const models::AuthLoginRequestDto& body,
                                                      const DefaultConfigure& configure = {},
                                                      const CancellationToken& cancel = {}) const;
};
}  // namespace login
namespace logout {
// Logout takes the same AuthRefreshRequestDto body as Refresh. Its send returns the answer body as
// raw text instead of a model.
class LogoutRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(LogoutRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::AuthRefreshRequestDto& body,
                                              const DefaultConfigure& configure = {}) const;
  // The answer body as it came; nullopt when there is none.
  std::optional<std::string> PostAsync(const models::AuthRefreshRequestDto& body, const DefaultConfigure& configure = {},
                                       const CancellationToken& cancel = {}) const;
};
}  // namespace logout
namespace me {
// This is the only GET under auth and takes no body. Its send reads an AuthUserDto.
class MeRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(MeRequestBuilder)
  RequestInformation ToGetRequestInformation(const DefaultConfigure& configure = {}) const;
  std::optional<models::AuthUserDto> GetAsync(const DefaultConfigure& configure = {},
                                              const CancellationToken& cancel = {}) const;
};
}  // namespace me
namespace refresh {
// Refresh posts an AuthRefreshRequestDto and reads the same AuthLoginResponseDto as the two-factor
// send.
class RefreshRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(RefreshRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::AuthRefreshRequestDto& body,
                                              const DefaultConfigure& configure = {}) const;
  // The result is optional, so callers must check it before reading the login response.
  std::optional<models::AuthLoginResponseDto> PostAsync(const models::AuthRefreshRequestDto& body,
                                                        const DefaultConfigure& configure = {},
                                                        const CancellationToken& cancel = {}) const;
};
}  // namespace refresh
// Auth only groups four children and describes no request of its own. None of its accessors takes
// an argument, so no builder below auth is addressed by a caller-supplied value.
class AuthRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(AuthRequestBuilder)
  login::LoginRequestBuilder Login() const;
  logout::LogoutRequestBuilder Logout() const;
  me::MeRequestBuilder Me() const;
  refresh::RefreshRequestBuilder Refresh() const;
};
}  // namespace auth

namespace billing_hours {
namespace by_number::item {
// This builder addresses one billing hour by the number that ByNumberRequestBuilder::Item bound.
// It has a GET only, with the query set of GetBillingHourByNumber, and GetConfigure names the
// callback type it takes.
class WithBillingHourNumberItemRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(WithBillingHourNumberItemRequestBuilder)
  using WithBillingHourNumberItemRequestBuilderGetQueryParameters = QueryOf<Operation::GetBillingHourByNumber>;
  using GetConfigure = Configure<WithBillingHourNumberItemRequestBuilderGetQueryParameters>;
  // The description uses the caller's query values for GetBillingHourByNumber. Those values sit
  // alongside the number already held in the path parameters.
  RequestInformation ToGetRequestInformation(const GetConfigure& configure = {}) const;
  std::optional<models::BillingHour> GetAsync(const GetConfigure& configure = {},
                                              const CancellationToken& cancel = {}) const;
};
}  // namespace by_number::item
namespace by_number {
// This builder has an indexer and nothing else. It takes an int32_t, while
// BillingHoursRequestBuilder::Item takes a Guid, so the two indexers bind different value types.
class ByNumberRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ByNumberRequestBuilder)
  item::WithBillingHourNumberItemRequestBuilder Item(int32_t billing_hour_number) const;
};
}  // namespace by_number
namespace item {
// This builder addresses one billing hour by the Guid from BillingHoursRequestBuilder::Item. GET
// and DELETE each take their own configure type, built from separate operations.
class WithBillingHourItemRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(WithBillingHourItemRequestBuilder)
  using WithBillingHourItemRequestBuilderGetQueryParameters = QueryOf<Operation::GetBillingHour>;
  using WithBillingHourItemRequestBuilderDeleteQueryParameters = QueryOf<Operation::DeleteBillingHour>;
  using GetConfigure = Configure<WithBillingHourItemRequestBuilderGetQueryParameters>;
  using DeleteConfigure = Configure<WithBillingHourItemRequestBuilderDeleteQueryParameters>;
  // A GET description: no body, with the query values of GetBillingHour.
  RequestInformation ToGetRequestInformation(const GetConfigure& configure = {}) const;
  // A DELETE description: no body, and the query set of DeleteBillingHour, which is distinct from
  // the GET's.
  RequestInformation ToDeleteRequestInformation(const DeleteConfigure& configure = {}) const;
  std::optional<models::BillingHour> GetAsync(const GetConfigure& configure = {},
                                              const CancellationToken& cancel = {}) const;
  // The answer body as it came; nullopt when there is none.
  std::optional<std::string> DeleteAsync(const DeleteConfigure& configure = {},
                                         const CancellationToken& cancel = {}) const;
};
}  // namespace item
namespace list {
// The filter travels in the POST body as GetBillingHoursRequestParameters rather than in the
// query, and the typed send reads an ApplyQueryResultOfListOfBillingHour.
class ListRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ListRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetBillingHoursRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
  std::optional<models::ApplyQueryResultOfListOfBillingHour> PostAsync(
      const models::GetBillingHoursRequestParameters& body, const DefaultConfigure& configure = {},
      const CancellationToken& cancel = {}) const;
};
}  // namespace list
namespace save {
// Save posts a SaveBillingHourCommand and reads the resulting BillingHour.
class SaveRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(SaveRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::SaveBillingHourCommand& body,
                                              const DefaultConfigure& configure = {}) const;
  std::optional<models::BillingHour> PostAsync(const models::SaveBillingHourCommand& body,
                                               const DefaultConfigure& configure = {},
                                               const CancellationToken& cancel = {}) const;
};
}  // namespace save
namespace time_tracking::active {
// Active has a GET only, with its own query set, and its send reads a BillingHour.
class ActiveRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ActiveRequestBuilder)
  using ActiveRequestBuilderGetQueryParameters = QueryOf<Operation::GetActiveTimeTracking>;
  using GetConfigure = Configure<ActiveRequestBuilderGetQueryParameters>;
  RequestInformation ToGetRequestInformation(const GetConfigure& configure = {}) const;
  std::optional<models::BillingHour> GetAsync(const GetConfigure& configure = {},
                                              const CancellationToken& cancel = {}) const;
};
}  // namespace time_tracking::active
namespace time_tracking::convert_namespace {
// The namespace name convert_namespace is used as it stands. This builder posts a
// ConvertInternalWorkCommand and reads a ConvertInternalWorkResult.
class ConvertRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ConvertRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::ConvertInternalWorkCommand& body,
                                              const DefaultConfigure& configure = {}) const;
  std::optional<models::ConvertInternalWorkResult> PostAsync(const models::ConvertInternalWorkCommand& body,
                                                             const DefaultConfigure& configure = {},
                                                             const CancellationToken& cancel = {}) const;
};
}  // namespace time_tracking::convert_namespace
namespace time_tracking::start {
// Start posts a StartTimeTrackingCommand and reads a StartTimeTrackingResult, not a BillingHour.
class StartRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(StartRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::StartTimeTrackingCommand& body,
                                              const DefaultConfigure& configure = {}) const;
  std::optional<models::StartTimeTrackingResult> PostAsync(const models::StartTimeTrackingCommand& body,
                                                           const DefaultConfigure& configure = {},
                                                           const CancellationToken& cancel = {}) const;
};
}  // namespace time_tracking::start
namespace time_tracking::stop {
// Stop posts a StopTimeTrackingCommand and reads a BillingHour, the same result type as Active and
// Save.
class StopRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(StopRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::StopTimeTrackingCommand& body,
                                              const DefaultConfigure& configure = {}) const;
  std::optional<models::BillingHour> PostAsync(const models::StopTimeTrackingCommand& body,
                                               const DefaultConfigure& configure = {},
                                               const CancellationToken& cancel = {}) const;
};
}  // namespace time_tracking::stop
namespace time_tracking {
// TimeTracking groups four argument-free children and describes no request of its own.
class TimeTrackingRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(TimeTrackingRequestBuilder)
  active::ActiveRequestBuilder Active() const;
  convert_namespace::ConvertRequestBuilder Convert() const;
  start::StartRequestBuilder Start() const;
  stop::StopRequestBuilder Stop() const;
};
}  // namespace time_tracking
// BillingHours offers two ways to address a single billing hour: Item takes a Guid directly, while
// ByNumber() leads to an indexer taking an int32_t. Its other children take no arguments.
class BillingHoursRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(BillingHoursRequestBuilder)
  by_number::ByNumberRequestBuilder ByNumber() const;
  item::WithBillingHourItemRequestBuilder Item(const Guid& billing_hour_id) const;
  list::ListRequestBuilder List() const;
  save::SaveRequestBuilder Save() const;
  time_tracking::TimeTrackingRequestBuilder TimeTracking() const;
};
}  // namespace billing_hours

namespace crm {
namespace customers {
// Customers only describes its POST and has no send method, so sending the request is left to the
// caller.
class CustomersRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(CustomersRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetCustomersRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace customers
// Crm has a single child and describes no request of its own.
class CrmRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(CrmRequestBuilder)
  customers::CustomersRequestBuilder Customers() const;
};
}  // namespace crm

namespace customization {
namespace custom_values::list {
// This is the only POST in this header that takes a non-default query set. Its configure is typed
// by ListCustomValues instead of DefaultConfigure, and the body is a QuerySettings.
class ListRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ListRequestBuilder)
  using ListRequestBuilderPostQueryParameters = QueryOf<Operation::ListCustomValues>;
  RequestInformation ToPostRequestInformation(const models::QuerySettings& body,
                                              const Configure<ListRequestBuilderPostQueryParameters>& configure = {}) const;
};
}  // namespace custom_values::list
namespace custom_values {
// CustomValues has a single argument-free child and describes no request of its own.
class CustomValuesRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(CustomValuesRequestBuilder)
  list::ListRequestBuilder List() const;
};
}  // namespace custom_values
// Customization adds a level of nesting only.
class CustomizationRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(CustomizationRequestBuilder)
  custom_values::CustomValuesRequestBuilder CustomValues() const;
};
}  // namespace customization

namespace download {
namespace error_report_file {
// This builder has a GET with its own query set. Its send streams the body to a sink rather than
// returning a model or text.
class ErrorReportFileRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ErrorReportFileRequestBuilder)
  using ErrorReportFileRequestBuilderGetQueryParameters = QueryOf<Operation::DownloadErrorReportFile>;
  using GetConfigure = Configure<ErrorReportFileRequestBuilderGetQueryParameters>;
  // The description takes the query values of DownloadErrorReportFile and carries no body.
  RequestInformation ToGetRequestInformation(const GetConfigure& configure = {}) const;
  // Passes the body to `sink` piece by piece; false when the answer has none.
  // An error status raises the runtime's ApiException with that status.
  bool GetAsync(const BodySink& sink, const GetConfigure& configure = {}, const CancellationToken& cancel = {}) const;
};
}  // namespace error_report_file
// Download has one child and describes no request of its own.
class DownloadRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(DownloadRequestBuilder)
  error_report_file::ErrorReportFileRequestBuilder ErrorReportFile() const;
};
}  // namespace download

namespace errors {
namespace application_errors::batch {
// The macro expands to a complete builder class, and it uses ZORV_REQUEST_BUILDER, so everything
// the class declares is public. Body is prefixed with `models::` inside the macro, so callers pass
// the bare model name. Each class it makes only describes a POST and has no send.
#define ZORV_BATCH_BUILDER(Name, Body)                                                                \
  class Name : public BaseRequestBuilder {                                                            \
    ZORV_REQUEST_BUILDER(Name)                                                                        \
    RequestInformation ToPostRequestInformation(const models::Body& body,                             \
                                                const DefaultConfigure& configure = {}) const;        \
  };
namespace assign_developer {
// Each expansion sits in its own namespace, matching the return types that BatchRequestBuilder's
// accessors name.
ZORV_BATCH_BUILDER(AssignDeveloperRequestBuilder, BatchAssignApplicationErrorDeveloperRequestParameters)
}
namespace set_component {
ZORV_BATCH_BUILDER(SetComponentRequestBuilder, BatchSetApplicationErrorComponentRequestParameters)
}
namespace set_status {
ZORV_BATCH_BUILDER(SetStatusRequestBuilder, BatchSetApplicationErrorStatusRequestParameters)
}
namespace set_task {
ZORV_BATCH_BUILDER(SetTaskRequestBuilder, BatchSetApplicationErrorTaskRequestParameters)
}
namespace set_type {
ZORV_BATCH_BUILDER(SetTypeRequestBuilder, BatchSetApplicationErrorTypeRequestParameters)
}
#undef ZORV_BATCH_BUILDER
// Batch groups five argument-free children and describes no request of its own.
class BatchRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(BatchRequestBuilder)
  assign_developer::AssignDeveloperRequestBuilder AssignDeveloper() const;
  set_component::SetComponentRequestBuilder SetComponent() const;
  set_status::SetStatusRequestBuilder SetStatus() const;
  set_task::SetTaskRequestBuilder SetTask() const;
  set_type::SetTypeRequestBuilder SetType() const;
};
}  // namespace application_errors::batch
namespace application_errors::item::history::comments {
// Comments lies below an application error item. Its path parameters therefore already hold the
// Guid bound by ApplicationErrorsRequestBuilder::Item.
class CommentsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(CommentsRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::CreateApplicationErrorHistoryCommentRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace application_errors::item::history::comments
namespace application_errors::item::history {
// History both describes a GET, with the query set of GetApplicationErrorHistory, and leads to
// Comments, which receives the same path parameters.
class HistoryRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(HistoryRequestBuilder)
  using HistoryRequestBuilderGetQueryParameters = QueryOf<Operation::GetApplicationErrorHistory>;
  comments::CommentsRequestBuilder Comments() const;
  RequestInformation ToGetRequestInformation(
      const Configure<HistoryRequestBuilderGetQueryParameters>& configure = {}) const;
};
}  // namespace application_errors::item::history
namespace application_errors::item {
// This item builder is produced by the Guid indexer. It describes a GET with its own query set and
// leads to History.
class WithApplicationErrorItemRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(WithApplicationErrorItemRequestBuilder)
  using WithApplicationErrorItemRequestBuilderGetQueryParameters = QueryOf<Operation::GetApplicationError>;
  history::HistoryRequestBuilder History() const;
  RequestInformation ToGetRequestInformation(
      const Configure<WithApplicationErrorItemRequestBuilderGetQueryParameters>& configure = {}) const;
};
}  // namespace application_errors::item
namespace application_errors::merge {
// Merge posts MergeApplicationErrorsRequestParameters and has no send.
class MergeRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(MergeRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::MergeApplicationErrorsRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace application_errors::merge
namespace application_errors {
// Besides its three children, this builder describes a POST of its own with a
// GetApplicationErrorsRequestParameters body. The same address is therefore both a request and a
// parent.
class ApplicationErrorsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ApplicationErrorsRequestBuilder)
  batch::BatchRequestBuilder Batch() const;
  item::WithApplicationErrorItemRequestBuilder Item(const Guid& application_error_id) const;
  merge::MergeRequestBuilder Merge() const;
  RequestInformation ToPostRequestInformation(const models::GetApplicationErrorsRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace application_errors
namespace reports::item::files {
// Files lies below a report item, so its path parameters carry the Guid bound by
// ReportsRequestBuilder::Item.
class FilesRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(FilesRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetErrorReportFilesRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace reports::item::files
namespace reports::item::logs {
// Logs sits beside Files under the same report item and receives the same bound Guid.
class LogsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(LogsRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetLogsRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace reports::item::logs
namespace reports::item {
// This report item is produced by the Guid indexer. It describes a GET with the query set of
// GetErrorReport and leads to Files and Logs.
class WithApplicationErrorReportItemRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(WithApplicationErrorReportItemRequestBuilder)
  using WithApplicationErrorReportItemRequestBuilderGetQueryParameters = QueryOf<Operation::GetErrorReport>;
  files::FilesRequestBuilder Files() const;
  logs::LogsRequestBuilder Logs() const;
  RequestInformation ToGetRequestInformation(
      const Configure<WithApplicationErrorReportItemRequestBuilderGetQueryParameters>& configure = {}) const;
};
}  // namespace reports::item
namespace reports {
// Reports, like ApplicationErrors, describes a POST of its own as well as offering a Guid indexer.
class ReportsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ReportsRequestBuilder)
  item::WithApplicationErrorReportItemRequestBuilder Item(const Guid& application_error_report_id) const;
  RequestInformation ToPostRequestInformation(const models::GetErrorReportsRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace reports
// Errors has two argument-free children and describes no request of its own.
class ErrorsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ErrorsRequestBuilder)
  application_errors::ApplicationErrorsRequestBuilder ApplicationErrors() const;
  reports::ReportsRequestBuilder Reports() const;
};
}  // namespace errors

namespace products {
namespace list {
// This list posts a GetProductsRequestParameters body and has a typed send that reads an
// ApplyQueryResultOfListOfProduct.
class ListRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ListRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetProductsRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
  std::optional<models::ApplyQueryResultOfListOfProduct> PostAsync(const models::GetProductsRequestParameters& body,
                                                                   const DefaultConfigure& configure = {},
                                                                   const CancellationToken& cancel = {}) const;
};
}  // namespace list
// Products has one child and describes no request of its own.
class ProductsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ProductsRequestBuilder)
  list::ListRequestBuilder List() const;
};
}  // namespace products

namespace tasks {
namespace by_number::item {
// This builder addresses a task by the int32_t bound in ByNumberRequestBuilder::Item. It describes
// a GET with the query set of GetTaskByNumber.
class WithTaskNumberItemRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(WithTaskNumberItemRequestBuilder)
  using WithTaskNumberItemRequestBuilderGetQueryParameters = QueryOf<Operation::GetTaskByNumber>;
  RequestInformation ToGetRequestInformation(
      const Configure<WithTaskNumberItemRequestBuilderGetQueryParameters>& configure = {}) const;
};
}  // namespace by_number::item
namespace by_number {
// Here the indexer takes an int32_t, unlike TasksRequestBuilder::Item, which takes a Guid.
class ByNumberRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ByNumberRequestBuilder)
  item::WithTaskNumberItemRequestBuilder Item(int32_t task_number) const;
};
}  // namespace by_number
namespace item::attachments {
// Attachments lies below a task item, so its path parameters carry the task's Guid.
class AttachmentsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(AttachmentsRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetTaskAttachmentsRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace item::attachments
namespace item::description {
// This is the only builder in this header that describes a PUT. Its GET and PUT take different
// configure types.
class DescriptionRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(DescriptionRequestBuilder)
  using DescriptionRequestBuilderGetQueryParameters = QueryOf<Operation::GetTaskDescription>;
  RequestInformation ToGetRequestInformation(
      const Configure<DescriptionRequestBuilderGetQueryParameters>& configure = {}) const;
  // The template carries "{?productId*}", but the update's own set is empty.
  RequestInformation ToPutRequestInformation(const models::UpdateTaskDescriptionRequestParameters& body,
                                             const DefaultConfigure& configure = {}) const;
};
}  // namespace item::description
namespace item::history {
// The task History describes a GET only. It has no Comments child, unlike the application error
// history.
class HistoryRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(HistoryRequestBuilder)
  using HistoryRequestBuilderGetQueryParameters = QueryOf<Operation::GetTaskHistory>;
  RequestInformation ToGetRequestInformation(
      const Configure<HistoryRequestBuilderGetQueryParameters>& configure = {}) const;
};
}  // namespace item::history
namespace item::links {
// Links describes a GET with the query set of GetTaskLinks and has no send.
class LinksRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(LinksRequestBuilder)
  using LinksRequestBuilderGetQueryParameters = QueryOf<Operation::GetTaskLinks>;
  RequestInformation ToGetRequestInformation(
      const Configure<LinksRequestBuilderGetQueryParameters>& configure = {}) const;
};
}  // namespace item::links
namespace item {
// This builder is produced by TasksRequestBuilder::Item. Each of its four children receives the
// task Guid through the copied path parameters.
class MergedTaskItemRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(MergedTaskItemRequestBuilder)
  using MergedTaskItemRequestBuilderGetQueryParameters = QueryOf<Operation::GetTask>;
  attachments::AttachmentsRequestBuilder Attachments() const;
  description::DescriptionRequestBuilder Description() const;
  history::HistoryRequestBuilder History() const;
  links::LinksRequestBuilder Links() const;
  // The task itself is described by a GET with the query set of GetTask.
  RequestInformation ToGetRequestInformation(
      const Configure<MergedTaskItemRequestBuilderGetQueryParameters>& configure = {}) const;
};
}  // namespace item
namespace modifytask {
// Modifytask posts a ModifyTaskCommand, and its send reads a ModifyTaskResult.
class ModifytaskRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ModifytaskRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::ModifyTaskCommand& body,
                                              const DefaultConfigure& configure = {}) const;
  // Answers 400 and 404 are raised as models::ProblemDetails.
  std::optional<models::ModifyTaskResult> PostAsync(const models::ModifyTaskCommand& body,
                                                    const DefaultConfigure& configure = {},
                                                    const CancellationToken& cancel = {}) const;
};
}  // namespace modifytask
namespace query {
// Query posts a GetTasksRequestParameters body and has no send.
class QueryRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(QueryRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetTasksRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace query
namespace savetask {
// Savetask posts a SaveTaskCommand and has no send, unlike Modifytask.
class SavetaskRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(SavetaskRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::SaveTaskCommand& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace savetask
namespace taskboards::list {
// This list posts a GetTaskBoardsRequestParameters body and describes only.
class ListRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ListRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetTaskBoardsRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace taskboards::list
namespace taskboards {
// Taskboards has one child and describes no request of its own.
class TaskboardsRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(TaskboardsRequestBuilder)
  list::ListRequestBuilder List() const;
};
}  // namespace taskboards
// Tasks has two indexers, mirroring BillingHours: Item takes a Guid, while ByNumber() leads to an
// int32_t indexer.
class TasksRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(TasksRequestBuilder)
  by_number::ByNumberRequestBuilder ByNumber() const;
  item::MergedTaskItemRequestBuilder Item(const Guid& task_id) const;
  modifytask::ModifytaskRequestBuilder Modifytask() const;
  query::QueryRequestBuilder Query() const;
  savetask::SavetaskRequestBuilder Savetask() const;
  taskboards::TaskboardsRequestBuilder Taskboards() const;
};
}  // namespace tasks

namespace users {
namespace list {
// This list posts a GetUsersRequestParameters body and describes only.
class ListRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ListRequestBuilder)
  RequestInformation ToPostRequestInformation(const models::GetUsersRequestParameters& body,
                                              const DefaultConfigure& configure = {}) const;
};
}  // namespace list
// Users has one child and describes no request of its own.
class UsersRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(UsersRequestBuilder)
  list::ListRequestBuilder List() const;
};
}  // namespace users

// This is the root builder. Its nine accessors take no arguments and each opens one area of the
// API, so every indexer sits further down the chain.
class ApiRequestBuilder : public BaseRequestBuilder {
  ZORV_REQUEST_BUILDER(ApiRequestBuilder)
  auth::AuthRequestBuilder Auth() const;
  billing_hours::BillingHoursRequestBuilder BillingHours() const;
  crm::CrmRequestBuilder Crm() const;
  customization::CustomizationRequestBuilder Customization() const;
  download::DownloadRequestBuilder Download() const;
  errors::ErrorsRequestBuilder Errors() const;
  products::ProductsRequestBuilder Products() const;
  tasks::TasksRequestBuilder Tasks() const;
  users::UsersRequestBuilder Users() const;
};

#undef ZORV_REQUEST_BUILDER

}  // namespace zorv::api
