// The session store: "token.dat" read, replaced and deleted under one lock per
// process, with the validity checks of its tokens. Readers take no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/session/stored_session.h"
#include "util/datetime.h"

namespace zorv {

class ISecretProtector;

// What the bearer token source and the raw client read.
class IAccessTokenSource {
 public:
  virtual ~IAccessTokenSource() = default;
  virtual SessionPtr Current() const = 0;
  // The session is not none, its access token is not blank and it expires strictly after now.
  virtual bool HasValidAccessToken(const SessionPtr& session) const = 0;

  // Current() when it was issued by `host` (scheme and authority), else none:
  // tokens of one host are never offered to another.
  SessionPtr CurrentFor(std::string_view host) const {
    SessionPtr session = Current();
    return session && session->IssuedBy(host) ? session : nullptr;
  }
};

class ISessionStore : public IAccessTokenSource {
 public:
  // Increased by one on every change of Current(); read atomically.
  virtual int64_t Version() const = 0;
  virtual std::optional<DateTimeOffset> AccessTokenExpiresAt() const = 0;
  virtual void Clear() = 0;
  virtual void Reload() = 0;
  virtual void Save(const LoginResult& result) = 0;
  // Writes only while Version() still equals `expected_version`.
  virtual bool TrySave(const LoginResult& result, int64_t expected_version) = 0;
  // The refresh token is not blank, has an expiry, and that expiry is strictly after now.
  virtual bool HasValidRefreshToken(const SessionPtr& session) const = 0;
};

class FileSessionStore final : public ISessionStore {
 public:
  static constexpr const char* kFileName = "token.dat";

  // Reads nothing; the owner calls Reload. Without a clock the system clock is used.
  FileSessionStore(std::string path, std::shared_ptr<ISecretProtector> protector, Clock clock = {});

  SessionPtr Current() const override { return current_.load(); }
  int64_t Version() const override { return version_.load(); }
  std::optional<DateTimeOffset> AccessTokenExpiresAt() const override;

  // Forgets the session and deletes the file (no failure when there is none).
  void Clear() override;
  // Reads the file again. Missing, damaged or foreign content is no session and
  // stays on disk untouched; file-system failures pass on. Same content, same Version.
  void Reload() override;
  // Replaces the file (0600, temporary file and rename). A refresh result without
  // user keeps the stored user. A failure leaves Current, Version and the file as they were.
  void Save(const LoginResult& result) override;
  bool TrySave(const LoginResult& result, int64_t expected_version) override;

  bool HasValidAccessToken(const SessionPtr& session) const override;
  bool HasValidRefreshToken(const SessionPtr& session) const override;

  const std::string& Path() const { return path_; }

  // Whether a session file is at `path`; false also when its folder is missing
  // or is not a folder. Other failures (no permission to look) throw std::system_error.
  static bool Exists(const std::string& path);

 private:
  void WriteFile(const LoginResult& result);  // caller holds lock_

  std::string path_;
  std::shared_ptr<ISecretProtector> protector_;
  Clock clock_;
  std::mutex lock_;
  std::atomic<SessionPtr> current_;
  std::atomic<int64_t> version_{0};
};

}  // namespace zorv
