#pragma once

// What saving needs from the file system and the clock, as small interfaces
// so that tests can fix the time and make any step fail. The machine's own
// file system and clock implement them (RealFileSystem, SystemClock).

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "file_identity.hpp"
#include "io_error.hpp"
#include "result.hpp"

namespace tessaly {

// What a replacement file takes over from the file it replaces.
struct FileFacts {
  std::filesystem::perms perms = std::filesystem::perms::unknown;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 1;
  // A new file made by this process can be given the owner and group above
  // (always for root; for others only their own file, in one of their groups).
  bool ownerCanBeKept = true;
};

// Held while a save runs: of a folder (other Tessaly processes that save in
// it wait) or of one file (other Tessaly processes that write into that file
// wait). Released when destroyed.
class FsLock {
 public:
  virtual ~FsLock() = default;
};

// Bytes a new file shares with the file it replaces: `bytes` were read from
// `file` while it had `identity`. A piece of the new content lying inside
// `bytes` may be copied from the file, at the same offset, by the kernel
// (no pass through this process's memory), as long as the file keeps that
// identity.
struct SharedBytes {
  std::filesystem::path file;
  std::span<const std::uint8_t> bytes;
  FileIdentity identity;
};

// What a path leads to once symbolic links are followed.
struct PathState {
  enum class Kind { kNothing, kRegularFile, kOther };
  Kind kind = Kind::kNothing;
  FileIdentity identity;  // of a regular file
};

// What a write gives: the identity of the file right after it was written
// and flushed, before anyone else could change it; nothing where the system
// does not tell.
using WrittenFile = Result<std::optional<FileIdentity>, IoError>;

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Whether an ordinary (regular) file is at the path, following symbolic links;
  // a folder or a device counts as no file.
  [[nodiscard]] virtual Result<bool, IoError> IsRegularFile(const std::filesystem::path& p) = 0;
  // What the path leads to now, and the identity of a regular file there.
  [[nodiscard]] virtual Result<PathState, IoError> Inspect(const std::filesystem::path& p) = 0;
  // Whether anything has the name, a dangling symbolic link included.
  [[nodiscard]] virtual bool Exists(const std::filesystem::path& p) = 0;
  // The file a path finally names once symbolic links are followed.
  [[nodiscard]] virtual Result<std::filesystem::path, IoError> ResolveLinks(
      const std::filesystem::path& p) = 0;
  // Whether this program may change the file: write permission on Linux (a
  // file nobody may write, such as 0444, counts as read-only even for root),
  // on Windows no read-only attribute and no other program holding it open
  // against writers. False comes with no error; an error means it is unknown.
  [[nodiscard]] virtual Result<bool, IoError> IsWritable(const std::filesystem::path& p) = 0;
  // Mode, owner, group and link count of a file; nothing when unknown.
  [[nodiscard]] virtual std::optional<FileFacts> Facts(const std::filesystem::path& p) = 0;
  // Waits (a bounded time) until no other Tessaly process saves in `folder`.
  // Where the folder itself cannot be locked (it may not be read), a lock file
  // named by the folder's identity in `lockFiles` stands for it.
  [[nodiscard]] virtual Result<std::unique_ptr<FsLock>, IoError> LockFolder(
      const std::filesystem::path& folder, const std::filesystem::path& lockFiles) = 0;
  // Waits (a bounded time) until no other Tessaly process writes into `file`.
  [[nodiscard]] virtual Result<std::unique_ptr<FsLock>, IoError> LockFile(
      const std::filesystem::path& file) = 0;
  // Whether a file in `folder` can be replaced by renaming another over it:
  // not in a folder marked append-only or immutable.
  [[nodiscard]] virtual Result<bool, IoError> AllowsReplace(
      const std::filesystem::path& folder) = 0;
  // Removes the temporary files that a save killed half way left in `folder`
  // (only our own naming pattern, only of processes that are gone).
  virtual void RemoveStrays(const std::filesystem::path& folder) = 0;
  // Creates the folder and its missing parents private to the user, and fails
  // unless the folder is the user's own (platform::IsPrivateFolder): a folder
  // that keeps backups, records or locks is never one another user may write.
  [[nodiscard]] virtual IoStatus CreatePrivateFolder(const std::filesystem::path& dir) = 0;
  // Appends `line` to the file (made, private to the user, when missing) in
  // one write, and flushes it; a file that is not the user's own is refused.
  [[nodiscard]] virtual IoStatus Append(const std::filesystem::path& file,
                                        std::string_view line) = 0;
  // Copies the ordinary file `from` to `to` whole or not at all: the copy is
  // written and flushed without a name (or under a temporary one), given the
  // permission bits of `from`, and named `to` only then. Fails with
  // kAlreadyExists rather than replace `to`.
  [[nodiscard]] virtual IoStatus CopyToNew(const std::filesystem::path& from,
                                           const std::filesystem::path& to) = 0;
  // Creates `to` (kAlreadyExists if it is there) holding `bytes`, flushed, with
  // the mode, owner and group of `facts` where given, taking what it can from
  // `shared` (when given; it fails if that file changes meanwhile). Nothing
  // is left on failure. Gives the identity of the file as written, when the
  // system tells it.
  [[nodiscard]] virtual WrittenFile WriteNew(const std::filesystem::path& to, Pieces bytes,
                                             const std::optional<FileFacts>& facts,
                                             const SharedBytes* shared) = 0;
  // Writes `bytes` over the existing file itself (same file, owner, links and
  // attributes; a symbolic link is refused), cuts it to their length and
  // flushes it. Gives the identity of the file as written, when known.
  [[nodiscard]] virtual WrittenFile WriteInPlace(const std::filesystem::path& file,
                                                 Pieces bytes) = 0;
  // Replaces `to` with `from` in one step, and flushes the folder. On Windows through ReplaceFileW,
  // which keeps the replaced file's attributes, creation time and access
  // control list, with a plain rename where that is refused.
  [[nodiscard]] virtual IoStatus Rename(const std::filesystem::path& from,
                                        const std::filesystem::path& to) = 0;
  // Removes a file, quietly; used to clean up after a failure.
  virtual void Remove(const std::filesystem::path& p) = 0;
};

// The real file system of the machine.
[[nodiscard]] FileSystem& RealFileSystem();

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual std::tm LocalNow() = 0;
};

[[nodiscard]] Clock& SystemClock();

// The folder a path lies in; "." for a bare name.
[[nodiscard]] inline std::filesystem::path FolderOf(const std::filesystem::path& p) {
  return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

}  // namespace tessaly
