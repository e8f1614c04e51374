// What a command opens to work with the portal: its settings, the session lock
// and the session store of the configuration folder, and from them the
// signed-in session or a raw client for a host.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/session/file_session_lock.h"
#include "core/session/file_session_store.h"
#include "core/settings/config_scope.h"
#include "util/cancellation.h"
#include "util/uri.h"

namespace zorv {

struct CliContext;
class IZorvAuthApi;
class ITokenRefresher;
class ZorvApiSession;
class ZorvRawClient;

struct AuthSessionScope {
  static constexpr const char* kNotSignedIn = "Not signed in. Run 'zorv auth login'.";

  ConfigScope Config;
  std::shared_ptr<FileSessionLock> Lock;    // not taken by opening
  std::shared_ptr<FileSessionStore> Store;  // loaded once by Open

  // Loads config.json and token.dat; takes no lock and sends nothing.
  static AuthSessionScope Open(const CliContext& context);
  // Open, then the session for the configured host. Fails with "Not signed in..."
  // (exit code 3) before any request when nobody is signed in, checked before the
  // host so an invalid host setting does not hide it; a session issued by another
  // host counts as none.
  static std::pair<AuthSessionScope, std::shared_ptr<ZorvApiSession>> OpenSession(const CliContext& context);
  // OpenSession without the session: the checks, then the configured host.
  static std::pair<AuthSessionScope, Uri> OpenSignedIn(const CliContext& context);

  std::shared_ptr<ZorvApiSession> CreateSession(const CliContext& context, const Uri& host) const;
  std::shared_ptr<ZorvRawClient> CreateRawClient(const CliContext& context, const Uri& host) const;
  // As above, but a token renewal runs under `renewal_cancel` instead of the request's own
  // cancellation: a renewal the portal may already have acted on (a spent refresh token) is
  // seen through even when the request's time limit passes.
  std::shared_ptr<ZorvRawClient> CreateRawClient(const CliContext& context, const Uri& host,
                                                 const CancellationToken& renewal_cancel) const;

  // A "--host" value: ZorvHost rules; an invalid one is a usage failure.
  static Uri ParseHost(const std::string& text);

  // The "Not signed in" failure unless the session of `host` is signed in.
  void RequireSignedIn(const Uri& host) const;

 private:
  std::shared_ptr<ITokenRefresher> CreateRefresher(const CliContext& context, const Uri& host) const;
};

}  // namespace zorv
