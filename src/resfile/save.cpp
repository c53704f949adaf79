#include "save.hpp"

#include "backup_names.hpp"
#include "backups.hpp"
#include "interrupted_write.hpp"
#include "io_reason.hpp"
#include "loader.hpp"
#include "platform.hpp"
#include "temp_names.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

// Copies the file into the first backup name of the folder that is still free:
// taken names are passed over before anything is copied, and a name taken
// while the copy was made (by a save in another folder) moves on to the next.
// Stray temporary files of killed saves go first.
// Once the copy is whole, the folder's index learns which file it was made
// from (a failure there leaves a backup of unknown origin, not a lost one).
Result<fs::path, IoError> CopyToFreeBackupName(FileSystem& files, const fs::path& source,
                                               const fs::path& folder, const std::string& stamp,
                                               const fs::path& fileName, BackupMaker madeBy) {
  files.RemoveStrays(folder);
  IoError last{IoError::Code::kOther, "no free backup name", ""};
  for (int k = 1; k <= 1000; ++k) {
    const fs::path name = PathFromUtf8(BackupName(stamp, k, fileName));
    const fs::path candidate = folder / name;
    if (files.Exists(candidate)) continue;
    const IoStatus copied = files.CopyToNew(source, candidate);
    if (copied) {
      const fs::path index = folder / PathFromUtf8(kBackupIndexName);
      const std::string line = BackupIndexLine(name, OriginPath(source), madeBy);
      (void)files.Append(index, files.Exists(index) ? line : BackupIndexTitle() + line);
      return candidate;
    }
    last = copied.error();
    if (last.code != IoError::Code::kAlreadyExists) break;
  }
  return Fail(last);
}

// Renaming a new file over the old one would hand the file to this user, or
// split it from its other hard links: then the content goes into the file
// itself, once the backup is safe.
bool WritesInPlace(const std::optional<FileFacts>& facts) {
  return facts && (!facts->ownerCanBeKept || facts->links > 1);
}

Failure<SaveFailure> IoFailure(const fs::path& resPath, const IoError& error) {
  return Fail(SaveFailure{SaveFailure::Kind::kIoFailed, FileInUseMessage(resPath), error.detail,
                          error.reason});
}

Failure<SaveFailure> SourceMissing(const fs::path& resPath) {
  return Fail(SaveFailure{SaveFailure::Kind::kSourceMissing, std::string(kSourceMissingMessage),
                          PathForMessage(resPath), ""});
}

Failure<SaveFailure> Changed(const fs::path& resPath, const char* what) {
  return Fail(SaveFailure{SaveFailure::Kind::kChanged, FileInUseMessage(resPath),
                          PathForMessage(resPath) + ": " + what, kReasonChanged});
}

}  // namespace

std::string FileInUseMessage(const fs::path& resPath) {
  return "无法操作“" + ForMessage(PathToUtf8(resPath.filename())) + "”文件！请确认文件是否被占用！";
}

std::string UserText(const SaveFailure& failure) {
  if (failure.reason.empty()) return failure.message;
  return failure.message + "\n" + failure.reason;
}

Result<fs::path, IoError> WriteNewBeside(FileSystem& files, const fs::path& target, Pieces content,
                                         const std::optional<FileFacts>& facts,
                                         const SharedBytes* shared) {
  IoStatus written = Fail(IoError{});
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const fs::path temp = FolderOf(target) / TempFileName(platform::CurrentProcessId());
    written = files.WriteNew(temp, content, facts, shared);
    if (written) return temp;
    if (written.error().code != IoError::Code::kAlreadyExists) break;
  }
  return Fail(written.error());
}

