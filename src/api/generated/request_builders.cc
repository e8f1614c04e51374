/*
 * Defines the tree of request builders below ApiRequestBuilder, which sits on "{+baseurl}/api".
 * Each navigation method returns a child builder made from this one, and an indexer adds one named
 * path parameter such as "billingHourId". Builders that end in an operation take their URI
 * template from the operation table. Each request takes its method, Accept value and
 * query-parameter set from the row of the operation it describes, so a single row in
 * ZORV_OPERATIONS controls both the address and the send. The To...RequestInformation methods only
 * describe a request. The ...Async methods send that description through the adapter and read a
 * model, a string or a stream into a sink.
 */
#include "api/generated/request_builders.h"

#include <stdexcept>

namespace zorv::api {

// The base of every builder. It keeps the adapter, the URI template and the path parameters
// gathered on the way down the tree. The root passes an empty map.
BaseRequestBuilder::BaseRequestBuilder(std::shared_ptr<RequestAdapter> adapter, std::string url_template,
                                       PathParameterMap path_parameters)
    : adapter_(std::move(adapter)), url_template_(std::move(url_template)), path_parameters_(std::move(path_parameters)) {
  // Both checks throw std::invalid_argument with the parameter's name as the message, so no
  // builder exists without an adapter to send through or a template to expand.
  if (!adapter_) throw std::invalid_argument("requestAdapter");
  if (url_template_.empty()) throw std::invalid_argument("urlTemplate");
}

// Builds the map an indexed child gets: a copy of this builder's parameters plus one more. This
// builder is left as it was, so it can be indexed again with another value.
PathParameterMap BaseRequestBuilder::WithParameter(const std::string& name, UriValue value) const {
  PathParameterMap parameters = path_parameters_;
  // emplace does not overwrite, so reusing a name already on the path throws instead of replacing
  // the first value. Indexing with "billingHourId" when it is already set gives "The path
  // parameter 'billingHourId' is already set."
  if (!parameters.emplace(name, std::move(value)).second)
    throw std::invalid_argument("The path parameter '" + name + "' is already set.");
  return parameters;
}

// Starts a request description. The HTTP method comes from the row of `op`, the template and path
// parameters from this builder, and the caller's headers are copied in. No Accept header is added
// here; AddAccept does that.
RequestInformation BaseRequestBuilder::NewRequest(Operation op, const RequestHeaders& headers) const {
  RequestInformation request;
  // Taking the method from `op` rather than from the builder lets one builder describe two
  // operations. WithBillingHourItemRequestBuilder expands GetBillingHour's template for its GET
  // and its DELETE, and the DELETE still gets "DELETE" from row 24.
  request.HttpMethod = InfoOf(op).method;
  request.UrlTemplate = url_template_;
  request.PathParameters = path_parameters_;
  request.Headers.AddAll(headers);
  return request;
}

// Adds the Accept value of `op`'s row. The rows with nullptr (AuthLogout, DeleteBillingHour and
// DownloadErrorReportFile) get no Accept header from here.
void BaseRequestBuilder::AddAccept(Operation op, RequestInformation& request) {
  if (const char* accept = InfoOf(op).accept) request.Headers.TryAdd("Accept", accept);
}

// Constructors: builders of a path segment hold their own template, builders
// of operations the template of the operation table.
#define ZORV_PATH_BUILDER(Scope, Name, url_template)                                          \
  Scope::Name::Name(std::shared_ptr<RequestAdapter> adapter, PathParameterMap path_parameters) \
      : BaseRequestBuilder(std::move(adapter), url_template, std::move(path_parameters)) {}
// Operation builders pass the template of their operation's row, so LoginRequestBuilder gets
// "{+baseurl}/api/auth/login". Path builders spell their own template out. Editing a URI in
// ZORV_OPERATIONS therefore moves a builder and its requests together.
#define ZORV_OPERATION_BUILDER(Scope, Name, Op) ZORV_PATH_BUILDER(Scope, Name, InfoOf(Operation::Op).url_template)
// The trailing return type is looked up in Parent's scope, so Child can be written relative to
// Parent's namespace, as with login::LoginRequestBuilder inside auth. Make<Child> builds the child
// from this builder.
#define ZORV_CHILD(Parent, Accessor, Child) \
  auto Parent::Accessor() const -> Child { return Make<Child>(); }
// The indexer wraps the Guid or int32_t argument in a UriValue under the parameter name, spelled
// as the template spells it. Tasks use "mergedTask%2Did" to match "{mergedTask%2Did}", encoded
// hyphen included; a name that differs even in that spelling leaves the template variable
// unfilled.
#define ZORV_INDEXER(Parent, Argument, ParameterName, Child) \
  auto Parent::Item(Argument value) const -> Child { return MakeWith<Child>(ParameterName, UriValue(value)); }
// The configure callback receives the query-parameter set of `Op` through QueryOf. So GetTask is
// configured with TaskIncludes and GetTaskDescription with LowerProductIdQuery, and the method and
// Accept value come from that same row.
#define ZORV_GET(Parent, Op)                                                                                  \
  RequestInformation Parent::ToGetRequestInformation(const Configure<QueryOf<Operation::Op>>& configure) const { \
    return Describe<Operation::Op>(configure);                                                                \
  }
// The DELETE description. On WithBillingHourItemRequestBuilder, it uses DeleteBillingHour's row
// for method, Accept and query set, while the template stays the builder's own.
#define ZORV_DELETE(Parent, Op)                                                                                  \
  RequestInformation Parent::ToDeleteRequestInformation(const Configure<QueryOf<Operation::Op>>& configure) const { \
    return Describe<Operation::Op>(configure);                                                                   \
  }
// Shared by POST and PUT. Token pasting gives ToPostRequestInformation or ToPutRequestInformation,
// and the body is a model from zorv::models, passed to Describe with the configure callback.
#define ZORV_WITH_BODY(Method, Parent, Body, Op)                                                            \
  RequestInformation Parent::To##Method##RequestInformation(                                                \
      const models::Body& body, const Configure<QueryOf<Operation::Op>>& configure) const {                 \
    return Describe<Operation::Op>(body, configure);                                                        \
  }
