#include "save.hpp"

#include <algorithm>
#include <vector>

#include "backup_names.hpp"
#include "backups.hpp"
#include "interrupted_write.hpp"
#include "loader.hpp"
#include "platform.hpp"
#include "temp_names.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

// Renaming a new file over the old one would hand the file to this user, or
// split it from its other hard links: then the content goes into the file
// itself, once the backup is safe.
bool WritesInPlace(const std::optional<FileFacts>& facts) {
  return facts && (!facts->ownerCanBeKept || facts->links > 1);
}

Failure<SaveFailure> IoFailure(const fs::path& resPath, SaveStep step, const IoError& error) {
  return Fail(SaveFailure{
      .kind = SaveFailure::Kind::kIoFailed, .step = step, .file = resPath, .error = error});
}

Failure<SaveFailure> SourceMissing(const fs::path& resPath, SaveStep step) {
  return Fail(
      SaveFailure{.kind = SaveFailure::Kind::kSourceMissing, .step = step, .file = resPath});
}

Failure<SaveFailure> Changed(const fs::path& resPath, SaveStep step, IoProblem what) {
  return Fail(SaveFailure{.kind = SaveFailure::Kind::kChanged,
                          .step = step,
                          .file = resPath,
                          .error = IoError{IoError::Code::kOther, what, {}, resPath}});
}

}  // namespace

Result<NewFile, IoError> WriteNewBeside(FileSystem& files, const fs::path& target, Pieces content,
                                        const std::optional<FileFacts>& facts,
                                        const SharedBytes* shared) {
  WrittenFile written = Fail(IoError{});
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const fs::path temp = FolderOf(target) / TempFileName(platform::CurrentProcessId());
    written = files.WriteNew(temp, content, facts, shared);
    if (written) return NewFile{temp, *written};
    if (written.error().code != IoError::Code::kAlreadyExists) break;
  }
  return Fail(written.error());
}

Result<SaveLock, SaveFailure> LockForSave(const SaveEnvironment& env, const fs::path& resPath) {
  FileSystem& files = env.fs;
  const auto exists = files.IsRegularFile(resPath);
  constexpr SaveStep kStep = SaveStep::kLock;
  if (!exists) return IoFailure(resPath, kStep, exists.error());
  if (!exists.value()) return SourceMissing(resPath, kStep);
  const auto target = files.ResolveLinks(resPath);
  if (!target) return IoFailure(resPath, kStep, target.error());
  auto folder = files.LockFolder(FolderOf(*target), LockFilesFolder(env));
  if (!folder) return IoFailure(resPath, kStep, folder.error());
  SaveLock lock(*target, files.Facts(*target), std::move(folder).value());
  // A file written in place is locked itself as well, so that its saves
  // through hard links in other folders take turns too.
  if (WritesInPlace(lock.facts())) {
    auto file = files.LockFile(*target);
    if (!file) return IoFailure(resPath, kStep, file.error());
    lock.AddFileLock(std::move(file).value());
  }
  return lock;
}

namespace {

// One save, step by step. Each step either goes on or gives the failure the
// save reports; from the backup on, a failure also removes the backup, since
// the original is then as it was.
class Save {
 public:
  Save(const SaveEnvironment& env, const fs::path& resPath, Pieces content, const SaveCheck& check)
      : env_(env), files_(env.fs), resPath_(resPath), content_(content), check_(check) {}

  Result<SaveReport, SaveFailure> Run() {
    if (auto step = TakeLock(); !step) return Fail(step.error());
    if (auto step = CheckTarget(); !step) return Fail(step.error());
    if (auto step = CheckReplaceable(); !step) return Fail(step.error());
    Sweep(FolderOf(target()));
    if (inPlace_) {
      if (auto step = LockFileItself(); !step) return Fail(step.error());
    }
    if (auto step = MakeBackup(); !step) return Fail(step.error());
    if (!inPlace_) {
      const auto replaced = ReplaceWithNewFile();
      if (!replaced) return Fail(replaced.error());
      if (*replaced) return Saved();
      // A folder that takes no new file may still let the file itself be written.
      if (auto step = LockFileItself(); !step) {
        files_.Remove(backup_);
        return Fail(step.error());
      }
    }
    if (auto step = WriteIntoFile(); !step) return Fail(step.error());
    return Saved();
  }

 private:
  using Step = Result<void, SaveFailure>;

  const fs::path& target() const { return lock_->target(); }

  // From here until the new file is in place no other Tessaly saves this
  // file, so the backup taken below is of the file that this save replaces
  // and every version reported saved is either the file or in a backup.
  Step TakeLock() {
    lock_ = check_.lock;
    if (lock_ != nullptr) return {};
    auto taken = LockForSave(env_, resPath_);
    if (!taken) return Fail(taken.error());
    lock_ = &ownLock_.emplace(std::move(taken).value());
    return {};
  }

