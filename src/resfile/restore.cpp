#include "restore.hpp"

#include "backups.hpp"
#include "interrupted_write.hpp"
#include "loader.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

Failure<RestoreFailure> Refused(RestoreFailure::Kind kind, const fs::path& file,
                                const fs::path& backup) {
  return Fail(RestoreFailure{.kind = kind, .file = file, .backup = backup});
}

// The maps a file holds, when it loads as a Meteor.res.
std::size_t MapCount(const LoadedFile& loaded) { return loaded.scan.records.size(); }

}  // namespace

Result<RestoreReport, RestoreFailure> RestoreBackup(const SaveEnvironment& env,
                                                    const fs::path& file, const fs::path& backup,
                                                    const RestoreOptions& options) {
  using Kind = RestoreFailure::Kind;
  const auto state = env.fs.Inspect(file);
  if (state && state->kind == PathState::Kind::kOther) {
    std::error_code ec;
    auto refused = Refused(Kind::kFileNotRegular, file, backup);
    refused.error.fileIsFolder = fs::is_directory(file, ec);
    return refused;
  }
  // The two paths the other way round would write the backup's file over
  // the backup: the file named first is a backup of the second's file, the
  // second no backup at all.
  const bool fileIsBackup =
      OriginOfBackup(file) || ParseBackupName(PathToUtf8(file.filename()), backup.filename());
  const bool backupIsBackup = OriginOfBackup(backup) || LooksLikeBackupName(backup.filename());
  if (fileIsBackup && !backupIsBackup) {
    return Refused(Kind::kSwapped, file, backup);
  }

  // Locked before either file is read, so that what is checked is what is written.
  auto lock = LockForSave(env, file);
  if (!lock) return Fail(RestoreFailure{.kind = Kind::kSave, .save = lock.error()});

  auto loaded = LoadResFile(backup);
  if (!loaded) {
    auto refused =
        Refused(loaded.error().kind == LoadError::Kind::kRefused ? Kind::kBackupNotResFile
                                                                 : Kind::kBackupUnreadable,
                file, backup);
    refused.error.load = loaded.error();
    return refused;
  }
  if (options.expectedBackup && loaded->identity != *options.expectedBackup) {
    return Refused(Kind::kBackupChanged, file, backup);
  }

  RestoreReport report{file, {}, std::nullopt, MapCount(*loaded)};
  std::optional<FileIdentity> expected = state && state->kind == PathState::Kind::kRegularFile
                                             ? std::optional(state->identity)
                                             : std::nullopt;
  if (expected) {
    // Only a Meteor.res is overwritten, or a file whose last save was cut short.
    const auto current = LoadResFile(file);
    if (current) {
      report.mapsBefore = MapCount(*current);
      expected = current->identity;
    } else if (current.error().kind == LoadError::Kind::kRefused &&
               !FindInterruptedWrite(env, file)) {
      return Refused(Kind::kFileNotResFile, file, backup);
    }
  }
  // A backup without maps would delete every map of the file.
  if (report.mapsAfter == 0 && report.mapsBefore != std::size_t{0} && !options.allowEmpty) {
    auto refused = Refused(Kind::kBackupEmpty, file, backup);
    refused.error.mapsBefore = report.mapsBefore;
    return refused;
  }

  auto saved = WriteWithBackup(
      env, file, std::span<const std::uint8_t>(loaded->bytes),
      SaveCheck{.expected = expected, .lock = &*lock, .madeBy = BackupMaker::kRestore});
  if (!saved) return Fail(RestoreFailure{.kind = Kind::kSave, .save = saved.error()});
  report.backupPath = saved->backupPath;
  return report;
}

}  // namespace tessaly