// Only the task description update uses the PUT form. Every other request with a body uses POST.
#define ZORV_POST(Parent, Body, Op) ZORV_WITH_BODY(Post, Parent, Body, Op)
#define ZORV_PUT(Parent, Body, Op) ZORV_WITH_BODY(Put, Parent, Body, Op)
// Typed sends: the same description, sent through the adapter and read into the answer model.
#define ZORV_TYPED_POST(Parent, Body, Answer)                                                                \
  std::optional<models::Answer> Parent::PostAsync(const models::Body& body, const DefaultConfigure& configure, \
                                                  const CancellationToken& cancel) const {                   \
    return Adapter()->Send<models::Answer>(ToPostRequestInformation(body, configure), nullptr, cancel);       \
  }
// Sends the same GET description and reads the answer model. Like the typed POST above, it passes
// nullptr as the error map; ModifytaskRequestBuilder is the only builder here that supplies one.
#define ZORV_TYPED_GET(Parent, Answer)                                                                          \
  std::optional<models::Answer> Parent::GetAsync(const GetConfigure& configure, const CancellationToken& cancel) \
      const {                                                                                                   \
    return Adapter()->Send<models::Answer>(ToGetRequestInformation(configure), nullptr, cancel);                \
  }

// The root of the tree. Its template is written here rather than taken from the table, since no
// operation has the address "{+baseurl}/api".
ApiRequestBuilder::ApiRequestBuilder(std::shared_ptr<RequestAdapter> adapter, PathParameterMap path_parameters)
    : BaseRequestBuilder(std::move(adapter), "{+baseurl}/api", std::move(path_parameters)) {}