  // The path must still lead to the file that was read, unchanged; whatever
  // another program put there instead is neither backed up nor replaced.
  Step CheckTarget() {
    const auto state = files_.Inspect(resPath_);
    constexpr SaveStep kStep = SaveStep::kCheck;
    if (!state) return IoFailure(resPath_, kStep, state.error());
    if (state->kind == PathState::Kind::kNothing) return SourceMissing(resPath_, kStep);
    if (state->kind == PathState::Kind::kOther) {
      return IoFailure(resPath_, kStep,
                       IoError{IoError::Code::kOther, IoProblem::kNoLongerRegular, {}, resPath_});
    }
    // A lock the caller took a while ago may name a file that a symbolic link
    // no longer leads to; a lock taken just now resolved the path itself.
    if (!ownLock_) {
      const auto now = files_.ResolveLinks(resPath_);
      if (!now) return IoFailure(resPath_, kStep, now.error());
      if (*now != target()) return Changed(resPath_, kStep, IoProblem::kLeadsElsewhere);
    }
    if (check_.expected && state->identity != *check_.expected) {
      return Changed(resPath_, kStep, IoProblem::kChangedSinceRead);
    }
    identity_ = state->identity;
    return {};
  }

  // A file the user may not change is refused before anything is written;
  // so is a folder where the new file could be made but never renamed into place.
  Step CheckReplaceable() {
    const auto writable = files_.IsWritable(target());
    constexpr SaveStep kStep = SaveStep::kCheck;
    if (!writable) return IoFailure(resPath_, kStep, writable.error());
    if (!writable.value()) {
      return IoFailure(resPath_, kStep,
                       IoError{IoError::Code::kPermission, IoProblem::kReadOnly, {}, target()});
    }
    inPlace_ = WritesInPlace(lock_->facts());
    if (inPlace_) return {};
    const fs::path folder = FolderOf(target());
    const auto replaceable = files_.AllowsReplace(folder);
    if (!replaceable) return IoFailure(resPath_, kStep, replaceable.error());
    if (!replaceable.value()) {
      return IoFailure(resPath_, kStep,
                       IoError{IoError::Code::kPermission, IoProblem::kNoReplace, {}, folder});
    }
    return {};
  }

  // Removes the strays of killed saves from a folder, once per save.
  void Sweep(const fs::path& folder) {
    if (std::find(swept_.begin(), swept_.end(), folder) != swept_.end()) return;
    swept_.push_back(folder);
    files_.RemoveStrays(folder);
  }

  // Writing into the file itself waits for every other Tessaly process that
  // writes into it; what it wrote meanwhile must not be overwritten unseen.
  Step LockFileItself() {
    if (lock_->holdsFile()) return {};
    auto file = files_.LockFile(target());
    constexpr SaveStep kStep = SaveStep::kLock;
    if (!file) return IoFailure(resPath_, kStep, file.error());
    lock_->AddFileLock(std::move(file).value());
    const auto now = files_.Inspect(target());
    if (!now) return IoFailure(resPath_, kStep, now.error());
    if (now->identity != identity_) {
      return Changed(resPath_, kStep, IoProblem::kWrittenMeanwhile);
    }
    return {};
  }

  // Copies the file into the first backup name of the folder that is still free:
  // taken names are passed over before anything is copied, and a name taken
  // while the copy was made (by a save in another folder) moves on to the next.
  // Once the copy is whole, the folder's index learns which file it was made
  // from (a failure there leaves a backup of unknown origin, not a lost one).
  Result<fs::path, IoError> CopyToFreeBackupName(const fs::path& folder, const std::string& stamp) {
    Sweep(folder);
    const fs::path fileName = resPath_.filename();
    IoError last{IoError::Code::kOther, IoProblem::kNoFreeName, {}, {}};
    for (int k = 1; k <= 1000; ++k) {
      const fs::path name = PathFromUtf8(BackupName(stamp, k, fileName));
      const fs::path candidate = folder / name;
      if (files_.Exists(candidate)) continue;
      const IoStatus copied = files_.CopyToNew(target(), candidate);
      if (copied) {
        const fs::path index = folder / PathFromUtf8(kBackupIndexName);
        const std::string line = BackupIndexLine(name, OriginPath(target()), check_.madeBy);
        (void)files_.Append(index, files_.Exists(index) ? line : BackupIndexTitle() + line);
        return candidate;
      }
      last = copied.error();
      if (last.code != IoError::Code::kAlreadyExists) break;
    }
    return Fail(last);
  }

  // The backup must exist, whole and flushed, before the original is touched:
  // in the program's folder while it is the user's own, else in the user's.
  Step MakeBackup() {
    const std::string stamp = TimeStamp(env_.clock.LocalNow());
    auto backup =
        platform::IsPrivateFolder(env_.programFolder)
            ? CopyToFreeBackupName(env_.programFolder, stamp)
            : Result<fs::path, IoError>(Fail(IoError{
                  IoError::Code::kPermission, IoProblem::kNotPrivate, {}, env_.programFolder}));
    if (!backup) {
      SaveFailure failure{.kind = SaveFailure::Kind::kIoFailed,
                          .step = SaveStep::kBackupFolder,
                          .file = resPath_,
                          .firstTry = backup.error()};
      if (const IoStatus made = files_.CreatePrivateFolder(env_.userBackupFolder); !made) {
        failure.error = made.error();
        return Fail(std::move(failure));
      }
      backup = CopyToFreeBackupName(env_.userBackupFolder, stamp);
      if (!backup) {
        failure.step = SaveStep::kBackup;
        failure.error = backup.error();
        return Fail(std::move(failure));
      }
    }
    backup_ = *backup;
    return {};
  }