Result<SaveLock, SaveFailure> LockForSave(const SaveEnvironment& env, const fs::path& resPath) {
  FileSystem& files = env.fs;
  const auto exists = files.IsRegularFile(resPath);
  if (!exists) return IoFailure(resPath, exists.error());
  if (!exists.value()) return SourceMissing(resPath);
  const auto target = files.ResolveLinks(resPath);
  if (!target) return IoFailure(resPath, target.error());
  auto folder = files.LockFolder(FolderOf(*target), LockFilesFolder(env));
  if (!folder) return IoFailure(resPath, folder.error());
  SaveLock lock(*target, std::move(folder).value());
  // A file written in place is locked itself as well, so that its saves
  // through hard links in other folders take turns too.
  if (WritesInPlace(files.Facts(*target))) {
    auto file = files.LockFile(*target);
    if (!file) return IoFailure(resPath, file.error());
    lock.AddFileLock(std::move(file).value());
  }
  return lock;
}

Result<SaveReport, SaveFailure> WriteWithBackup(const SaveEnvironment& env, const fs::path& resPath,
                                                std::span<const std::uint8_t> content,
                                                const SaveCheck& check) {
  const std::span<const std::uint8_t> pieces[] = {content};
  return WriteWithBackup(env, resPath, pieces, check);
}

