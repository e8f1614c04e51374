// Per-user protection of the session file: only the same user on the same
// machine can turn protected bytes back into the plain bytes.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorv {

// Protected bytes that cannot be read here: damaged, made with another key,
// for another user or machine, or no key exists yet.
class CryptographicException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ISecretProtector {
 public:
  virtual ~ISecretProtector() = default;
  virtual std::string Protect(std::string_view plain) = 0;
  // Throws CryptographicException when `data` did not come from Protect with the same key and binding.
  virtual std::string Unprotect(std::string_view data) = 0;
};

// XChaCha20-Poly1305 with a random 32-byte key kept in a file of mode 0600.
// Layout: the magic "ZRV1", the 24-byte nonce, the ciphertext with its tag.
// The binding (user and machine) is authenticated with every message, so a
// file copied to another account or machine does not open there.
class SodiumSecretProtector final : public ISecretProtector {
 public:
  SodiumSecretProtector(std::string key_path, std::string binding);

  // Creates the key file (and its folder, 0700) when missing; a damaged key file is replaced.
  std::string Protect(std::string_view plain) override;
  // Never creates the key file: without one nothing can be read.
  std::string Unprotect(std::string_view data) override;

 private:
  std::string key_path_;
  std::string associated_data_;
};

namespace SecretProtector {

inline constexpr const char* kKeyFileName = "token.key";

// The protector for the configuration folder, bound to the current user and machine.
std::shared_ptr<ISecretProtector> CreateDefault(const std::string& config_directory);

// The current user's id and the machine id (/etc/machine-id, else
// /var/lib/dbus/machine-id, else empty).
std::string UserBinding();

}  // namespace SecretProtector
}  // namespace zorv