// The nine top-level path segments, each a path builder made from the root.
ZORV_CHILD(ApiRequestBuilder, Auth, auth::AuthRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, BillingHours, billing_hours::BillingHoursRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, Crm, crm::CrmRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, Customization, customization::CustomizationRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, Download, download::DownloadRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, Errors, errors::ErrorsRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, Products, products::ProductsRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, Tasks, tasks::TasksRequestBuilder)
ZORV_CHILD(ApiRequestBuilder, Users, users::UsersRequestBuilder)

// auth
ZORV_PATH_BUILDER(auth, AuthRequestBuilder, "{+baseurl}/api/auth")
ZORV_CHILD(auth::AuthRequestBuilder, Login, login::LoginRequestBuilder)
ZORV_CHILD(auth::AuthRequestBuilder, Logout, logout::LogoutRequestBuilder)
ZORV_CHILD(auth::AuthRequestBuilder, Me, me::MeRequestBuilder)
ZORV_CHILD(auth::AuthRequestBuilder, Refresh, refresh::RefreshRequestBuilder)

ZORV_OPERATION_BUILDER(auth::login, LoginRequestBuilder, AuthLogin)
ZORV_CHILD(auth::login::LoginRequestBuilder, TwoFactor, two_factor::TwoFactorRequestBuilder)
ZORV_POST(auth::login::LoginRequestBuilder, AuthLoginRequestDto, AuthLogin)
ZORV_TYPED_POST(auth::login::LoginRequestBuilder, AuthLoginRequestDto, AuthLoginResultDto)

ZORV_OPERATION_BUILDER(auth::login::two_factor, TwoFactorRequestBuilder, AuthTwoFactor)
ZORV_POST(auth::login::two_factor::TwoFactorRequestBuilder, AuthTwoFactorLoginRequestDto, AuthTwoFactor)
ZORV_TYPED_POST(auth::login::two_factor::TwoFactorRequestBuilder, AuthTwoFactorLoginRequestDto, AuthLoginResponseDto)

ZORV_OPERATION_BUILDER(auth::logout, LogoutRequestBuilder, AuthLogout)
ZORV_POST(auth::logout::LogoutRequestBuilder, AuthRefreshRequestDto, AuthLogout)
std::optional<std::string> auth::logout::LogoutRequestBuilder::PostAsync(const models::AuthRefreshRequestDto& body,
                                                                         const DefaultConfigure& configure,
                                                                         const CancellationToken& cancel) const {
  // Logout reads its answer as a plain string through SendPrimitiveStream rather than into a
  // model; its row asks for no Accept value.
  return Adapter()->SendPrimitiveStream(ToPostRequestInformation(body, configure), nullptr, cancel);
}

// GetAsync is written by hand here instead of with ZORV_TYPED_GET, because its configure parameter
// is DefaultConfigure rather than GetConfigure.
ZORV_OPERATION_BUILDER(auth::me, MeRequestBuilder, AuthMe)
ZORV_GET(auth::me::MeRequestBuilder, AuthMe)
std::optional<models::AuthUserDto> auth::me::MeRequestBuilder::GetAsync(const DefaultConfigure& configure,
                                                                        const CancellationToken& cancel) const {
  // Reads the answer into AuthUserDto, with no error map.
  return Adapter()->Send<models::AuthUserDto>(ToGetRequestInformation(configure), nullptr, cancel);
}

// Refresh and two-factor login both answer with AuthLoginResponseDto, while plain login answers
// with AuthLoginResultDto.
ZORV_OPERATION_BUILDER(auth::refresh, RefreshRequestBuilder, AuthRefresh)
ZORV_POST(auth::refresh::RefreshRequestBuilder, AuthRefreshRequestDto, AuthRefresh)
ZORV_TYPED_POST(auth::refresh::RefreshRequestBuilder, AuthRefreshRequestDto, AuthLoginResponseDto)

// billing hours
ZORV_PATH_BUILDER(billing_hours, BillingHoursRequestBuilder, "{+baseurl}/api/billing-hours")
ZORV_CHILD(billing_hours::BillingHoursRequestBuilder, ByNumber, by_number::ByNumberRequestBuilder)
ZORV_INDEXER(billing_hours::BillingHoursRequestBuilder, const Guid&, "billingHourId",
             item::WithBillingHourItemRequestBuilder)
