// The portal's enumerations. On the wire every value is a JSON string, its
// wire string: the member's name, except for the null sentinel that ends
// several of them. Each enumeration is listed once below; the numeric values
// stay inside the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zorv::models {

// One row of an enumeration's table. value is the number used inside the program, name is the
// identifier as text, and wire is the JSON string. name and wire are the same text for every
// member except the null sentinel.
struct EnumMember {
  int32_t value;
  std::string_view name;
  std::string_view wire;
};

// The member that stands for a null entry of the portal's API description.
#define ZORV_NULL_SENTINEL_NAME OpenapiJsonNullSentinelValue2BF936000FE44250987AE5DDB203E464
// The sentinel's wire string differs from its name. ParseEnumText matches this text exactly in its
// first pass, and its second pass still accepts the sentinel's identifier spelling in any case.
#define ZORV_NULL_SENTINEL_WIRE "openapi-json-null-sentinel-value-2BF93600-0FE4-4250-987A-E5DDB203E464"

// Members in declaration order: M(name, value); S(value) is the null sentinel.
#define ZORV_ENUM_ApplicationErrorsListingType(M, S) M(All, 0) M(Mine, 1) M(AssignedToMe, 2) M(Unassigned, 3)
// The sentinel takes the value after the last real member, here 12 after Closed (11). So
// WireString of ApplicationErrorStatus value 12 gives ZORV_NULL_SENTINEL_WIRE rather than a member
// name.
#define ZORV_ENUM_ApplicationErrorStatus(M, S)                                                                  \
  M(New, 0) M(Assigned, 1) M(InProgress, 2) M(CustomerActionRequired, 3) M(Fixed, 4) M(ErrorOnClientSide, 5) \
  M(NotReproducible, 6) M(Tested, 7) M(Archived, 8) M(FixedOnClientSide, 9) M(Open, 10) M(Closed, 11) S(12)
// The sentinel is 5, one past DatabaseError (4).
#define ZORV_ENUM_ApplicationErrorType(M, S) \
  M(Exception, 0) M(ScriptException, 1) M(PluginException, 2) M(ExternalSourceException, 3) M(DatabaseError, 4) S(5)
// This list has no S entry, so the S argument goes unused and there is no sentinel; only 0 and 1
// name members.
#define ZORV_ENUM_AuthClientType(M, S) M(Web, 0) M(Wpf, 1)
// The sentinel is 2; BillingHour's "billingHourStatus" field uses this type.
#define ZORV_ENUM_BillingHourStatus(M, S) M(None, 0) M(Deleted, 1) S(2)
// These three names are the strings a BillingHourType field, such as ConvertInternalWork's "type",
// carries on the wire.
#define ZORV_ENUM_BillingHourType(M, S) M(BillingRelevant, 0) M(NotRelevantForBilling, 1) M(InternalWork, 2)
// Each member's spelling as written is its wire string. Changing the letters of one changes both
// what WireString writes and what the exact-match pass accepts.
#define ZORV_ENUM_CustomValueType(M, S)                                                                           \
  M(Type, 0) M(Status, 1) M(Component, 2) M(Severity, 3) M(OperatingSystem, 4) M(Version, 5)                     \
  M(BillingHourStatus, 6) M(TaskAttribute, 7) M(Department, 8) M(RepdocuctionSqlServer, 9)                       \
  M(WorkingHourStatus, 10) M(HolidayEntitlement, 11) M(CrmAdditionalInfoType, 12) M(CompanyActivityType, 13) \
  M(CompanyCategory, 14) M(CompanyBranche, 15) M(PunchLocation, 16)
