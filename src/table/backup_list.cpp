/*
 * Describes a file's backups for listing: each one is loaded and compared with the current
 * document's table. BackupsOf finds the backup files in the two save folders and passes them to
 * DescribeBackups, which builds one table index and runs CompareBackup for each file.
 * CompareBackup fills a BackupState with counts and a summary, and also returns the loaded backup
 * and the full diff for callers that restore.
 */
#include "backup_list.hpp"

#include <utility>

namespace tessaly {

BackupComparison CompareBackup(const Document& current, const TableIndex& now,
                               const BackupFile& file) {
  BackupComparison result;
  BackupState& state = result.state;
  state.file = file;
  auto loaded = LoadDocument(file.path);
  // When the load fails, only `file` and `error` are set. The counts stay 0, `backup` stays empty
  // and the diff is left default.
  if (!loaded) {
    state.error = loaded.error();
    return result;
  }
  state.identity = loaded->identity;
  result.diff = CompareTables(loaded->table, now);
  const TableDiff& diff = result.diff;
  state.maps = loaded->table.DisplayCount();
  state.added = diff.added.size();
  state.removed = diff.removed.size();
  state.changed = diff.changed.size();
  state.moved = diff.moved.size();
  state.headerDiffers = HeaderDiffers(*loaded, current);
  state.summary = DiffSummary(diff, state.headerDiffers);
  // The document is moved out last, after every read of `loaded`.
  result.backup = std::move(loaded).value();
  return result;
}

std::vector<BackupState> DescribeBackups(const Document& current,
                                         const std::vector<BackupFile>& backups) {
  // The index of the current table is built once and shared by every comparison.
  const TableIndex now(current.table);
  std::vector<BackupState> states;
  states.reserve(backups.size());
  for (const BackupFile& file : backups) {
    // Only the state is kept. Each loaded backup and its diff are dropped before the next load, so
    // one backup is held at a time.
    states.push_back(std::move(CompareBackup(current, now, file).state));
  }
  return states;
}

std::vector<std::filesystem::path> BackupFolders(const SaveEnvironment& env) {
  return {env.programFolder, env.userBackupFolder};
}

std::vector<BackupState> BackupsOf(const Document& current, const SaveEnvironment& env) {
  return DescribeBackups(current, FindBackups(current.resPath, BackupFolders(env)));
}

}  // namespace tessaly
