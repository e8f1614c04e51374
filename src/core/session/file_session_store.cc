/*
 * Keeps the signed-in session in memory and in one encrypted file. Reload and every write take
 * lock_ and pass the plain JSON through the protector. They then swap current_ and raise version_,
 * so lock-free readers see either the old session or the new one. TrySave writes only if nothing
 * has changed since the caller read Version. The validity checks compare token expiries with the
 * injected clock.
 */
#include "core/session/file_session_store.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "core/session/secret_protector.h"
#include "util/atomic_file.h"
#include "util/text.h"

namespace zorv {
namespace {

// Plain session text is wiped once it has been protected or parsed.
struct Wiped {
  std::string text;
  // Zeroes the bytes before the string frees them, so plain tokens do not linger in memory.
  ~Wiped() { sodium_memzero(text.data(), text.size()); }
};

}  // namespace

FileSessionStore::FileSessionStore(std::string path, std::shared_ptr<ISecretProtector> protector, Clock clock)
    : path_(std::move(path)),
      protector_(std::move(protector)),
      clock_(clock ? std::move(clock) : Clock(&DateTimeOffset::UtcNow)) {}

std::optional<DateTimeOffset> FileSessionStore::AccessTokenExpiresAt() const {
  SessionPtr session = Current();
  if (!session) return std::nullopt;
  return session->ExpiresAt;
}

void FileSessionStore::Reload() {
  std::lock_guard guard(lock_);
  SessionPtr loaded;
  // Errors from reading the file itself are not caught here and pass to the caller.
  if (auto data = ReadFileIfExists(path_)) {
    try {
      Wiped plain{protector_->Unprotect(*data)};
      if (auto session = CoreJsonContext::Deserialize(plain.text))
        loaded = std::make_shared<const StoredSession>(std::move(*session));
    } catch (const CryptographicException&) {
      // Damaged, foreign or not a session: not signed in; the file stays for the next save or clear.
    } catch (const SessionFormatError&) {  // as above
    }
  }
  SessionPtr current = Current();
  // Compared by value as well as by pointer, so reloading unchanged content leaves Version as it
  // was.
  bool same = loaded == current || (loaded && current && *loaded == *current);
  if (same) return;
  current_.store(std::move(loaded));
  ++version_;
}

void FileSessionStore::WriteFile(const LoginResult& result) {
  SessionPtr current = Current();
  auto session = std::make_shared<StoredSession>();
  session->AccessToken = result.AccessToken;
  session->ExpiresAt = result.ExpiresAt;
  session->RefreshToken = result.RefreshToken;
  session->RefreshTokenExpiresAt = result.RefreshTokenExpiresAt;
  // A value in the result wins; otherwise the stored one is kept, and with no stored session none
  // is set.
  session->Username = result.Username ? result.Username : current ? current->Username : std::nullopt;
  session->DisplayName = result.DisplayName ? result.DisplayName : current ? current->DisplayName : std::nullopt;
  session->Host = result.Host;

  CreateParentDirectories(path_, 0700);
  std::string data;
  {
    // The scope ends the plain text's life, wiping it, before the file is written.
    Wiped plain{CoreJsonContext::Serialize(*session)};
    data = protector_->Protect(plain.text);
  }
  // Written before current_ changes, so a failed write throws with the in-memory session
  // untouched.
  WriteFileAtomically(path_, data, 0600);
  current_.store(std::move(session));
  ++version_;
}

void FileSessionStore::Save(const LoginResult& result) {
  std::lock_guard guard(lock_);
  WriteFile(result);
}

bool FileSessionStore::TrySave(const LoginResult& result, int64_t expected_version) {
  std::lock_guard guard(lock_);
  // Every writer holds lock_, so the version cannot move between this check and the write.
  if (Version() != expected_version) return false;
  WriteFile(result);
  return true;
}

void FileSessionStore::Clear() {
  std::lock_guard guard(lock_);
  // A link stays, as when the file is written: what it names is deleted, and only when that is a file.
  const std::string target = FollowLinks(path_);
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw NotRegularFile("Cannot delete", path_, st.st_mode, target != path_);
  // Delete first: a file that cannot be deleted keeps the session it holds.
  if (unlink(target.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
    throw std::system_error(errno, std::generic_category(), "Cannot delete '" + path_ + "'");
  // Also reached when there was no file to delete, so the session is forgotten either way.
  current_.store(nullptr);
  ++version_;
}

bool FileSessionStore::Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow a link, so a link whose target is missing still counts as present.
  if (lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw std::system_error(errno, std::generic_category(), "Cannot look for '" + path + "'");
}

bool FileSessionStore::HasValidAccessToken(const SessionPtr& session) const {
  // Strictly later than now: a token that expires at this very instant already counts as invalid.
  return session && !text::IsBlank(session->AccessToken) && session->ExpiresAt > clock_();
}

bool FileSessionStore::HasValidRefreshToken(const SessionPtr& session) const {
  return session && session->RefreshToken && !text::IsBlank(*session->RefreshToken) && session->RefreshTokenExpiresAt &&
         *session->RefreshTokenExpiresAt > clock_();
}

}  // namespace zorv