// The sentinel is 39, one past Language (38).
#define ZORV_ENUM_ErrorReportAdditionalInfoName(M, S)                                                            \
  M(Version, 0) M(CommonLanguageRuntime, 1) M(SourceCode, 2) M(Username, 3) M(Authentication, 4)               \
  M(LoginLanguage, 5) M(LoginProfile, 6) M(DatabaseServer, 7) M(DatabaseName, 8) M(LogFile, 9)                 \
  M(ProgramDirectory, 10) M(AppSettingsFolder, 11) M(SelectedDocumentId, 12) M(SelectedInternalDocumentId, 13) \
  M(ClientAutomationWebApiHost, 14) M(TerminalSessionId, 15) M(Localization, 16) M(ComputerName, 17)           \
  M(PrivateMemory, 18) M(PhysicalMemory, 19) M(UsedMemory, 20) M(GarbageCollection, 21)                        \
  M(ApplicationServer, 22) M(SqlServerAuthenticationMethod, 23) M(ProductVersion, 24) M(MajorVersion, 25)      \
  M(MinorVersion, 26) M(ServicePackLevel, 27) M(Edition, 28) M(CompatibilityLevel, 29) M(AutoShrink, 30)       \
  M(Encrypted, 31) M(Collation, 32) M(IsClustered, 33) M(MaxConnections, 34) M(CpuUsage, 35)                   \
  M(CpuIdleTime, 36) M(IoUsageTime, 37) M(Language, 38) S(39)
// WireString(Language::Deutsch) gives "Deutsch". ParseEnum<Language> reads "deutsch" through the
// name pass and "1" through the number pass, both as Deutsch.
#define ZORV_ENUM_Language(M, S) M(English, 0) M(Deutsch, 1)
#define ZORV_ENUM_PredicateCondition(M, S) M(And, 0) M(Or, 1)
// Every value is written out, so moving a member within the list keeps its number; Undefined stays
// 9 and Between 10.
#define ZORV_ENUM_PredicateOperator(M, S)                                                                      \
  M(LessThan, 0) M(LessThanOrEqual, 1) M(Equals, 2) M(NotEquals, 3) M(GreaterThanOrEqual, 4) M(GreaterThan, 5) \
  M(StartsWith, 6) M(EndsWith, 7) M(Contains, 8) M(Undefined, 9) M(Between, 10)
// There is no sentinel, so "Ascending" and "Descending" are the only member strings.
#define ZORV_ENUM_QuerySortDirection(M, S) M(Ascending, 0) M(Descending, 1)
// The sentinel is 2, after Deleted (1).
#define ZORV_ENUM_RecordStatus(M, S) M(Archived, 0) M(Deleted, 1) S(2)
// The numbers are the same as in ApplicationErrorsListingType: All 0, Mine 1.
#define ZORV_ENUM_ReportListingType(M, S) M(All, 0) M(Mine, 1) M(AssignedToMe, 2) M(Unassigned, 3)
// The sentinel is 3, and a TaskBoardStatus list such as ExcludedStatuses can hold it like any
// other value.
#define ZORV_ENUM_TaskBoardStatus(M, S) M(New, 0) M(Active, 1) M(Done, 2) S(3)
// There is one real member, MustBeIn (0), then the sentinel at 1.
#define ZORV_ENUM_TaskModifyRequestType(M, S) M(MustBeIn, 0) S(1)
// Here Mine is 0 and All is 1, the reverse of ReportListingType and ApplicationErrorsListingType.
// So numbers cannot be carried across these types, though wire strings can, since the names match.
#define ZORV_ENUM_TasksListingType(M, S) M(Mine, 0) M(All, 1) M(AssignedToMe, 2) M(Unassigned, 3)
#define ZORV_ENUM_TicketSystemType(M, S) M(None, 0) M(Zammad, 1)
// The sentinel is 18, after String (17).
#define ZORV_ENUM_TypeCodeObject(M, S)                                                                          \
  M(Empty, 0) M(Object, 1) M(DBNull, 2) M(Boolean, 3) M(Char, 4) M(SByte, 5) M(Byte, 6) M(Int16, 7) M(UInt16, 8) \
  M(Int32, 9) M(UInt32, 10) M(Int64, 11) M(UInt64, 12) M(Single, 13) M(Double, 14) M(Decimal, 15)             \
  M(DateTime, 16) M(String, 17) S(18)
