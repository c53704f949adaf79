#include "restore.hpp"

#include "backups.hpp"
#include "interrupted_write.hpp"
#include "loader.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

Failure<RestoreFailure> RestoreRefused(RestoreFailure::Kind kind, std::string message) {
  return Fail(RestoreFailure{kind, std::nullopt, std::move(message)});
}

// The maps a file holds, when it loads as a Meteor.res.
std::size_t MapCount(const LoadedFile& loaded) { return loaded.scan.records.size(); }

}  // namespace

Result<RestoreReport, RestoreFailure> RestoreBackup(const SaveEnvironment& env,
                                                    const fs::path& file, const fs::path& backup,
                                                    const RestoreOptions& options) {
  using Kind = RestoreFailure::Kind;
  const std::string fileText = PathForMessage(file);
  const std::string backupText = PathForMessage(backup);
  const auto state = env.fs.Inspect(file);
  if (state && state->kind == PathState::Kind::kOther) {
    std::error_code ec;
    return RestoreRefused(Kind::kFileNotRegular,
                          "“" + fileText +
                              (std::filesystem::is_directory(file, ec)
                                   ? "”是一个文件夹，不是Meteor.res文件，不能恢复到这里"
                                   : "”不是普通文件（可能是管道或设备），不能恢复到这里"));
  }
  // The two paths the other way round would write the backup's file over
  // the backup: the file named first is a backup of the second's file, the
  // second no backup at all.
  const bool fileIsBackup =
      OriginOfBackup(file) || ParseBackupName(PathToUtf8(file.filename()), backup.filename());
  const bool backupIsBackup = OriginOfBackup(backup) || LooksLikeBackupName(backup.filename());
  if (fileIsBackup && !backupIsBackup) {
    return RestoreRefused(Kind::kSwapped, "“" + fileText + "”是“" +
                                              PathForMessage(backup.filename()) + "”的备份，而“" +
                                              backupText +
                                              "”不是备份：两个路径的顺序可能反了，要写入的文件在"
                                              "前，备份在后");
  }

  // Locked before either file is read, so that what is checked is what is written.
  auto lock = LockForSave(env, file);
  if (!lock) return Fail(RestoreFailure{Kind::kSave, lock.error(), UserText(lock.error())});

  auto loaded = LoadResFile(backup);
  if (!loaded) {
    return RestoreRefused(loaded.error().kind == LoadError::Kind::kRefused
                              ? Kind::kBackupNotResFile
                              : Kind::kBackupUnreadable,
                          "备份“" + backupText + "”不能用来恢复：" + loaded.error().message);
  }
  if (options.expectedBackup && loaded->identity != *options.expectedBackup) {
    return RestoreRefused(Kind::kBackupChanged, "备份“" + backupText + "”在列出之后被修改或替换了");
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
      return RestoreRefused(Kind::kFileNotResFile,
                            "“" + fileText + "”不是Meteor.res文件，不会用备份覆盖它");
    }
  }
  // A backup without maps would delete every map of the file.
  if (report.mapsAfter == 0 && report.mapsBefore != std::size_t{0} && !options.allowEmpty) {
    return RestoreRefused(
        Kind::kBackupEmpty,
        "备份“" + backupText + "”中没有任何地图，恢复会删除“" + fileText + "”的" +
            (report.mapsBefore ? "全部" + std::to_string(*report.mapsBefore) + "个地图"
                               : "全部地图"));
  }

  auto saved = WriteWithBackup(
      env, file, std::span<const std::uint8_t>(loaded->bytes),
      SaveCheck{.expected = expected, .lock = &*lock, .madeBy = BackupMaker::kRestore});
  if (!saved) return Fail(RestoreFailure{Kind::kSave, saved.error(), UserText(saved.error())});
  report.backupPath = saved->backupPath;
  return report;
}

}  // namespace tessaly
