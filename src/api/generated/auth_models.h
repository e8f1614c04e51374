// Sign-in, user, product and lookup models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/generated/enums.h"
#include "api/generated/model_codec.h"
#include "api/generated/query_models.h"
#include "util/datetime.h"
#include "util/guid.h"

namespace zorv::models {

// Each F row gives a member, its JSON key and its type, and some rows add a fourth argument.
// Client is an AuthClientType, so on the wire it is the string "Web" or "Wpf". Password and
// Username are plain strings.
#define ZORV_FIELDS_AuthLoginRequestDto(F) \
  F(Client, "client", AuthClientType)      \
  F(Password, "password", std::string)     \
  F(Username, "username", std::string)

// "username" is written before "userType", as the portal lists them.
#define ZORV_FIELDS_AuthUserDto(F)                   \
  F(CustomerId, "customerId", Guid)                  \
  F(DisplayName, "displayName", std::string)         \
  F(EmailAddress, "emailAddress", std::string)       \
  F(LastSelectedProductId, "lastSelectedProductId", Guid) \
  F(UserId, "userId", Guid)                          \
  F(Username, "username", std::string)               \
  F(UserType, "userType", models::UserType)

// Client is the only field in this file whose fourth argument is an enumerator,
// AuthClientType::Web; every other fourth argument here is false. Both expiries are DateTimeOffset
// values, and User nests the whole AuthUserDto model.
#define ZORV_FIELDS_AuthLoginResponseDto(F)                      \
  F(AccessToken, "accessToken", std::string)                     \
  F(AccessTokenExpiresAt, "accessTokenExpiresAt", DateTimeOffset) \
  F(Client, "client", AuthClientType, AuthClientType::Web)       \
  F(RefreshToken, "refreshToken", std::string)                   \
  F(RefreshTokenExpiresAt, "refreshTokenExpiresAt", DateTimeOffset) \
  F(User, "user", AuthUserDto)

// Session nests a whole AuthLoginResponseDto, so that model is listed before this one in
// ZORV_AUTH_MODELS. AuthTwoFactorLoginRequestDto sends back the same "challengeToken" key, beside
// "code".
#define ZORV_FIELDS_AuthLoginResultDto(F)          \
  F(ChallengeToken, "challengeToken", std::string) \
  F(RequiresTwoFactor, "requiresTwoFactor", bool)  \
  F(Session, "session", AuthLoginResponseDto)

// Client is the same AuthClientType field as in AuthLoginRequestDto. Code is a string rather than
// a number, so a code with leading zeros keeps them.
#define ZORV_FIELDS_AuthTwoFactorLoginRequestDto(F) \
  F(ChallengeToken, "challengeToken", std::string)  \
  F(Client, "client", AuthClientType)               \
  F(Code, "code", std::string)

// It has one field: the token under "refreshToken", the same key AuthLoginResponseDto uses for the
// token it returns.
#define ZORV_FIELDS_AuthRefreshRequestDto(F) F(RefreshToken, "refreshToken", std::string)

// Everything in it is additional data.
#define ZORV_FIELDS_User_claimCollection(F)

// The portal's names letter for letter ("emailAdress", "customerID", "userID").
#define ZORV_FIELDS_User(F)                                                        \
  F(ActivePasswordReset, "activePasswordReset", DateTimeOffset)                    \
  F(Assigned, "assigned", bool)                                                    \
  F(ClaimCollection, "claimCollection", User_claimCollection)                      \
  F(CompanyName, "companyName", std::string)                                       \
  F(CopyContactsToAccount, "copyContactsToAccount", bool)                          \
  F(CustomerID, "customerID", Guid)                                                \
  F(CustomerName, "customerName", std::string)                                     \
  F(EmailAdress, "emailAdress", std::string)                                       \
  F(FullName, "fullName", std::string)                                             \
  F(IsOrvane, "isOrvane", bool)                                                    \
  F(Language, "language", int32_t)                                                 \
  F(LanguageCode, "languageCode", std::string)                                     \
  F(LanguageEnum, "languageEnum", models::Language)                                \
  F(LastSelectedProductID, "lastSelectedProductID", Guid)                          \
  F(MailNotifications_MailNotificationID, "mailNotifications_MailNotificationID", Guid) \
  F(Masked, "masked", bool)                                                        \
  F(Name, "name", std::string)                                                     \
  F(NotifyNewErrors, "notifyNewErrors", bool)                                      \
  F(NotifyNewRegistrations, "notifyNewRegistrations", bool)                        \
  F(NotifyNewReports, "notifyNewReports", bool)                                    \
  F(NotifyNewRequests, "notifyNewRequests", bool)                                  \
  F(NotifyNewTasks, "notifyNewTasks", bool)                                        \
  F(Password, "password", std::string)                                             \
  F(PasswordClearText, "passwordClearText", std::string)                           \
  F(Salt, "salt", std::string)                                                     \
  F(Status, "status", UserStatus)                                                  \
  F(SureName, "sureName", std::string)                                             \
  F(TwoFactorEnabled, "twoFactorEnabled", bool)                                    \
  F(Type, "type", models::UserType)                                                \
  F(UserID, "userID", Guid)                                                        \
  F(Username, "username", std::string)                                             \
  F(UserRights, "userRights", std::string)                                         \
  F(UserType, "userType", models::UserType)

// OnlyOrvane is the only field here with a fourth argument, false. RequiredClaims is a list of
// UserClaim values, and each one is a string such as "ViewTasks" on the wire. A value from 179 to
// 181 has no such string. The type is written models::UserType because the field itself is named
// UserType, and inside the model the bare name would mean the field.
#define ZORV_FIELDS_UsersFilter(F)                            \
  F(CustomerID, "customerID", Guid)                           \
  F(OnlyOrvane, "onlyOrvane", bool, false)                    \
  F(RequiredClaims, "requiredClaims", std::vector<UserClaim>) \
  F(UserType, "userType", models::UserType)

// Product's keys end in "ID" ("productID", "creatorID"), while the request parameters below use
// "Id" ("productId"). Each model keeps its own casing letter for letter. TicketSystemType is
// qualified with models:: because its field has the same name.
#define ZORV_FIELDS_Product(F)                                         \
  F(Class, "class", std::string)                                       \
  F(Created, "created", DateTimeOffset)                                \
  F(CreatorID, "creatorID", Guid)                                      \
  F(IconFile, "iconFile", Guid)                                        \
  F(IconFileData, "iconFileData", Bytes)                               \
  F(IsPandeoG3, "isPandeoG3", bool)                                    \
  F(Modified, "modified", DateTimeOffset)                              \
  F(ModifierID, "modifierID", Guid)                                    \
  F(Name, "name", std::string)                                         \
  F(ProductID, "productID", Guid)                                      \
  F(TfsPathUrl, "tfsPathUrl", std::string)                             \
  F(TicketSystemType, "ticketSystemType", models::TicketSystemType)    \
  F(TicketSystemUrl, "ticketSystemUrl", std::string)                   \
  F(TranslationPrefix, "translationPrefix", std::string)

// This is a query answer whose list elements are Products. ZORV_FIELDS_ApplyQueryResult from
// query_models.h supplies its fields, with Product as the second argument, so Product is listed
// before it.
#define ZORV_FIELDS_ApplyQueryResultOfListOfProduct(F) ZORV_FIELDS_ApplyQueryResult(F, Product)

// Each bool here takes false as its fourth argument. QuerySettings comes from query_models.h and
// is qualified with models:: because its field has the same name.
#define ZORV_FIELDS_GetProductsRequestParameters(F) \
  F(IncludeIcon, "includeIcon", bool, false)        \
  F(QuerySettings, "querySettings", models::QuerySettings) \
  F(Search, "search", std::string)

// All three include flags take false as their fourth argument. ProductId is a Guid under
// "productId", and QuerySettings is qualified for the same reason as in
// GetProductsRequestParameters.
#define ZORV_FIELDS_GetCustomersRequestParameters(F)                   \
  F(IncludeLastDownloadedVersion, "includeLastDownloadedVersion", bool, false) \
  F(IncludePersons, "includePersons", bool, false)                     \
  F(ProductId, "productId", Guid)                                      \
  F(QuerySettings, "querySettings", models::QuerySettings)             \
  F(Search, "search", std::string)

// UsersFilter nests the model defined above, so this model is listed after it. The key
// "addAssignmentToUsergroupID" is kept letter for letter, with its "ID" ending, unlike the "Id"
// keys beside it.
#define ZORV_FIELDS_GetUsersRequestParameters(F)                     \
  F(AddAssignmentToUsergroupID, "addAssignmentToUsergroupID", Guid)  \
  F(IncludeCustomers, "includeCustomers", bool, false)               \
  F(IncludeDeleted, "includeDeleted", bool, false)                   \
  F(IncludeUserGroups, "includeUserGroups", bool, false)             \
  F(QuerySettings, "querySettings", models::QuerySettings)           \
  F(Search, "search", std::string)                                   \
  F(UsersFilter, "usersFilter", models::UsersFilter)

// ExcludedStatuses holds TaskBoardStatus values, written as "New", "Active" or "Done", or as the
// null sentinel's wire string for value 3. IncludeTaskBoardIds is a list of Guids. Four bools take
// false as their fourth argument.
#define ZORV_FIELDS_GetTaskBoardsRequestParameters(F)                      \
  F(ExcludedStatuses, "excludedStatuses", std::vector<TaskBoardStatus>)    \
  F(IncludeInactiveBoards, "includeInactiveBoards", bool, false)           \
  F(IncludeTaskBoardIds, "includeTaskBoardIds", std::vector<Guid>)         \
  F(IncludeUserGroups, "includeUserGroups", bool, false)                   \
  F(LoadAllBoards, "loadAllBoards", bool, false)                           \
  F(ProductId, "productId", Guid)                                          \
  F(QuerySettings, "querySettings", models::QuerySettings)                 \
  F(Search, "search", std::string)                                         \
  F(SearchInDescription, "searchInDescription", bool, false)

// Each row is M(model, flag, field list). The list is expanded twice: with ZORV_DEFINE_MODEL below
// and with ZORV_INSTANTIATE_MODEL_CODEC in auth_models.cc, so a model added here reaches both.
// Every model used as another model's field type (AuthUserDto, AuthLoginResponseDto,
// User_claimCollection, UsersFilter, Product) comes before the model that uses it. The field list
// of User_claimCollection expands to nothing.
#define ZORV_AUTH_MODELS(M)                                                                  \
  M(AuthLoginRequestDto, false, ZORV_FIELDS_AuthLoginRequestDto)                             \
  M(AuthUserDto, true, ZORV_FIELDS_AuthUserDto)                                              \
  M(AuthLoginResponseDto, true, ZORV_FIELDS_AuthLoginResponseDto)                            \
  M(AuthLoginResultDto, true, ZORV_FIELDS_AuthLoginResultDto)                                \
  M(AuthTwoFactorLoginRequestDto, false, ZORV_FIELDS_AuthTwoFactorLoginRequestDto)           \
  M(AuthRefreshRequestDto, false, ZORV_FIELDS_AuthRefreshRequestDto)                         \
  M(User_claimCollection, true, ZORV_FIELDS_User_claimCollection)                            \
  M(User, true, ZORV_FIELDS_User)                                                            \
  M(UsersFilter, true, ZORV_FIELDS_UsersFilter)                                              \
  M(Product, true, ZORV_FIELDS_Product)                                                      \
  M(ApplyQueryResultOfListOfProduct, true, ZORV_FIELDS_ApplyQueryResultOfListOfProduct)      \
  M(GetProductsRequestParameters, false, ZORV_FIELDS_GetProductsRequestParameters)           \
  M(GetCustomersRequestParameters, false, ZORV_FIELDS_GetCustomersRequestParameters)         \
  M(GetUsersRequestParameters, false, ZORV_FIELDS_GetUsersRequestParameters)                 \
  M(GetTaskBoardsRequestParameters, false, ZORV_FIELDS_GetTaskBoardsRequestParameters)

// Defines one model per row, in row order, inside zorv::models.
ZORV_AUTH_MODELS(ZORV_DEFINE_MODEL)

}  // namespace zorv::models