// The permissions the portal names; 179 to 181 have no member here.
#define ZORV_ENUM_UserClaim(M, S) \
    M(UseProduct, 0) M(SubmitErrorReport, 1) M(ViewErrorManagement, 2) M(SplitAndMergeErrors, 3) \
    M(ViewErrorReports, 4) M(ViewErrorAssignments, 5) M(ViewErrorReportDebugDetails, 6) \
    M(ViewAllErrorReportsForCompany, 7) M(ViewErrors, 8) M(ViewExceptionErrors, 9) \
    M(ViewScriptExceptionErrors, 10) M(ViewPluginExceptionErrors, 11) M(ViewAllErrorsForCompany, 12) \
    M(ViewCommentsForCompany, 13) M(UseWordEditor, 14) M(ViewErrorReportLog, 15) M(SetErrorPriority, 16) \
    M(MoveErrorToProduct, 17) M(UseWordEditorForErrors, 18) M(SetErrorStatus, 19) M(SetErrorType, 20) \
    M(AssingErrorDeveloper, 21) M(ModifyError, 22) M(SendErrorComment, 23) M(ProcessErrorReports, 24) \
    M(UseScriptRequests, 25) M(ViewScriptRequestAssignments, 26) M(ViewScriptRequests, 27) \
    M(SubmitScriptRequests, 28) M(ManageScriptEditRequests, 29) M(UseSupportTasks, 30) \
    M(SupportViewCustomerLog, 31) M(UseDevelopmentTasks, 32) M(UseArchive, 33) M(ViewAllError, 34) \
    M(ViewUnassignedErrors, 35) M(DeveloperViewCustomerLog, 36) M(CreateTask, 37) M(ModifyTask, 38) \
    M(SetTaskPriority, 39) M(ViewTasks, 40) M(ViewTaskDescription, 41) M(AddTaskComment, 42) \
    M(CreateInternalTasks, 43) M(ViewInternalTasks, 44) M(ViewAllTasksForCompany, 45) M(ViewTaskAttributes, 46) \
    M(ModifyTaskAttributes, 47) M(ViewTaskLinks, 48) M(ModifyTaskUserGroups, 49) M(ViewTaskAssignees, 50) \
    M(ViewTaskCreator, 51) M(AssignTasks, 52) M(SetTaskStatus, 53) M(TaskMoveToProduct, 54) \
    M(AssignTaskDeveloper, 55) M(ManageTaskLinks, 56) M(SetTaskDepartment, 57) M(SetTaskSupportAndDeveloper, 58) \
    M(SetTaskResponsiblePerson, 59) M(UseWordEditorForTasks, 60) M(UseQuickTaskWeb, 61) M(ManageTaskBoards, 62) \
    M(UseTaskBoards, 63) M(ManageUsers, 64) M(ViewCompanies, 65) M(ManageCompanies, 66) M(DeleteCompanies, 67) \
    M(ManageReleaseConfigurationForCompanies, 68) M(ManageNotifications, 69) M(ManageProducts, 70) \
    M(MaintenanceFunctions, 71) M(UseHangfireDashboard, 72) M(ManageBackgroundJobs, 73) M(SetStatusAssign, 74) \
    M(SetStatusInProgress, 75) M(SetStatusUserActionRequired, 76) M(SetStatusFinished, 77) \
    M(SetStatusOnClientSide, 78) M(SetStatusNotReproducible, 79) M(ResetStatus, 80) M(ChangeStatus, 81) \
    M(ChangeErrorDescription, 82) M(SetStatusFixedOnClientSide, 83) M(SubscribeSystemEvents, 84) \
    M(ModifyChangelog, 85) M(ChangeChangelogSupportSeverity, 86) M(ViewChangelog, 87) \
    M(ViewFailedTaskChangelogs, 88) M(ViewBillingHours, 89) M(ModifyBillingHours, 90) M(SetBillingHourStatus, 91) \
    M(TrackTime, 92) M(ViewDatabaseStatistic, 93) M(ViewErrorStatistics, 94) M(ViewDetailedErrorStatistics, 95) \
    M(ViewTaskStatistics, 96) M(ViewDetailedTaskStatistics, 97) M(ViewUserStatistics, 98) M(ViewDocumentation, 99) \
    M(ViewDocumentationAccessRights, 100) M(ViewProductDocumentation, 101) M(MoveDocumentToProduct, 102) \
    M(ModifyDocuments, 103) M(ModifyDocumentationFolder, 104) M(ModifyDocumentationAccessRights, 105) \
    M(ModifyDocumentationApplyAccessRightsToSubElements, 106) M(ViewIconLibrary, 107) M(ModifyIconLibrary, 108) \
    M(ManageIconLibrarySets, 109) M(ManageIcons, 110) M(ViewReleases, 111) M(ViewUncheckedReleases, 112) \
    M(DownloadRelease, 113) M(DownloadTestVersion, 114) M(DownloadPreConfiguredSetup, 115) \
    M(ViewReleaseVersionDetail, 116) M(AddReleaseComment, 117) M(SetTestedForOthers, 118) \
    M(ViewUploadReleasePlugins, 119) M(EditReleasePlugins, 120) M(UploadRelease, 121) \
    M(ReleaseManagementAdministration, 122) M(ManageExistingReleases, 123) M(ViewReleaseAppsettings, 124) \
    M(ManageReleaseAppsettings, 125) M(ViewMustBeInVersion, 126) M(ManageMustBeInVersion, 127) \
    M(ManageClaimGroups, 128) M(ManageUserGroups, 129) M(ManageCustomTypes, 130) M(UseMaintenance, 131) \
    M(ArchiveErrors, 132) M(ViewNotificationDashboard, 133) M(SubscribeAllReports, 134) M(SubscribeAllErrors, 135) \
    M(ViewCustomValues, 136) M(EditCustomValues, 137) M(UseTools, 138) M(SubscribeAllTasks, 139) \
    M(ViewContacts, 140) M(EditContacts, 141) M(DeleteContacts, 142) M(FileTransferViewFiles, 143) \
    M(FileTransferUploadFiles, 144) M(FileTransferModifyFiles, 145) M(FileTransferDeleteFiles, 146) \
    M(FileTransferViewRoot, 147) M(ViewHolidayCalendar, 148) M(EditHolidayCalendar, 149) \
    M(EditHolidayCalendarForOthers, 150) M(ViewHolidayStatistics, 151) M(ViewOthersHolidayEvents, 152) \
    M(DeleteHolidayCalendar, 153) M(ManagePublicHolidays, 154) M(ManageHolidayCarryover, 155) \
    M(UseClientTools, 156) M(ViewBillingDocuments, 157) M(ModifyBillingDocuments, 158) M(ViewWorkingHours, 159) \
    M(ModifyWorkingHour, 160) M(ManageWorkingHourForAllUsers, 161) M(UsePunchClock, 162) \
    M(PunchClockSupervisorSelection, 163) M(PunchClockApproveMonthlySummaries, 164) M(PunchClockApproveHours, 165) \
    M(ManagePunchDayCategories, 166) M(ViewOplListsManagement, 167) M(ModifyOplListsManagement, 168) \
    M(ViewOplLists, 169) M(ManageOplAdditionalFiles, 170) M(ModifyOplLists, 171) M(SubscribeAllOplLists, 172) \
    M(ViewOplEntryDocument, 173) M(ModifyOplEntryDocument, 174) M(ViewUsageAnalysis, 175) \
    M(UploadUsageAnalysis, 176) M(ViewCustomerCockpit, 177) M(ModifyNotes, 178) M(UseCompanyDetails, 182) \
    M(EditCompany, 183) M(ViewCrmEvents, 184) M(EditCrmEvents, 185) M(ViewCrmCompanies, 186) \
    M(EditCrmCompanies, 187) M(AccessFunctionDocumentation, 188) M(EditFunctionDefinitions, 189) \
    M(ViewProductLocalizations, 190) M(EditProductLocalizationTerms, 191) M(EditProductLocalizations, 192) \
    M(ImportLanguageTable, 193) M(ImportLocalizationExcelFiles, 194) M(ApproveLocalizationChanges, 195) \
    M(ManageLockedProductLocalization, 196) M(ViewPictures, 197) M(EditPictures, 198)
