/*
 * Encrypts and decrypts session data with libsodium's XChaCha20-Poly1305 under a random key kept
 * in its own 0600 file. Protect creates the key on first use and writes the magic, a fresh nonce,
 * and then the ciphertext with its tag. Unprotect throws CryptographicException for a bad header,
 * a missing or damaged key, or failed authentication. The associated data binds each blob to the
 * effective user and the machine id, so a copy cannot be decrypted under another user or machine.
 */
#include "core/session/secret_protector.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/errors.h"
#include "util/atomic_file.h"

namespace zorv {
namespace {

constexpr std::string_view kMagic = "ZRV1";
constexpr size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Key bytes that are wiped when they go out of scope.
struct Key {
  // Non-copyable, so the key bytes exist in one place, which the destructor wipes.
  unsigned char bytes[kKeySize];
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

enum class KeyState { Ok, Missing, Damaged };

// A regular file (links followed) not of exactly the key's size is damaged; anything else is
// never read and throws NotRegularFile.
KeyState ReadKey(const std::string& path, Key& key) {
  const int fd = OpenRegularFile(path, O_RDONLY, "Cannot read the key file");
  // A negative descriptor is taken to mean that there is no key file.
  if (fd < 0) return KeyState::Missing;
  struct stat st {};
  KeyState state = KeyState::Damaged;
  // Any other size counts as Damaged, so a 31- or 33-byte file is never read.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeySize)) {
    size_t got = 0;
    while (got < kKeySize) {
      ssize_t n = read(fd, key.bytes + got, kKeySize - got);
      if (n < 0 && errno == EINTR) continue;
      // End of file, or an error before all the bytes have arrived, leaves the state Damaged.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got == kKeySize) state = KeyState::Ok;
  }
  close(fd);
  return state;
}

// The new key is written whole to a temporary file before it gets its name, so
// no reader ever sees half a key; when another process got there first, its key stays.
void CreateKeyFile(const std::string& path, bool replace) {
  CreateParentDirectories(path, 0700);
  Key fresh;
  randombytes_buf(fresh.bytes, sizeof fresh.bytes);
  AtomicFile file(path, 0600);
  file.Write(std::string_view(reinterpret_cast<const char*>(fresh.bytes), sizeof fresh.bytes));
  // A damaged key is overwritten, but a missing one is only added if absent, so a key another
  // process created first is not replaced.
  if (replace) {
    file.Commit();
  } else {
    file.CommitIfAbsent();
  }
}

void InitSodium() {
  if (sodium_init() < 0) throw CryptographicException("The cryptographic library cannot be initialised.");
}

std::string ReadFirstLine(const char* path) {
  try {
    auto text = ReadFileIfExists(path);
    if (!text) return {};
    std::string line = text->substr(0, text->find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line;
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace

SodiumSecretProtector::SodiumSecretProtector(std::string key_path, std::string binding)
    : key_path_(std::move(key_path)), associated_data_(std::string(kMagic) + '\n' + binding) {
  InitSodium();
}

std::string SodiumSecretProtector::Protect(std::string_view plain) {
  Key key;
  KeyState state = ReadKey(key_path_, key);
  // Another process may replace a damaged key or remove ours meanwhile: read back what is on disk.
  for (int attempt = 0; state != KeyState::Ok && attempt < 3; ++attempt) {
    CreateKeyFile(key_path_, state == KeyState::Damaged);
    state = ReadKey(key_path_, key);
  }
  if (state != KeyState::Ok)
    throw IoFailure(std::errc::io_error, "Cannot set up the key file '" + key_path_ +
                                             "': another program removed or changed it each time it was written.");

  // Room for the magic (4), the nonce (24), the plaintext and the tag (16): 10 plaintext bytes
  // need 54.
  std::string out(kMagic.size() + kNonceSize + plain.size() + kTagSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  unsigned char* nonce = bytes + kMagic.size();
  randombytes_buf(nonce, kNonceSize);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      nonce + kNonceSize, &written, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
      reinterpret_cast<const unsigned char*>(associated_data_.data()), associated_data_.size(), nullptr, nonce,
      key.bytes);
  out.resize(kMagic.size() + kNonceSize + written);
  return out;
}

std::string SodiumSecretProtector::Unprotect(std::string_view data) {
  // This minimum also keeps cipher_size at least the tag size, so the subtraction below cannot
  // underflow.
  if (data.size() < kMagic.size() + kNonceSize + kTagSize || data.substr(0, kMagic.size()) != kMagic)
    throw CryptographicException("The protected data is damaged or not in a known form.");
  Key key;
  switch (ReadKey(key_path_, key)) {
    case KeyState::Ok:
      break;
    case KeyState::Missing:
      throw CryptographicException("There is no key to read the protected data.");
    case KeyState::Damaged:
      throw CryptographicException("The key file is damaged.");
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(data.data()) + kMagic.size();
  const unsigned char* cipher = nonce + kNonceSize;
  size_t cipher_size = data.size() - kMagic.size() - kNonceSize;
  std::string plain(cipher_size - kTagSize + 1, '\0');  // +1: never a zero-length buffer
  unsigned long long plain_size = 0;
  // Authentication fails for a changed blob, another key or another binding.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plain.data()), &plain_size, nullptr, cipher, cipher_size,
          reinterpret_cast<const unsigned char*>(associated_data_.data()), associated_data_.size(), nonce,
          key.bytes) != 0)
    throw CryptographicException("The protected data was damaged or made for another user or machine.");
  plain.resize(plain_size);
  return plain;
}

namespace SecretProtector {

std::shared_ptr<ISecretProtector> CreateDefault(const std::string& config_directory) {
  std::string key_path = config_directory.empty() ? kKeyFileName : config_directory + "/" + kKeyFileName;
  return std::make_shared<SodiumSecretProtector>(std::move(key_path), UserBinding());
}

std::string UserBinding() {
  std::string machine = ReadFirstLine("/etc/machine-id");
  // When both paths are missing or empty, the machine part stays empty and only the user id binds.
  if (machine.empty()) machine = ReadFirstLine("/var/lib/dbus/machine-id");
  return "uid=" + std::to_string(geteuid()) + "\nmachine=" + machine;
}

}  // namespace SecretProtector
}  // namespace zorv
