#pragma once

// Writing a new Meteor.res over the old one, after a backup copy of the old
// one. Every file-system step and the clock go through the interfaces of
// file_system.hpp, so tests can fix the time and make any step fail.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "backups.hpp"
#include "file_system.hpp"
#include "loader.hpp"
#include "result.hpp"
#include "save_environment.hpp"

namespace tessaly {

// The steps of a save, as a failure names the one that failed.
enum class SaveStep {
  kLock,          // finding the file and locking its folder (or the file itself)
  kCheck,         // checking that the path leads to the file read, and may be replaced
  kBackup,        // copying the file to a backup
  kBackupFolder,  // making the user's backup folder, after the program's folder failed
  kWriteNew,      // writing the new file beside the old one
  kRename,        // renaming the new file over the old one
  kRecord,        // recording a write into the file itself
  kWriteInPlace,  // writing into the file itself
  kReload,        // reading the saved file again (SaveDocument)
};

struct SaveFailure {
  enum class Kind {
    kSourceMissing,  // no ordinary file at the path: nothing was done
    kIoFailed,       // a file-system step failed; the original is unchanged
    kChanged,        // the file is no longer the one that was read: nothing was done
    kDamaged,        // a write into the file itself failed and could not be undone
    kReloadFailed,   // the file was written but could not be read back
  };
  Kind kind = Kind::kIoFailed;
  SaveStep step = SaveStep::kLock;
  std::filesystem::path file;  // the path the save was asked to write
  // What failed (kIoFailed, kChanged, kDamaged); with kBackup and
  // kBackupFolder, the try in the user's folder after `firstTry` in the
  // program's folder failed.
  std::optional<IoError> error;
  std::optional<IoError> firstTry;
  std::filesystem::path recordFolder;  // kRecord: the folder that did not take the record
  std::filesystem::path goodBackup;    // kDamaged: the backup of the last good bytes
  std::optional<LoadError> reload;     // kReloadFailed: why the file did not read again
};

struct SaveReport {
  std::filesystem::path backupPath;
  // The new file as the save left it, when the file system told its identity
  // and the path still led to that file, unchanged, once it was in place.
  std::optional<FileIdentity> identity;
};

// The locks a save of one file holds: its folder's, and the file's own while
// the file is written in place. Taken before the file is loaded, they make
// loading, checking and saving one step against other Tessaly processes.
// The lock also keeps what it learnt of the file, which the save goes on with:
// the file the path names once symbolic links are followed, and its facts.
class SaveLock {
 public:
  SaveLock(std::filesystem::path target, std::optional<FileFacts> facts,
           std::unique_ptr<FsLock> folder)
      : target_(std::move(target)), facts_(std::move(facts)), folder_(std::move(folder)) {}
  // The file the path named (symbolic links followed) when the lock was taken.
  [[nodiscard]] const std::filesystem::path& target() const { return target_; }
  // Its mode, owner, group and link count then; nothing when unknown.
  [[nodiscard]] const std::optional<FileFacts>& facts() const { return facts_; }
  [[nodiscard]] bool holdsFile() const { return file_ != nullptr; }
  void AddFileLock(std::unique_ptr<FsLock> file) { file_ = std::move(file); }

 private:
  std::filesystem::path target_;
  std::optional<FileFacts> facts_;
  std::unique_ptr<FsLock> folder_;
  std::unique_ptr<FsLock> file_;
};

// A file written beside another under a temporary name, and its identity as
// written when known.
struct NewFile {
  std::filesystem::path path;
  std::optional<FileIdentity> identity;
};

// Writes `content` to a new file under a temporary name in the folder of
// `target` (WriteNew, so it is flushed and has the mode, owner and group of
// `facts` where given), ready to be renamed over `target`.
[[nodiscard]] Result<NewFile, IoError> WriteNewBeside(FileSystem& files,
                                                      const std::filesystem::path& target,
                                                      Pieces content,
                                                      const std::optional<FileFacts>& facts,
                                                      const SharedBytes* shared = nullptr);

// Waits for other Tessaly saves of the file at `resPath` and locks it for
// this one (see SaveLock).
[[nodiscard]] Result<SaveLock, SaveFailure> LockForSave(const SaveEnvironment& env,
                                                        const std::filesystem::path& resPath);

// How a save checks the file it replaces.
struct SaveCheck {
  // The identity of the file when it was read: the save is refused (kChanged)
  // unless the path still leads to that file, unchanged. Nothing skips the check.
  std::optional<FileIdentity> expected;
  // The bytes read from that file, which the new content may share with it.
  std::span<const std::uint8_t> loaded;
  // A lock the caller took before loading; otherwise the save takes its own.
  SaveLock* lock = nullptr;
  // What the backup's index line says made it.
  BackupMaker madeBy = BackupMaker::kSave;
};

// Saves `content` at `resPath`. With the folder locked against other Tessaly
// saves, and the path checked to lead to the file that was read, it copies
// the file on disk to a new backup (whole or not at all),
// then writes the content to a new file in the same folder with the old
// file's mode, owner and group, flushes it and renames it over the original
// (or over the file a symbolic link names, keeping the link). Where the owner
// cannot be kept that way, or the file has further hard links, the content is
// written into the file itself once the backup is safe, under a record of the
// write (see FindInterruptedWrite) that goes once the file is flushed. A
// read-only file, or a folder where the new file could not be renamed into
// place, is refused before anything is written. On any failure but kDamaged
// the original is byte-identical and neither a temporary file nor the new
// backup is left. A successful save removes any record of an interrupted
// write into the file it replaced, and reports the new file's identity.
[[nodiscard]] Result<SaveReport, SaveFailure> WriteWithBackup(const SaveEnvironment& env,
                                                              const std::filesystem::path& resPath,
                                                              Pieces content,
                                                              const SaveCheck& check = {});
[[nodiscard]] Result<SaveReport, SaveFailure> WriteWithBackup(const SaveEnvironment& env,
                                                              const std::filesystem::path& resPath,
                                                              std::span<const std::uint8_t> content,
                                                              const SaveCheck& check = {});

}  // namespace tessaly