// NoPriority is 6, so sorting by number puts it after Prio5.
#define ZORV_ENUM_UserPriority(M, S) \
  M(Prio0, 0) M(Prio1, 1) M(Prio2, 2) M(Prio3, 3) M(Prio4, 4) M(Prio5, 5) M(NoPriority, 6)
// The sentinel is 3, after Deleted (2).
#define ZORV_ENUM_UserStatus(M, S) M(Active, 0) M(InActive, 1) M(Deleted, 2) S(3)
// There is no sentinel; the values run from Unverified (0) to Administrator (6).
#define ZORV_ENUM_UserType(M, S) \
  M(Unverified, 0) M(History, 1) M(Pending, 2) M(Customer, 3) M(Support, 4) M(Developer, 5) M(Administrator, 6)

// This is the one list of enumerations. Each name here gets its enum class and EnumMembers
// declaration below, and its table and EnumMembers definition in enums.cc. A ZORV_ENUM_ list left
// out of it is never expanded.
#define ZORV_ENUMS(E)                                                                                         \
  E(ApplicationErrorsListingType) E(ApplicationErrorStatus) E(ApplicationErrorType) E(AuthClientType)         \
  E(BillingHourStatus) E(BillingHourType) E(CustomValueType) E(ErrorReportAdditionalInfoName) E(Language)     \
  E(PredicateCondition) E(PredicateOperator) E(QuerySortDirection) E(RecordStatus) E(ReportListingType)       \
  E(TaskBoardStatus) E(TaskModifyRequestType) E(TasksListingType) E(TicketSystemType) E(TypeCodeObject)       \
  E(UserClaim) E(UserPriority) E(UserStatus) E(UserType)