ZORV_CHILD(billing_hours::BillingHoursRequestBuilder, List, list::ListRequestBuilder)
ZORV_CHILD(billing_hours::BillingHoursRequestBuilder, Save, save::SaveRequestBuilder)
ZORV_CHILD(billing_hours::BillingHoursRequestBuilder, TimeTracking, time_tracking::TimeTrackingRequestBuilder)

ZORV_PATH_BUILDER(billing_hours::by_number, ByNumberRequestBuilder, "{+baseurl}/api/billing-hours/by-number")
ZORV_INDEXER(billing_hours::by_number::ByNumberRequestBuilder, int32_t, "billingHourNumber",
             item::WithBillingHourNumberItemRequestBuilder)

ZORV_OPERATION_BUILDER(billing_hours::by_number::item, WithBillingHourNumberItemRequestBuilder,
                       GetBillingHourByNumber)
ZORV_GET(billing_hours::by_number::item::WithBillingHourNumberItemRequestBuilder, GetBillingHourByNumber)
ZORV_TYPED_GET(billing_hours::by_number::item::WithBillingHourNumberItemRequestBuilder, BillingHour)

// One builder and so one template for the GET and the DELETE.
ZORV_OPERATION_BUILDER(billing_hours::item, WithBillingHourItemRequestBuilder, GetBillingHour)
ZORV_GET(billing_hours::item::WithBillingHourItemRequestBuilder, GetBillingHour)
ZORV_DELETE(billing_hours::item::WithBillingHourItemRequestBuilder, DeleteBillingHour)
ZORV_TYPED_GET(billing_hours::item::WithBillingHourItemRequestBuilder, BillingHour)
std::optional<std::string> billing_hours::item::WithBillingHourItemRequestBuilder::DeleteAsync(
    const DeleteConfigure& configure, const CancellationToken& cancel) const {
  // The DELETE answer is read as a string, the same way as logout.
  return Adapter()->SendPrimitiveStream(ToDeleteRequestInformation(configure), nullptr, cancel);
}

// Answers with the list form ApplyQueryResultOfListOfBillingHour: the paging information plus the
// billing hours.
ZORV_OPERATION_BUILDER(billing_hours::list, ListRequestBuilder, ListBillingHours)
ZORV_POST(billing_hours::list::ListRequestBuilder, GetBillingHoursRequestParameters, ListBillingHours)
ZORV_TYPED_POST(billing_hours::list::ListRequestBuilder, GetBillingHoursRequestParameters,
                ApplyQueryResultOfListOfBillingHour)

ZORV_OPERATION_BUILDER(billing_hours::save, SaveRequestBuilder, SaveBillingHour)
ZORV_POST(billing_hours::save::SaveRequestBuilder, SaveBillingHourCommand, SaveBillingHour)
ZORV_TYPED_POST(billing_hours::save::SaveRequestBuilder, SaveBillingHourCommand, BillingHour)

ZORV_PATH_BUILDER(billing_hours::time_tracking, TimeTrackingRequestBuilder,
                  "{+baseurl}/api/billing-hours/time-tracking")
ZORV_CHILD(billing_hours::time_tracking::TimeTrackingRequestBuilder, Active, active::ActiveRequestBuilder)
ZORV_CHILD(billing_hours::time_tracking::TimeTrackingRequestBuilder, Convert, convert_namespace::ConvertRequestBuilder)
ZORV_CHILD(billing_hours::time_tracking::TimeTrackingRequestBuilder, Start, start::StartRequestBuilder)
ZORV_CHILD(billing_hours::time_tracking::TimeTrackingRequestBuilder, Stop, stop::StopRequestBuilder)

ZORV_OPERATION_BUILDER(billing_hours::time_tracking::active, ActiveRequestBuilder, GetActiveTimeTracking)
ZORV_GET(billing_hours::time_tracking::active::ActiveRequestBuilder, GetActiveTimeTracking)
ZORV_TYPED_GET(billing_hours::time_tracking::active::ActiveRequestBuilder, BillingHour)

