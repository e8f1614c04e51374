#include <gtest/gtest.h>
#include <unistd.h>

#include <barrier>
#include <thread>
#include <vector>

#include "core/session/secret_protector.h"
#include "unit/session/session_test_support.h"

namespace zorv {
namespace {

using namespace test_support;

TEST(SecretProtector, RoundTripWithFreshNonceAndPrivateKeyFile) {
  ScratchDir dir;
  const std::string folder = dir / "config/nested";
  const std::string key_path = folder + "/" + SecretProtector::kKeyFileName;
  SodiumSecretProtector protector(key_path, kBinding);
  const std::string plain = R"({"accessToken":"secret-token"})";

  std::string first = protector.Protect(plain);
  std::string second = protector.Protect(plain);

  EXPECT_EQ(first.substr(0, 4), "ZRV1");
  EXPECT_EQ(first.size(), 4 + 24 + plain.size() + 16);
  EXPECT_EQ(first.find("secret-token"), std::string::npos);
  EXPECT_NE(first, second);
  EXPECT_EQ(protector.Unprotect(first), plain);
  EXPECT_EQ(protector.Unprotect(second), plain);
  EXPECT_EQ(protector.Unprotect(protector.Protect("")), "");
  EXPECT_EQ(ModeOf(key_path), 0600u);
  EXPECT_EQ(Slurp(key_path).size(), 32u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(dir / "config"), 0700u);
}

TEST(SecretProtector, ForeignOrDamagedBytesAreACryptographicFailure) {
  ScratchDir dir;
  SodiumSecretProtector mine(dir / "token.key", kBinding);
  SodiumSecretProtector other_key(dir / "other.key", kBinding);
  const std::string good = mine.Protect("plain text");
  ASSERT_EQ(mine.Unprotect(good), "plain text");

  auto flipped = [&](size_t index) {
    std::string bytes = good;
    bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"other key", other_key.Protect("plain text")},
      {"other user", SodiumSecretProtector(dir / "token.key", "uid=1001\nmachine=0123456789abcdef").Protect("x")},
      {"magic", flipped(0)},
      {"nonce", flipped(10)},
      {"ciphertext", flipped(30)},
      {"tag", flipped(good.size() - 1)},
      {"truncated", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, 4 + 24 + 15)},
      {"empty", ""},
      {"plain JSON", R"({"accessToken":"t"})"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(mine.Unprotect(c.bytes), CryptographicException) << c.what;
  }
  // The same bytes read under another user's or machine's binding fail as well.
  SodiumSecretProtector other_machine(dir / "token.key", "uid=1000\nmachine=fedcba9876543210");
  EXPECT_THROW(other_machine.Unprotect(good), CryptographicException);
}

TEST(SecretProtector, ReadingNeverCreatesTheKey) {
  ScratchDir dir;
  SodiumSecretProtector writer(dir / "a/token.key", kBinding);
  const std::string bytes = writer.Protect("plain");
  const std::string key_path = dir / "b/token.key";
  SodiumSecretProtector reader(key_path, kBinding);

  EXPECT_THROW(reader.Unprotect(bytes), CryptographicException);
  EXPECT_FALSE(Exists(key_path));
  EXPECT_FALSE(Exists(dir / "b"));
}

TEST(SecretProtector, DamagedKeyFileIsLeftByReadersAndReplacedByWriters) {
  ScratchDir dir;
  const std::string key_path = dir / "token.key";
  SodiumSecretProtector protector(key_path, kBinding);
  const std::string old_bytes = protector.Protect("old");
  Spill(key_path, "short");

  EXPECT_THROW(protector.Unprotect(old_bytes), CryptographicException);
  EXPECT_EQ(Slurp(key_path), "short");

  const std::string new_bytes = protector.Protect("new");
  EXPECT_EQ(protector.Unprotect(new_bytes), "new");
  EXPECT_EQ(Slurp(key_path).size(), 32u);
  EXPECT_EQ(ModeOf(key_path), 0600u);
}

TEST(SecretProtector, WritersCreatingTheKeyAtOnceAgreeOnOne) {
  ScratchDir dir;
  const std::string key_path = dir / "token.key";
  constexpr int kWriters = 8;
  std::vector<std::string> outputs(kWriters);
  std::barrier start(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      SodiumSecretProtector protector(key_path, kBinding);
      start.arrive_and_wait();
      outputs[i] = protector.Protect("writer " + std::to_string(i));
    });
  }
  for (auto& t : writers) t.join();

  SodiumSecretProtector reader(key_path, kBinding);
  for (int i = 0; i < kWriters; ++i) EXPECT_EQ(reader.Unprotect(outputs[i]), "writer " + std::to_string(i));
  // No temporary key files are left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(SecretProtector, DefaultBindsUserAndMachine) {
  std::string binding = SecretProtector::UserBinding();
  EXPECT_EQ(binding.rfind("uid=" + std::to_string(geteuid()) + "\nmachine=", 0), 0u) << binding;
  EXPECT_EQ(binding.find('\n', binding.find('\n') + 1), std::string::npos) << binding;
}

}  // namespace
}  // namespace zorv
