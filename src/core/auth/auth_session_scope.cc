/*
 * Builds each command's bundle of settings, session lock and session store from the configuration
 * folder, and from it hands out authenticated sessions or raw clients for a host. Open reads the
 * settings, places the lock file beside the session file's link target, checks that the key file
 * opens, then creates and loads the store. OpenSignedIn and OpenSession build on Open and check
 * the sign-in state before handing anything out. Every session or client gets a fresh token
 * refresher that shares the scope's Store and Lock.
 */
#include "core/auth/auth_session_scope.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "core/auth/auth_service.h"
#include "core/auth/token_refresh_coordinator.h"
#include "core/auth/zorv_client_factory.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/session/secret_protector.h"
#include "core/settings/cli_paths.h"
#include "core/settings/zorv_host.h"
#include "util/atomic_file.h"

namespace zorv {
namespace {

// Wraps a refresher and ignores the cancellation passed to each call. Both calls run under the
// token given at construction instead, so a renewal can outlive the request that started it.
class RenewalUnder final : public ITokenRefresher {
 public:
  RenewalUnder(std::shared_ptr<ITokenRefresher> inner, CancellationToken cancel)
      : inner_(std::move(inner)), cancel_(std::move(cancel)) {}
  void EnsureFreshAsync(const CancellationToken&) override { inner_->EnsureFreshAsync(cancel_); }
  bool TryRefreshAsync(const CancellationToken&) override { return inner_->TryRefreshAsync(cancel_); }

 private:
  std::shared_ptr<ITokenRefresher> inner_;
  CancellationToken cancel_;
};

}  // namespace

AuthSessionScope AuthSessionScope::Open(const CliContext& context) {
  ConfigScope config = ConfigScope::Open(context);
  const std::string file = CliPaths::Absolute(FileSessionStore::kFileName, context.ConfigDirectory);
  // Beside the file a link names: processes of every folder linked to it take one lock.
  auto lock = std::make_shared<FileSessionLock>(BesideTarget(file, FileSessionLock::kFileName));
  // A key that can never be read fails now, before a sign-in sends the password.
  if (int fd = OpenRegularFile(CliPaths::Absolute(SecretProtector::kKeyFileName, context.ConfigDirectory), O_RDONLY,
                               "Cannot read the key file");
      fd >= 0)
    close(fd);
  if (!context.SecretProtectorFactory) throw std::logic_error("the context has no secret protector");
  // The store gets a new protector from the factory and the context's clock. It reads token.dat
  // only in Reload, so a later change by another process is not seen unless the store is reloaded.
  auto store = std::make_shared<FileSessionStore>(file, context.SecretProtectorFactory(), context.Time);
  store->Reload();
  return {std::move(config), std::move(lock), std::move(store)};
}

// GetStatus with a host looks only at the session issued for that scheme and authority, so a
// session stored for another host fails here too.
void AuthSessionScope::RequireSignedIn(const Uri& host) const {
  if (!AuthService::GetStatus(*Store, host.SchemeAndAuthority()).IsSignedIn)
    throw CliException::AuthRequired(kNotSignedIn);
}

// Each call builds a new coordinator with a sign-in API bound to this host's text. All of them
// share this scope's Store and Lock.
std::shared_ptr<ITokenRefresher> AuthSessionScope::CreateRefresher(const CliContext& context, const Uri& host) const {
  if (!context.AuthApiFactory) throw std::logic_error("the context has no sign-in API factory");
  return std::make_shared<TokenRefreshCoordinator>(Store, context.AuthApiFactory(host.ToString()), context.Time, Lock);
}

std::shared_ptr<ZorvRawClient> AuthSessionScope::CreateRawClient(const CliContext& context, const Uri& host) const {
  if (!context.HttpClientFactory) throw std::logic_error("the context has no HTTP client factory");
  return ZorvClientFactory::CreateRawClient(host, Store, CreateRefresher(context, host), context.HttpClientFactory());
}

// The token is copied into the wrapper and governs every renewal made by this client, whatever
// cancellation the request itself passes.
std::shared_ptr<ZorvRawClient> AuthSessionScope::CreateRawClient(const CliContext& context, const Uri& host,
                                                                const CancellationToken& renewal_cancel) const {
  if (!context.HttpClientFactory) throw std::logic_error("the context has no HTTP client factory");
  return ZorvClientFactory::CreateRawClient(
      host, Store, std::make_shared<RenewalUnder>(CreateRefresher(context, host), renewal_cancel),
      context.HttpClientFactory());
}

std::pair<AuthSessionScope, Uri> AuthSessionScope::OpenSignedIn(const CliContext& context) {
  AuthSessionScope scope = Open(context);
  // The first check looks at whatever session is current and needs no host. RequireSignedIn then
  // narrows the check to the resolved host.
  if (!AuthService::GetStatus(*scope.Store).IsSignedIn) throw CliException::AuthRequired(kNotSignedIn);
  Uri host = scope.Config.Resolver.ResolveHost();
  scope.RequireSignedIn(host);
  return {std::move(scope), std::move(host)};
}

std::pair<AuthSessionScope, std::shared_ptr<ZorvApiSession>> AuthSessionScope::OpenSession(const CliContext& context) {
  auto [scope, host] = OpenSignedIn(context);
  auto session = scope.CreateSession(context, host);
  return {std::move(scope), std::move(session)};
}

std::shared_ptr<ZorvApiSession> AuthSessionScope::CreateSession(const CliContext& context, const Uri& host) const {
  if (!context.HttpClientFactory) throw std::logic_error("the context has no HTTP client factory");
  return ZorvClientFactory::CreateAuthenticatedSession(host, Store, CreateRefresher(context, host),
                                                       context.HttpClientFactory());
}

Uri AuthSessionScope::ParseHost(const std::string& text) {
  HostParseResult parsed = ZorvHost::TryParse(text);
  // When the parser gives no error text, "Invalid host." is used.
  if (!parsed.Success) throw CliException::Usage(parsed.Error.value_or("Invalid host."));
  return *parsed.Value;
}

}  // namespace zorv