ZORV_OPERATION_BUILDER(billing_hours::time_tracking::convert_namespace, ConvertRequestBuilder, ConvertInternalWork)
ZORV_POST(billing_hours::time_tracking::convert_namespace::ConvertRequestBuilder, ConvertInternalWorkCommand,
          ConvertInternalWork)
ZORV_TYPED_POST(billing_hours::time_tracking::convert_namespace::ConvertRequestBuilder, ConvertInternalWorkCommand,
                ConvertInternalWorkResult)

ZORV_OPERATION_BUILDER(billing_hours::time_tracking::start, StartRequestBuilder, StartTimeTracking)
ZORV_POST(billing_hours::time_tracking::start::StartRequestBuilder, StartTimeTrackingCommand, StartTimeTracking)
ZORV_TYPED_POST(billing_hours::time_tracking::start::StartRequestBuilder, StartTimeTrackingCommand,
                StartTimeTrackingResult)

ZORV_OPERATION_BUILDER(billing_hours::time_tracking::stop, StopRequestBuilder, StopTimeTracking)
ZORV_POST(billing_hours::time_tracking::stop::StopRequestBuilder, StopTimeTrackingCommand, StopTimeTracking)
ZORV_TYPED_POST(billing_hours::time_tracking::stop::StopRequestBuilder, StopTimeTrackingCommand, BillingHour)

// crm and customization
ZORV_PATH_BUILDER(crm, CrmRequestBuilder, "{+baseurl}/api/crm")
ZORV_CHILD(crm::CrmRequestBuilder, Customers, customers::CustomersRequestBuilder)
ZORV_OPERATION_BUILDER(crm::customers, CustomersRequestBuilder, ListCustomers)
ZORV_POST(crm::customers::CustomersRequestBuilder, GetCustomersRequestParameters, ListCustomers)

ZORV_PATH_BUILDER(customization, CustomizationRequestBuilder, "{+baseurl}/api/customization")
ZORV_CHILD(customization::CustomizationRequestBuilder, CustomValues, custom_values::CustomValuesRequestBuilder)
ZORV_PATH_BUILDER(customization::custom_values, CustomValuesRequestBuilder, "{+baseurl}/api/customization/custom-values")
ZORV_CHILD(customization::custom_values::CustomValuesRequestBuilder, List, list::ListRequestBuilder)
ZORV_OPERATION_BUILDER(customization::custom_values::list, ListRequestBuilder, ListCustomValues)
ZORV_POST(customization::custom_values::list::ListRequestBuilder, QuerySettings, ListCustomValues)

// download
ZORV_PATH_BUILDER(download, DownloadRequestBuilder, "{+baseurl}/api/download")
ZORV_CHILD(download::DownloadRequestBuilder, ErrorReportFile, error_report_file::ErrorReportFileRequestBuilder)
ZORV_OPERATION_BUILDER(download::error_report_file, ErrorReportFileRequestBuilder, DownloadErrorReportFile)
ZORV_GET(download::error_report_file::ErrorReportFileRequestBuilder, DownloadErrorReportFile)
bool download::error_report_file::ErrorReportFileRequestBuilder::GetAsync(const BodySink& sink,
                                                                          const GetConfigure& configure,
                                                                          const CancellationToken& cancel) const {
  // The answer goes to `sink` through SendStream rather than into a model or string, and the bool
  // is whatever SendStream returns.
  return Adapter()->SendStream(ToGetRequestInformation(configure), nullptr, cancel, sink);
}

// errors
ZORV_PATH_BUILDER(errors, ErrorsRequestBuilder, "{+baseurl}/api/errors")
ZORV_CHILD(errors::ErrorsRequestBuilder, ApplicationErrors, application_errors::ApplicationErrorsRequestBuilder)
ZORV_CHILD(errors::ErrorsRequestBuilder, Reports, reports::ReportsRequestBuilder)

