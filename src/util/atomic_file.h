// Files that must never be half-written: content goes to a temporary file
// in the same folder, is flushed to disk and then renamed over the target.
// A symbolic link at the target (a dotfiles folder, say) stays: the file it
// names is the one replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zorv {

class AtomicFile {
 public:
  // Creates the temporary file next to the file `path` names, links followed, with `mode`.
  // Throws std::system_error.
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
  int fd_ = -1;
  bool committed_ = false;
};

// `path` with the symbolic links at its last part followed to the file they name, which
// need not exist. Throws std::system_error for a loop.
std::string FollowLinks(const std::string& path);

// A target the user named for output. Checked before the work, so nothing is
// done for an answer that cannot be kept; written after it.
struct OutputTarget {
  enum class Kind {
    File,     // a regular file, or none yet: replaced through a temporary file, keeping its mode
    InPlace,  // a device, FIFO, socket or /dev/stdout: opened and written as it is
    Folder,   // not writable as a file; the caller says so
  };
  Kind kind = Kind::File;
  std::string path;  // links followed
  mode_t mode = 0;   // of the file, or what a new file gets
  int fd = -1;       // for /dev/stdout, /dev/stderr and /dev/fd/N: that descriptor

  // Throws std::system_error "Cannot write '<shown>'" with the system's reason when the
  // target may not be written.
  static OutputTarget Inspect(const std::string& path, const std::string& shown);
  void Write(std::string_view data, const std::string& shown) const;
};

// Writes `data` to `path` through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode);

// Reads a whole file; nullopt when it does not exist. Other failures throw std::system_error.
std::optional<std::string> ReadFileIfExists(const std::string& path);

// Creates a folder and its parents; new folders get `mode`. Throws std::system_error.
void CreateDirectories(const std::string& path, mode_t mode);

// Creates the folder that will hold `path`, when the path names one.
void CreateParentDirectories(const std::string& path, mode_t mode);

}  // namespace zorv