Result<SaveReport, SaveFailure> WriteWithBackup(const SaveEnvironment& env, const fs::path& resPath,
                                                Pieces content, const SaveCheck& check) {
  FileSystem& files = env.fs;
  const auto ioFailure = [&](const IoError& error) { return IoFailure(resPath, error); };

  // From here until the new file is in place no other Tessaly saves this
  // file, so the backup taken below is of the file that this save replaces
  // and every version reported saved is either the file or in a backup.
  std::optional<SaveLock> ownLock;
  SaveLock* lock = check.lock;
  if (lock == nullptr) {
    auto taken = LockForSave(env, resPath);
    if (!taken) return Fail(taken.error());
    lock = &ownLock.emplace(std::move(taken).value());
  }

  // The path must still lead to the file that was read, unchanged; whatever
  // another program put there instead is neither backed up nor replaced.
  const auto state = files.Inspect(resPath);
  if (!state) return ioFailure(state.error());
  if (state->kind == PathState::Kind::kNothing) return SourceMissing(resPath);
  if (state->kind == PathState::Kind::kOther) {
    return ioFailure(IoError{IoError::Code::kOther,
                             PathForMessage(resPath) + ": not a regular file", kReasonChanged});
  }
  const auto target = files.ResolveLinks(resPath);
  if (!target) return ioFailure(target.error());
  if (*target != lock->target()) return Changed(resPath, "leads to another file");
  if (check.expected && state->identity != *check.expected) {
    return Changed(resPath, "changed since it was read");
  }
  const fs::path folder = FolderOf(*target);

  // A file the user may not change is refused before anything is written.
  const auto writable = files.IsWritable(*target);
  if (!writable) return ioFailure(writable.error());
  if (!writable.value()) {
    return ioFailure(IoError{IoError::Code::kPermission, PathForMessage(*target) + ": read-only",
                             kReasonReadOnly});
  }
  const auto facts = files.Facts(*target);
  bool inPlace = WritesInPlace(facts);
  // So is a folder where the new file could be made but never renamed into place.
  if (!inPlace) {
    const auto replaceable = files.AllowsReplace(folder);
    if (!replaceable) return ioFailure(replaceable.error());
    if (!replaceable.value()) {
      return ioFailure(IoError{IoError::Code::kPermission,
                               PathForMessage(folder) + ": append-only or immutable",
                               kReasonNoReplace});
    }
  }
  files.RemoveStrays(folder);
  // Writing into the file itself waits for every other Tessaly process that
  // writes into it; what it wrote meanwhile must not be overwritten unseen.
  const auto lockFileItself = [&]() -> Result<void, SaveFailure> {
    if (lock->holdsFile()) return {};
    auto file = files.LockFile(*target);
    if (!file) return ioFailure(file.error());
    lock->AddFileLock(std::move(file).value());
    const auto now = files.Inspect(*target);
    if (!now) return ioFailure(now.error());
    if (now->identity != state->identity) return Changed(resPath, "written while this save waited");
    return {};
  };
  if (inPlace) {
    if (auto locked = lockFileItself(); !locked) return Fail(locked.error());
  }

  // The backup must exist, whole and flushed, before the original is touched.
  const std::string stamp = TimeStamp(env.clock.LocalNow());
  const fs::path fileName = resPath.filename();
  // The program's folder takes backups only while it is the user's own.
  auto backup =
      platform::IsPrivateFolder(env.programFolder)
          ? CopyToFreeBackupName(files, *target, env.programFolder, stamp, fileName, check.madeBy)
          : Result<fs::path, IoError>(Fail(IoError{
                IoError::Code::kPermission,
                PathForMessage(env.programFolder) + ": not the user's own", kReasonNotPrivate}));
  if (!backup) {
    const IoError first = backup.error();
    const IoStatus made = files.CreatePrivateFolder(env.userBackupFolder);
    if (!made) {
      return ioFailure(
          IoError{made.error().code, first.detail + "; " + made.error().detail, first.reason});
    }
    backup =
        CopyToFreeBackupName(files, *target, env.userBackupFolder, stamp, fileName, check.madeBy);
    if (!backup) {
      return ioFailure(IoError{backup.error().code, first.detail + "; " + backup.error().detail,
                               backup.error().reason});
    }
  }
  const fs::path record = RecordPath(env.userBackupFolder, state->identity);
  // A save that fails leaves the original as it was, so its backup is clutter.
  const auto failed = [&](const IoError& error) {
    files.Remove(*backup);
    return ioFailure(error);
  };
  const auto saved = [&]() -> Result<SaveReport, SaveFailure> {
    files.Remove(record);  // of this save, or of an earlier one that was interrupted
    return SaveReport{*backup};
  };

  if (!inPlace) {
    // What the content shares with the file as it was read comes from the
    // file on disk, now known to be that file.
    std::optional<SharedBytes> shared;
    if (check.expected && !check.loaded.empty()) {
      shared = SharedBytes{*target, check.loaded, *check.expected};
    }
    const auto written =
        WriteNewBeside(files, *target, content, facts, shared ? &*shared : nullptr);
    if (written) {
      if (const IoStatus renamed = files.Rename(*written, *target); !renamed) {
        files.Remove(*written);
        return failed(renamed.error());
      }
      return saved();
    }
    // A folder that takes no new file may still let the file itself be written.
    if (written.error().code != IoError::Code::kPermission) return failed(written.error());
    if (auto locked = lockFileItself(); !locked) {
      files.Remove(*backup);
      return Fail(locked.error());
    }
  }

  // Writing in place cannot be atomic: a record names the file and its backup
  // until the file is flushed, so that a write cut short is never silent. A
  // file whose earlier write was cut short holds damaged bytes, and so does
  // the backup just made of it: the record goes on naming the backup of the
  // last good bytes.
  const fs::path goodBackup = LastGoodBackup(env, state->identity).value_or(*backup);
  const fs::path origin = OriginPath(*target);
  if (IoStatus recorded = WriteRecord(files, env.userBackupFolder, record, origin, goodBackup,
                                      platform::CurrentProcess());
      !recorded) {
    IoError error = recorded.error();
    error.reason = "无法在“" + PathForMessage(env.userBackupFolder) + "”中记录这次保存（" +
                   error.reason + "）";
    return failed(error);
  }
  if (const IoStatus written = files.WriteInPlace(*target, content); !written) {
    // The file may be half written: put the backup's bytes back.
    auto original = ReadWholeFile(*backup);
    if (original) {
      const std::span<const std::uint8_t> old[] = {*original};
      if (files.WriteInPlace(*target, old)) {
        files.Remove(record);
        return failed(written.error());
      }
    }
    // The record stays, without a writer, so that every load of the file says
    // what happened, even while this process lives on.
    (void)WriteRecord(files, env.userBackupFolder, record, origin, goodBackup, {});
    return Fail(SaveFailure{SaveFailure::Kind::kDamaged, FileInUseMessage(resPath),
                            written.error().detail,
                            written.error().reason + "；文件可能已损坏，原文件的备份在“" +
                                PathForMessage(goodBackup, kWholePath) + "”"});
  }
  return saved();
}

}  // namespace tessaly