ZORV_OPERATION_BUILDER(errors::application_errors, ApplicationErrorsRequestBuilder, ListApplicationErrors)
ZORV_CHILD(errors::application_errors::ApplicationErrorsRequestBuilder, Batch, batch::BatchRequestBuilder)
ZORV_INDEXER(errors::application_errors::ApplicationErrorsRequestBuilder, const Guid&, "applicationErrorId",
             item::WithApplicationErrorItemRequestBuilder)
ZORV_CHILD(errors::application_errors::ApplicationErrorsRequestBuilder, Merge, merge::MergeRequestBuilder)
ZORV_POST(errors::application_errors::ApplicationErrorsRequestBuilder, GetApplicationErrorsRequestParameters,
          ListApplicationErrors)

ZORV_PATH_BUILDER(errors::application_errors::batch, BatchRequestBuilder,
                  "{+baseurl}/api/errors/application-errors/batch")
ZORV_CHILD(errors::application_errors::batch::BatchRequestBuilder, AssignDeveloper,
           assign_developer::AssignDeveloperRequestBuilder)
ZORV_CHILD(errors::application_errors::batch::BatchRequestBuilder, SetComponent,
           set_component::SetComponentRequestBuilder)
ZORV_CHILD(errors::application_errors::batch::BatchRequestBuilder, SetStatus, set_status::SetStatusRequestBuilder)
ZORV_CHILD(errors::application_errors::batch::BatchRequestBuilder, SetTask, set_task::SetTaskRequestBuilder)
ZORV_CHILD(errors::application_errors::batch::BatchRequestBuilder, SetType, set_type::SetTypeRequestBuilder)
#define ZORV_BATCH(Scope, Name, Body, Op)            \
  ZORV_OPERATION_BUILDER(Scope, Name, Op)            \
  ZORV_POST(Scope::Name, Body, Op)
ZORV_BATCH(errors::application_errors::batch::assign_developer, AssignDeveloperRequestBuilder,
           BatchAssignApplicationErrorDeveloperRequestParameters, AssignApplicationErrorDeveloper)
ZORV_BATCH(errors::application_errors::batch::set_component, SetComponentRequestBuilder,
           BatchSetApplicationErrorComponentRequestParameters, SetApplicationErrorComponent)
ZORV_BATCH(errors::application_errors::batch::set_status, SetStatusRequestBuilder,
           BatchSetApplicationErrorStatusRequestParameters, SetApplicationErrorStatus)
ZORV_BATCH(errors::application_errors::batch::set_task, SetTaskRequestBuilder,
           BatchSetApplicationErrorTaskRequestParameters, SetApplicationErrorTask)
ZORV_BATCH(errors::application_errors::batch::set_type, SetTypeRequestBuilder,
           BatchSetApplicationErrorTypeRequestParameters, SetApplicationErrorType)
#undef ZORV_BATCH

ZORV_OPERATION_BUILDER(errors::application_errors::item, WithApplicationErrorItemRequestBuilder, GetApplicationError)
ZORV_CHILD(errors::application_errors::item::WithApplicationErrorItemRequestBuilder, History,
           history::HistoryRequestBuilder)
ZORV_GET(errors::application_errors::item::WithApplicationErrorItemRequestBuilder, GetApplicationError)

ZORV_OPERATION_BUILDER(errors::application_errors::item::history, HistoryRequestBuilder, GetApplicationErrorHistory)
ZORV_CHILD(errors::application_errors::item::history::HistoryRequestBuilder, Comments,
           comments::CommentsRequestBuilder)
ZORV_GET(errors::application_errors::item::history::HistoryRequestBuilder, GetApplicationErrorHistory)

ZORV_OPERATION_BUILDER(errors::application_errors::item::history::comments, CommentsRequestBuilder,
                       AddApplicationErrorComment)
ZORV_POST(errors::application_errors::item::history::comments::CommentsRequestBuilder,
          CreateApplicationErrorHistoryCommentRequestParameters, AddApplicationErrorComment)

ZORV_OPERATION_BUILDER(errors::application_errors::merge, MergeRequestBuilder, MergeApplicationErrors)
ZORV_POST(errors::application_errors::merge::MergeRequestBuilder, MergeApplicationErrorsRequestParameters,
          MergeApplicationErrors)

