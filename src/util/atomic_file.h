// Files that must never be half-written: content goes to a temporary file
// in the same folder, is flushed to disk and then renamed over the target.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zorv {

class AtomicFile {
 public:
  // Creates the temporary file next to `path` with `mode`. Throws std::system_error.
  AtomicFile(std::string path, mode_t mode);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::string_view data);
  // Flushes, renames over the target and syncs the folder. Throws std::system_error.
  void Commit();
  // As Commit, but never replaces: returns false, and drops the temporary file,
  // when the target already exists (another process was first).
  bool CommitIfAbsent();

  const std::string& TempPath() const { return temp_path_; }

 private:
  void Flush();
  void SyncFolder() const;

  std::string path_;
  std::string temp_path_;
  int slot_ = -1;  // where the temporary file is listed for RemoveTemporaryFilesNow
  int fd_ = -1;
  bool committed_ = false;
};

// Removes the temporary files of every AtomicFile not yet committed or
// destroyed. Async-signal-safe: for a process about to end without unwinding.
void RemoveTemporaryFilesNow() noexcept;

// Writes `data` to `path` through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode);

// Reads a whole file; nullopt when it does not exist. Other failures throw std::system_error.
std::optional<std::string> ReadFileIfExists(const std::string& path);

// Creates a folder and its parents; new folders get `mode`. Throws std::system_error.
void CreateDirectories(const std::string& path, mode_t mode);

// Creates the folder that will hold `path`, when the path names one.
void CreateParentDirectories(const std::string& path, mode_t mode);

}  // namespace zorv