  // A save that fails leaves the original as it was, so its backup is clutter.
  Failure<SaveFailure> Failed(SaveStep step, const IoError& error) {
    files_.Remove(backup_);
    return IoFailure(resPath_, step, error);
  }

  // Writes the content to a new file beside the target and renames it over
  // the target: true once it is in place; false when the folder takes no new
  // file, so that the content goes into the file itself instead.
  Result<bool, SaveFailure> ReplaceWithNewFile() {
    // What the content shares with the file as it was read comes from the
    // file on disk, now known to be that file.
    std::optional<SharedBytes> shared;
    if (check_.expected && !check_.loaded.empty()) {
      shared = SharedBytes{target(), check_.loaded, *check_.expected};
    }
    const auto written =
        WriteNewBeside(files_, target(), content_, lock_->facts(), shared ? &*shared : nullptr);
    if (!written) {
      if (written.error().code != IoError::Code::kPermission) {
        return Failed(SaveStep::kWriteNew, written.error());
      }
      return false;
    }
    if (const IoStatus renamed = files_.Rename(written->path, target()); !renamed) {
      files_.Remove(written->path);
      return Failed(SaveStep::kRename, renamed.error());
    }
    written_ = written->identity;
    return true;
  }

  // Writing in place cannot be atomic: a record names the file and its backup
  // until the file is flushed, so that a write cut short is never silent. A
  // file whose earlier write was cut short holds damaged bytes, and so does
  // the backup just made of it: the record goes on naming the backup of the
  // last good bytes.
  Step WriteIntoFile() {
    const fs::path record = RecordPath(env_.userBackupFolder, identity_);
    const fs::path goodBackup = LastGoodBackup(env_, identity_).value_or(backup_);
    const fs::path origin = OriginPath(target());
    if (IoStatus recorded = WriteRecord(files_, env_.userBackupFolder, record, origin, goodBackup,
                                        platform::CurrentProcess());
        !recorded) {
      files_.Remove(backup_);
      SaveFailure failure{.kind = SaveFailure::Kind::kIoFailed,
                          .step = SaveStep::kRecord,
                          .file = resPath_,
                          .error = recorded.error()};
      failure.recordFolder = env_.userBackupFolder;
      return Fail(std::move(failure));
    }
    const WrittenFile written = files_.WriteInPlace(target(), content_);
    if (written) {
      written_ = *written;
      return {};
    }
    // The file may be half written: put the backup's bytes back.
    if (auto original = ReadWholeFile(backup_)) {
      const std::span<const std::uint8_t> old[] = {*original};
      if (files_.WriteInPlace(target(), old)) {
        files_.Remove(record);
        return Failed(SaveStep::kWriteInPlace, written.error());
      }
    }
    // The record stays, without a writer, so that every load of the file says
    // what happened, even while this process lives on.
    (void)WriteRecord(files_, env_.userBackupFolder, record, origin, goodBackup, {});
    SaveFailure damaged{.kind = SaveFailure::Kind::kDamaged,
                        .step = SaveStep::kWriteInPlace,
                        .file = resPath_,
                        .error = written.error()};
    damaged.goodBackup = goodBackup;
    return Fail(std::move(damaged));
  }

  // Removes the record of this save, or of an earlier one that was
  // interrupted, and learns whether the file on disk is still the one written.
  SaveReport Saved() {
    files_.Remove(RecordPath(env_.userBackupFolder, identity_));
    SaveReport report{backup_, std::nullopt};
    const auto now = files_.Inspect(target());
    if (written_ && now && now->kind == PathState::Kind::kRegularFile &&
        now->identity == *written_) {
      report.identity = written_;
    }
    return report;
  }

  const SaveEnvironment& env_;
  FileSystem& files_;
  const fs::path& resPath_;
  Pieces content_;
  const SaveCheck& check_;
  std::optional<SaveLock> ownLock_;
  SaveLock* lock_ = nullptr;
  FileIdentity identity_;  // of the file as the checks found it
  bool inPlace_ = false;
  fs::path backup_;
  std::optional<FileIdentity> written_;  // of the new file, as written
  std::vector<fs::path> swept_;
};

}  // namespace

Result<SaveReport, SaveFailure> WriteWithBackup(const SaveEnvironment& env, const fs::path& resPath,
                                                std::span<const std::uint8_t> content,
                                                const SaveCheck& check) {
  const std::span<const std::uint8_t> pieces[] = {content};
  return WriteWithBackup(env, resPath, pieces, check);
}

Result<SaveReport, SaveFailure> WriteWithBackup(const SaveEnvironment& env, const fs::path& resPath,
                                                Pieces content, const SaveCheck& check) {
  return Save(env, resPath, content, check).Run();
}

}  // namespace tessaly