ZORV_OPERATION_BUILDER(errors::reports, ReportsRequestBuilder, ListErrorReports)
ZORV_INDEXER(errors::reports::ReportsRequestBuilder, const Guid&, "applicationErrorReportId",
             item::WithApplicationErrorReportItemRequestBuilder)
ZORV_POST(errors::reports::ReportsRequestBuilder, GetErrorReportsRequestParameters, ListErrorReports)

ZORV_OPERATION_BUILDER(errors::reports::item, WithApplicationErrorReportItemRequestBuilder, GetErrorReport)
ZORV_CHILD(errors::reports::item::WithApplicationErrorReportItemRequestBuilder, Files, files::FilesRequestBuilder)
ZORV_CHILD(errors::reports::item::WithApplicationErrorReportItemRequestBuilder, Logs, logs::LogsRequestBuilder)
ZORV_GET(errors::reports::item::WithApplicationErrorReportItemRequestBuilder, GetErrorReport)

ZORV_OPERATION_BUILDER(errors::reports::item::files, FilesRequestBuilder, ListErrorReportFiles)
ZORV_POST(errors::reports::item::files::FilesRequestBuilder, GetErrorReportFilesRequestParameters,
          ListErrorReportFiles)
ZORV_OPERATION_BUILDER(errors::reports::item::logs, LogsRequestBuilder, ListErrorReportLogs)
ZORV_POST(errors::reports::item::logs::LogsRequestBuilder, GetLogsRequestParameters, ListErrorReportLogs)

// products
ZORV_PATH_BUILDER(products, ProductsRequestBuilder, "{+baseurl}/api/products")
ZORV_CHILD(products::ProductsRequestBuilder, List, list::ListRequestBuilder)
ZORV_OPERATION_BUILDER(products::list, ListRequestBuilder, ListProducts)
ZORV_POST(products::list::ListRequestBuilder, GetProductsRequestParameters, ListProducts)
ZORV_TYPED_POST(products::list::ListRequestBuilder, GetProductsRequestParameters, ApplyQueryResultOfListOfProduct)

// tasks
ZORV_PATH_BUILDER(tasks, TasksRequestBuilder, "{+baseurl}/api/tasks")
ZORV_CHILD(tasks::TasksRequestBuilder, ByNumber, by_number::ByNumberRequestBuilder)
ZORV_INDEXER(tasks::TasksRequestBuilder, const Guid&, "mergedTask%2Did", item::MergedTaskItemRequestBuilder)
ZORV_CHILD(tasks::TasksRequestBuilder, Modifytask, modifytask::ModifytaskRequestBuilder)
ZORV_CHILD(tasks::TasksRequestBuilder, Query, query::QueryRequestBuilder)
ZORV_CHILD(tasks::TasksRequestBuilder, Savetask, savetask::SavetaskRequestBuilder)
ZORV_CHILD(tasks::TasksRequestBuilder, Taskboards, taskboards::TaskboardsRequestBuilder)

ZORV_PATH_BUILDER(tasks::by_number, ByNumberRequestBuilder, "{+baseurl}/api/tasks/by-number")
ZORV_INDEXER(tasks::by_number::ByNumberRequestBuilder, int32_t, "taskNumber", item::WithTaskNumberItemRequestBuilder)
ZORV_OPERATION_BUILDER(tasks::by_number::item, WithTaskNumberItemRequestBuilder, GetTaskByNumber)
ZORV_GET(tasks::by_number::item::WithTaskNumberItemRequestBuilder, GetTaskByNumber)

ZORV_OPERATION_BUILDER(tasks::item, MergedTaskItemRequestBuilder, GetTask)
ZORV_CHILD(tasks::item::MergedTaskItemRequestBuilder, Attachments, attachments::AttachmentsRequestBuilder)
ZORV_CHILD(tasks::item::MergedTaskItemRequestBuilder, Description, description::DescriptionRequestBuilder)
ZORV_CHILD(tasks::item::MergedTaskItemRequestBuilder, History, history::HistoryRequestBuilder)
ZORV_CHILD(tasks::item::MergedTaskItemRequestBuilder, Links, links::LinksRequestBuilder)
ZORV_GET(tasks::item::MergedTaskItemRequestBuilder, GetTask)

