// Files that must never be half-written: content goes to a temporary file
// in the same folder, is flushed to disk and then renamed over the target.
// A symbolic link at the target (a dotfiles folder, say) stays: the file it
// names is the one replaced.
//
// The files zorv keeps (settings, session, key, locks, ~/.profile, skill files) follow one
// rule, for reading and for writing: a link to a regular file is followed, and anything
// else (a folder, FIFO, device or socket), directly or behind a link, is never opened in a
// way that waits, never written through and never replaced: NotRegularFile names it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/types.h>

namespace zorv {

// A file zorv keeps that is not a regular file; the message names it and what it is.
class NotRegularFile : public std::system_error {
 public:
  // `linked`: `path` is a link to what `mode` describes.
  NotRegularFile(const std::string& verb, const std::string& path, mode_t mode, bool linked);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class AtomicFile {
 public:
  // Creates the temporary file next to the file `path` names, links followed, with `mode` and
  // the owner and group of the file it replaces where the process may give them. Throws
  // NotRegularFile when `path` names anything but a regular file, else std::system_error.
  AtomicFile(std::string path, mode_t mode);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::string_view data);
  // Flushes, renames over the target and syncs the folder; never over anything but a regular
  // file. Throws std::system_error.
  void Commit();
  // As Commit, but never replaces: returns false, and drops the temporary file,
  // when the target already exists (another process was first).
  bool CommitIfAbsent();

  const std::string& TempPath() const { return temp_path_; }

 private:
  void Flush();
  void SyncFolder() const;

  std::string shown_;  // as the caller named it
  std::string path_;   // links followed
  std::string temp_path_;
  int slot_ = -1;  // where the temporary file is listed for RemoveTemporaryFilesNow
  int fd_ = -1;
  bool committed_ = false;
};

// A download's temporary file "<target>.part": created exclusively and never through a
// link, mode 0600, locked for its life so that other runs see it in use, and removed by the
// destructor (or RemoveTemporaryFilesNow) unless moved over its target. One left by a run that
// ended without removing it is replaced; anything else there fails with EEXIST.
class PartFile {
 public:
  // Throws std::system_error.
  explicit PartFile(std::string target);
  // Whether "<target>.part" was left by a run that ended without removing it: a regular file
  // that no running download holds, which the next PartFile replaces.
  static bool LeftBehind(const std::string& target);
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  void Write(std::string_view data);
  // Empties the file, for a request sent again. A file nothing was written to is left
  // alone.
  void Restart();
  long long Size() const { return size_; }
  // Closes the file and moves it to the target. Without `replace` a target that exists,
  // whatever it is, is never replaced: std::system_error with EEXIST.
  void MoveToTarget(bool replace);

  const std::string& Path() const { return part_path_; }

 private:
  std::string target_;
  std::string part_path_;
  int slot_ = -1;
  int fd_ = -1;
  long long size_ = 0;
  bool written_ = false;
  bool moved_ = false;
};

// `path` with the symbolic links at its last part followed to the file they name, which
// need not exist. Throws std::system_error for a loop.
std::string FollowLinks(const std::string& path);

// The file `name` beside the file `path` names, links followed: a lock there is shared by every
// link to that file. A link into a folder that is not there keeps it beside the link.
std::string BesideTarget(const std::string& path, const std::string& name);

// Opens a file zorv keeps, links followed, under the rule above: what is not a regular file is
// seen (stat) before it is opened, opened without waiting and checked again (fstat). -1 when
// nothing is there and `flags` has no O_CREAT. Ctrl+C meanwhile is OperationCancelled. Throws
// NotRegularFile, else std::system_error "<verb> '<path>'" with the system's reason.
int OpenRegularFile(const std::string& path, int flags, const std::string& verb, mode_t mode = 0600);

// A target the user named for output. Checked before the work, so nothing is
// done for an answer that cannot be kept; written piece by piece as the work
// goes, and finished after it.
class OutputTarget {
 public:
  enum class Kind {
    File,     // a regular file, or none yet: replaced through a temporary file, keeping its mode
    InPlace,  // a device, FIFO, socket or /dev/stdout: written as it is
    Folder,   // not writable as a file; the caller says so
  };

  // Follows links. A target written in place is opened here (a FIFO waits for its reader, as a
  // shell's redirection does), so a reader sees its end also when nothing is written. Throws
  // std::system_error "Cannot write '<shown>'" with the system's reason when the target may not
  // be written.
  static OutputTarget Inspect(const std::string& path, const std::string& shown);

  OutputTarget(OutputTarget&& other) noexcept;
  OutputTarget& operator=(OutputTarget&&) = delete;
  ~OutputTarget();

  Kind GetKind() const { return kind_; }
  // The next piece of the content. A file gets it in its temporary file, which is removed
  // again unless Finish is reached; a target written in place gets it at once.
  void Write(std::string_view data, const std::string& shown);
  // The content is complete: the temporary file replaces the file, a target written in
  // place is closed.
  void Finish(const std::string& shown);

 private:
  OutputTarget() = default;

  Kind kind_ = Kind::File;
  std::string path_;  // links followed
  mode_t mode_ = 0;   // of the file, or what a new file gets
  int fd_ = -1;       // in place: the open target, or the descriptor /dev/stdout and the like name
  bool owned_ = false;
  std::unique_ptr<AtomicFile> file_;  // a file's content so far
};

// Removes the temporary files of every AtomicFile not yet committed or
// destroyed. Async-signal-safe: for a process about to end without unwinding.
void RemoveTemporaryFilesNow() noexcept;

// Writes `data` to `path` through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode);

// Reads a whole file zorv keeps (OpenRegularFile); nullopt when it does not exist. More than
// kMaxInputBytes is refused ("File too large"). Throws NotRegularFile, else std::system_error.
std::optional<std::string> ReadFileIfExists(const std::string& path);

// The most zorv reads from standard input or from a file the user names: no text, filter
// or request body is that long, and more is refused rather than held in memory.
inline constexpr size_t kMaxInputBytes = size_t{16} << 20;

// All that `fd` gives until its end; nullopt when that is more than `max_bytes` (nothing is
// read past the first byte over). Throws std::system_error naming `shown`.
std::optional<std::string> ReadAtMost(int fd, size_t max_bytes, const std::string& shown);

struct BoundedRead {
  enum class Status { Read, Missing, TooLarge, NotRegular };
  Status status = Status::Missing;
  std::string data;  // with Read
};

// The file `path` names, read through ReadAtMost. With `regular_only` nothing can make it wait:
// anything but a regular file (a FIFO, a device) is NotRegular and not read. Other failures
// throw std::system_error.
BoundedRead ReadFileAtMost(const std::string& path, size_t max_bytes, bool regular_only = false);

// Creates a folder and its parents; new folders get `mode`. Throws std::system_error.
void CreateDirectories(const std::string& path, mode_t mode);

// Creates the folder that will hold `path`, when the path names one.
void CreateParentDirectories(const std::string& path, mode_t mode);

}  // namespace zorv
