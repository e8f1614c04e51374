/*
 * Tests FileSessionStore, which keeps the signed-in session encrypted through an ISecretProtector
 * in one file, with a key file beside it and an injected clock for expiry checks. Stores share
 * nothing but the file: Save, TrySave and Clear write it, and Reload reads it. Version rises when
 * the session held in memory changes, and TrySave writes only while the caller's version is still
 * current. Each test runs in a fresh scratch folder with fixed times.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <system_error>

#include "core/session/file_session_store.h"
#include "core/session/secret_protector.h"
#include "unit/session/session_test_support.h"

namespace zorv {
namespace {

using namespace test_support;

using test_support::At;

// A protector whose Protect can be made to fail, to show what a failed write leaves behind.
class FlakyProtector : public ISecretProtector {
 public:
  // Forwards to a real protector, so with fail off the files stay readable by other stores that
  // use the plain protector and the same key.
  explicit FlakyProtector(std::shared_ptr<ISecretProtector> inner) : inner_(std::move(inner)) {}
  std::string Protect(std::string_view plain) override {
    // The throw comes before any ciphertext exists, so a failing Save has nothing to write.
    if (fail) throw std::system_error(std::make_error_code(std::errc::io_error), "protect");
    return inner_->Protect(plain);
  }
  std::string Unprotect(std::string_view data) override { return inner_->Unprotect(data); }
  // Left public so a test can switch failure on and off between calls.
  bool fail = false;

 private:
  std::shared_ptr<ISecretProtector> inner_;
};

class FileSessionStoreTest : public ::testing::Test {
 protected:
  // Every store shares the path and the clock lambda, which reads now_ at each call. A test can
  // pass its own protector in place of the shared one.
  std::unique_ptr<FileSessionStore> MakeStore(std::shared_ptr<ISecretProtector> with = nullptr) {
    return std::make_unique<FileSessionStore>(path_, with ? with : protector_, [this] { return now_; });
  }

  // The access token expires an hour after now_ and the refresh token a week later. The user name
  // and display name are absent unless given.
  static LoginResult Tokens(std::string access, std::optional<std::string> user = std::nullopt,
                            std::optional<std::string> display = std::nullopt) {
    return {std::move(access), At("2026-06-01T13:00:00Z"), "refresh", At("2026-06-08T12:00:00Z"),
            std::move(user),   std::move(display),         "https://zorv.example.com"};
  }

  // Lists the folder's file names so tests can show that no temporary or extra files remain.
  std::set<std::string> FolderEntries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) names.insert(e.path().filename().string());
    return names;
  }

  ScratchDir dir_;
  std::string folder_ = dir_ / "config";
  std::string path_ = folder_ + "/token.dat";
  // The key file lives beside the session file. A protector with a different binding string, as in
  // the "other user" case, cannot read what this one wrote.
  std::shared_ptr<ISecretProtector> protector_ =
      std::make_shared<SodiumSecretProtector>(folder_ + "/token.key", kBinding);
  DateTimeOffset now_ = At("2026-06-01T12:00:00Z");
};

// Before any file exists, Reload yields no session and version 0. Save creates the folder as 0700
// and the file as 0600, never holds the token in plain text, leaves exactly the session and key
// files, and raises the version to 1.
TEST_F(FileSessionStoreTest, SaveWritesAPrivateEncryptedFileThatAnotherStoreReads) {
  auto store = MakeStore();
  store->Reload();
  EXPECT_EQ(store->Current(), nullptr);
  EXPECT_EQ(store->AccessTokenExpiresAt(), std::nullopt);
  EXPECT_EQ(store->Version(), 0);

  store->Save(Tokens("access-secret", "jdoe", "Jane Doe"));

  EXPECT_EQ(ModeOf(folder_), 0700u);
  EXPECT_EQ(ModeOf(path_), 0600u);
  EXPECT_EQ(Slurp(path_).find("access-secret"), std::string::npos);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"token.dat", "token.key"}));
  EXPECT_EQ(store->Version(), 1);
  EXPECT_EQ(store->AccessTokenExpiresAt(), At("2026-06-01T13:00:00Z"));

  auto other = MakeStore();
  other->Reload();
  ASSERT_NE(other->Current(), nullptr);
  EXPECT_EQ(*other->Current(), (StoredSession{"access-secret", At("2026-06-01T13:00:00Z"), "refresh",
                                              At("2026-06-08T12:00:00Z"), "jdoe", "Jane Doe",
                                              "https://zorv.example.com"}));
}

// None of these bytes can be read as a session, not even the plain unencrypted JSON of a real
// session. Each one reads as no session at version 0, and the file is left untouched. Restoring
// the good bytes brings the writer's session back before the next case.
TEST_F(FileSessionStoreTest, DamagedOrForeignFileIsNoSessionAndStaysByteForByte) {
  auto writer = MakeStore();
  writer->Save(Tokens("t"));
  const std::string good = Slurp(path_);
  // A key file at another path holds a different key, so its ciphertext fails to decrypt.
  SodiumSecretProtector other_key(dir_ / "elsewhere/token.key", kBinding);
  SodiumSecretProtector other_user(folder_ + "/token.key", "uid=1001\nmachine=0123456789abcdef");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", "\x01\x02 not a session at all"},
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"other key", other_key.Protect(CoreJsonContext::Serialize(*writer->Current()))},
      {"other user", other_user.Protect(CoreJsonContext::Serialize(*writer->Current()))},
      {"not JSON", protector_->Protect("{\"accessToken\":")},
      {"JSON null", protector_->Protect("null")},
      {"plain JSON", CoreJsonContext::Serialize(*writer->Current())},
  };
  for (const auto& c : cases) {
    Spill(path_, c.bytes);
    auto store = MakeStore();
    store->Reload();
    EXPECT_EQ(store->Current(), nullptr) << c.what;
    EXPECT_EQ(store->Version(), 0) << c.what;
    EXPECT_EQ(Slurp(path_), c.bytes) << c.what;
    // A store that held a session loses it on reading such a file.
    writer->Reload();
    EXPECT_EQ(writer->Current(), nullptr) << c.what;
    Spill(path_, good);
    writer->Reload();
    ASSERT_NE(writer->Current(), nullptr) << c.what;
  }
}

// Reload does not create a new key file and leaves the session file's bytes unchanged.
TEST_F(FileSessionStoreTest, ReadingWithoutAKeyFileCreatesNone) {
  MakeStore()->Save(Tokens("t"));
  std::filesystem::remove(folder_ + "/token.key");
  const std::string bytes = Slurp(path_);

  auto store = MakeStore();
  store->Reload();

  EXPECT_EQ(store->Current(), nullptr);
  EXPECT_FALSE(Exists(folder_ + "/token.key"));
  EXPECT_EQ(Slurp(path_), bytes);
}

// Version follows the decoded session, not the bytes. The first Reload goes from 0 to 1 and a
// repeat stays at 1. Re-saving an equal session stays at 1, a different token makes 2, Clear then
// Reload makes 3, and a further Reload stays at 3.
TEST_F(FileSessionStoreTest, ReloadChangesVersionOnlyWhenTheSessionChanges) {
  auto writer = MakeStore();
  auto reader = MakeStore();
  writer->Save(Tokens("one", "jdoe"));
  reader->Reload();
  reader->Reload();
  EXPECT_EQ(reader->Version(), 1);

  writer->Save(Tokens("one", "jdoe"));  // new bytes (fresh nonce), same session
  reader->Reload();
  EXPECT_EQ(reader->Version(), 1);

  writer->Save(Tokens("two"));
  reader->Reload();
  EXPECT_EQ(reader->Version(), 2);
  EXPECT_EQ(reader->Current()->AccessToken, "two");

  writer->Clear();
  reader->Reload();
  reader->Reload();
  EXPECT_EQ(reader->Version(), 3);
  EXPECT_EQ(reader->Current(), nullptr);
}

// seen is 0 and Save raises the version to 1. TrySave with 0 then returns false and leaves the
// file, the session pointer and the version as they were. TrySave with the current version
// succeeds and raises the version to 2.
TEST_F(FileSessionStoreTest, TrySaveWithAStaleVersionWritesNothing) {
  auto store = MakeStore();
  store->Reload();
  const int64_t seen = store->Version();
  store->Save(Tokens("signed-in-again", "other-user"));
  const std::string bytes = Slurp(path_);
  const SessionPtr current = store->Current();

  EXPECT_FALSE(store->TrySave(Tokens("stale-refresh"), seen));
  EXPECT_EQ(Slurp(path_), bytes);
  EXPECT_EQ(store->Current(), current);
  EXPECT_EQ(store->Version(), seen + 1);

  EXPECT_TRUE(store->TrySave(Tokens("fresh-refresh"), store->Version()));
  EXPECT_EQ(store->Current()->AccessToken, "fresh-refresh");
  EXPECT_EQ(store->Version(), seen + 2);
}

// A missing user name or display name in a new answer keeps the stored value, each field on its
// own: "J. Doe" replaces the display name while jdoe stays. The reader sees the same merged
// values, so the merge is written to the file.
TEST_F(FileSessionStoreTest, AnswerWithoutUserKeepsTheStoredUser) {
  auto empty = MakeStore();
  empty->Save(Tokens("first"));
  EXPECT_EQ(empty->Current()->Username, std::nullopt);
  EXPECT_EQ(empty->Current()->DisplayName, std::nullopt);

  auto store = MakeStore();
  store->Save(Tokens("signed-in", "jdoe", "Jane Doe"));
  store->Save(Tokens("refreshed"));
  EXPECT_EQ(store->Current()->Username, "jdoe");
  EXPECT_EQ(store->Current()->DisplayName, "Jane Doe");
  store->Save(Tokens("renamed", std::nullopt, "J. Doe"));
  EXPECT_EQ(store->Current()->Username, "jdoe");
  EXPECT_EQ(store->Current()->DisplayName, "J. Doe");

  auto reader = MakeStore();
  reader->Reload();
  EXPECT_EQ(*reader->Current(), *store->Current());
}

// Clearing when no file exists still counts as a change, from 0 to 1. Save then makes 2 and Clear
// makes 3. Both the lock file and the key file survive.
TEST_F(FileSessionStoreTest, ClearDeletesOnlyTheSessionFile) {
  auto store = MakeStore();
  store->Clear();  // no file yet
  EXPECT_EQ(store->Version(), 1);
  EXPECT_EQ(store->Current(), nullptr);

  store->Save(Tokens("t"));
  Spill(folder_ + "/token.lock", "");
  store->Clear();
  EXPECT_EQ(store->Version(), 3);
  EXPECT_EQ(store->Current(), nullptr);
  EXPECT_FALSE(Exists(path_));
  EXPECT_TRUE(Exists(folder_ + "/token.lock"));
  EXPECT_TRUE(Exists(folder_ + "/token.key"));
}

// A token is valid only if it is neither absent nor blank and now_ is strictly before its expiry,
// so an expiry equal to now_ is already invalid. A refresh token with no expiry is never valid,
// and a null session has neither token.
TEST_F(FileSessionStoreTest, TokensAreValidStrictlyBeforeTheirExpiry) {
  const Ticks tick{1};
  struct Case {
    const char* what;
    StoredSession session;
    bool access;
    bool refresh;
  };
  const Case cases[] = {
      {"both live", {"a", now_ + tick, "r", now_ + tick, {}, {}, {}}, true, true},
      {"expiring now", {"a", now_, "r", now_, {}, {}, {}}, false, false},
      {"expired", {"a", now_ - tick, "r", now_ - tick, {}, {}, {}}, false, false},
      {"refresh token without expiry", {"a", now_ + tick, "r", std::nullopt, {}, {}, {}}, true, false},
      {"blank tokens", {" \t", now_ + tick, "  ", now_ + tick, {}, {}, {}}, false, false},
      {"empty tokens", {"", now_ + tick, "", now_ + tick, {}, {}, {}}, false, false},
      {"no refresh token", {"a", now_ + tick, std::nullopt, now_ + tick, {}, {}, {}}, true, false},
  };
  auto store = MakeStore();
  for (const auto& c : cases) {
    auto session = std::make_shared<const StoredSession>(c.session);
    EXPECT_EQ(store->HasValidAccessToken(session), c.access) << c.what;
    EXPECT_EQ(store->HasValidRefreshToken(session), c.refresh) << c.what;
  }
  EXPECT_FALSE(store->HasValidAccessToken(nullptr));
  EXPECT_FALSE(store->HasValidRefreshToken(nullptr));
}

// When Protect throws, both Save and TrySave fail, and the session, the version and the file bytes
// stay as they were.
TEST_F(FileSessionStoreTest, FailedWritesChangeNothing) {
  auto flaky = std::make_shared<FlakyProtector>(protector_);
  auto store = MakeStore(flaky);
  store->Save(Tokens("kept", "jdoe"));
  const std::string bytes = Slurp(path_);
  const SessionPtr kept = store->Current();
  const int64_t version = store->Version();

  flaky->fail = true;
  EXPECT_THROW(store->Save(Tokens("lost")), std::system_error);
  EXPECT_THROW(store->TrySave(Tokens("lost"), version), std::system_error);
  EXPECT_EQ(store->Current(), kept);
  EXPECT_EQ(store->Version(), version);
  EXPECT_EQ(Slurp(path_), bytes);

  // The rename fails when a folder stands where the file goes; no temporary file stays.
  flaky->fail = false;
  std::filesystem::remove(path_);
  std::filesystem::create_directories(path_ + "/blocker");
  EXPECT_THROW(store->Save(Tokens("lost")), std::system_error);
  EXPECT_EQ(store->Current(), kept);
  EXPECT_EQ(store->Version(), version);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"token.dat", "token.key"}));
  // Clear also fails, since the path is now a non-empty folder, and the in-memory session and
  // version are kept.
  EXPECT_THROW(store->Clear(), std::system_error);
  EXPECT_EQ(store->Current(), kept);
  EXPECT_EQ(store->Version(), version);
}

// CurrentFor returns the session only when its stored host equals the one asked for. A session
// saved without a host is offered to no host, even though Current still returns it.
TEST_F(FileSessionStoreTest, SessionIsOfferedOnlyToTheHostThatIssuedIt) {
  auto store = MakeStore();
  EXPECT_EQ(store->CurrentFor("https://zorv.example.com"), nullptr);
  store->Save(Tokens("t"));
  auto reader = MakeStore();
  reader->Reload();
  EXPECT_EQ(reader->CurrentFor("https://zorv.example.com"), reader->Current());
  EXPECT_EQ(reader->CurrentFor("https://other.example.com"), nullptr);

  LoginResult without_host = Tokens("t");
  without_host.Host = std::nullopt;
  store->Save(without_host);
  reader->Reload();
  ASSERT_NE(reader->Current(), nullptr);
  EXPECT_EQ(reader->CurrentFor("https://zorv.example.com"), nullptr);
}

}  // namespace
}  // namespace zorv