// Each member is declared with its value from the list, not by position, so UserClaim's gap (178
// then 182) carries into the enum.
#define ZORV_ENUM_DECLARE_MEMBER(name, value) name = value,
// The sentinel member's identifier is whatever ZORV_NULL_SENTINEL_NAME expands to, the same in
// every enumeration that has one; enum class scoping keeps those from clashing.
#define ZORV_ENUM_DECLARE_SENTINEL(value) ZORV_NULL_SENTINEL_NAME = value,
// The int32_t underlying type matches EnumMember::value, so the casts in WireString and ParseEnum
// keep every value.
#define ZORV_DECLARE_ENUM(Name) \
  enum class Name : int32_t { ZORV_ENUM_##Name(ZORV_ENUM_DECLARE_MEMBER, ZORV_ENUM_DECLARE_SENTINEL) };
ZORV_ENUMS(ZORV_DECLARE_ENUM)
#undef ZORV_DECLARE_ENUM

// The members of an enumeration in declaration order.
template <class E>
std::span<const EnumMember> EnumMembers();
// These are explicit specializations, one per entry of ZORV_ENUMS, defined in enums.cc. The
// primary template has no definition, so calling EnumMembers with any other type fails at link
// time.
#define ZORV_DECLARE_ENUM_MEMBERS(Name) \
  template <>                           \
  std::span<const EnumMember> EnumMembers<Name>();
ZORV_ENUMS(ZORV_DECLARE_ENUM_MEMBERS)
#undef ZORV_DECLARE_ENUM_MEMBERS

// The wire string of a value; nullopt for a value that names no member.
std::optional<std::string_view> WireString(std::span<const EnumMember> members, int32_t value);

// A text read from the wire: the exact wire string, else a member name
// without regard to case, else a whole decimal number (taken as that value
// even when no member has it); nullopt for anything else, the empty text too.
std::optional<int32_t> ParseEnumText(std::span<const EnumMember> members, std::string_view text);

// For example, WireString(UserStatus::InActive) looks up 1 and gives "InActive".
template <class E>
std::optional<std::string_view> WireString(E value) {
  return WireString(EnumMembers<E>(), static_cast<int32_t>(value));
}

// Casts whatever number ParseEnumText returns. So ParseEnum<UserClaim>("179") gives a UserClaim of
// 179 that names no member, and WireString of it is nullopt.
template <class E>
std::optional<E> ParseEnum(std::string_view text) {
  auto value = ParseEnumText(EnumMembers<E>(), text);
  if (!value) return std::nullopt;
  return static_cast<E>(*value);
}

}  // namespace zorv::models