ZORV_OPERATION_BUILDER(tasks::item::attachments, AttachmentsRequestBuilder, ListTaskAttachments)
ZORV_POST(tasks::item::attachments::AttachmentsRequestBuilder, GetTaskAttachmentsRequestParameters,
          ListTaskAttachments)
ZORV_OPERATION_BUILDER(tasks::item::description, DescriptionRequestBuilder, GetTaskDescription)
ZORV_GET(tasks::item::description::DescriptionRequestBuilder, GetTaskDescription)
ZORV_PUT(tasks::item::description::DescriptionRequestBuilder, UpdateTaskDescriptionRequestParameters,
         UpdateTaskDescription)
ZORV_OPERATION_BUILDER(tasks::item::history, HistoryRequestBuilder, GetTaskHistory)
ZORV_GET(tasks::item::history::HistoryRequestBuilder, GetTaskHistory)
ZORV_OPERATION_BUILDER(tasks::item::links, LinksRequestBuilder, GetTaskLinks)
ZORV_GET(tasks::item::links::LinksRequestBuilder, GetTaskLinks)

ZORV_OPERATION_BUILDER(tasks::modifytask, ModifytaskRequestBuilder, ModifyTask)
ZORV_POST(tasks::modifytask::ModifytaskRequestBuilder, ModifyTaskCommand, ModifyTask)
// The only operation with an error map of its own.
std::optional<models::ModifyTaskResult> tasks::modifytask::ModifytaskRequestBuilder::PostAsync(
    const models::ModifyTaskCommand& body, const DefaultConfigure& configure, const CancellationToken& cancel) const {
  // Built once, on the first call, and kept for the life of the program, so the pointer passed
  // below stays valid across calls. The keys are status codes as strings; 400 and 404 both map to
  // the ProblemDetails factory.
  static const ErrorMappings errors = {{"400", &models::ProblemDetails::CreateFromDiscriminatorValue},
                                       {"404", &models::ProblemDetails::CreateFromDiscriminatorValue}};
  // Passes the address of the static map above, where the other sends pass nullptr.
  return Adapter()->Send<models::ModifyTaskResult>(ToPostRequestInformation(body, configure), &errors, cancel);
}

// Task query and save have only a POST description here, and their configure callback takes
// DefaultQueryParameters.
ZORV_OPERATION_BUILDER(tasks::query, QueryRequestBuilder, QueryTasks)
ZORV_POST(tasks::query::QueryRequestBuilder, GetTasksRequestParameters, QueryTasks)
ZORV_OPERATION_BUILDER(tasks::savetask, SavetaskRequestBuilder, SaveTask)
ZORV_POST(tasks::savetask::SavetaskRequestBuilder, SaveTaskCommand, SaveTask)

ZORV_PATH_BUILDER(tasks::taskboards, TaskboardsRequestBuilder, "{+baseurl}/api/tasks/taskboards")
ZORV_CHILD(tasks::taskboards::TaskboardsRequestBuilder, List, list::ListRequestBuilder)
ZORV_OPERATION_BUILDER(tasks::taskboards::list, ListRequestBuilder, ListTaskBoards)
ZORV_POST(tasks::taskboards::list::ListRequestBuilder, GetTaskBoardsRequestParameters, ListTaskBoards)

// users
ZORV_PATH_BUILDER(users, UsersRequestBuilder, "{+baseurl}/api/users")
ZORV_CHILD(users::UsersRequestBuilder, List, list::ListRequestBuilder)
ZORV_OPERATION_BUILDER(users::list, ListRequestBuilder, ListUsers)
ZORV_POST(users::list::ListRequestBuilder, GetUsersRequestParameters, ListUsers)

}  // namespace zorv::api
