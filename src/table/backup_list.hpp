#pragma once

// The backups of an open file as tessaly-cli's backups and the editor list
// them: each loaded once and compared with the current table.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resfile/backups.hpp"
#include "resfile/save.hpp"
#include "table/document.hpp"
#include "table/table_diff.hpp"

namespace tessaly {

struct BackupState {
  BackupFile file;
  std::optional<LoadError> error;  // why the backup does not load, when it does not
  // The backup as it was read, so that a restore can check it is still the same.
  std::optional<FileIdentity> identity;
  std::size_t maps = 0;
  // From the backup to the current table.
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t changed = 0;
  std::size_t moved = 0;
  bool headerDiffers = false;
  std::string summary;  // DiffSummary: "+2 −1 ~3"
};

// One backup compared with the current table: its state, and when it loads,
// the backup itself and its differences.
struct BackupComparison {
  BackupState state;
  std::optional<Document> backup;
  TableDiff diff;
};

// Loads the backup `file` and compares it with `current`, whose table `now`
// indexes.
[[nodiscard]] BackupComparison CompareBackup(const Document& current, const TableIndex& now,
                                             const BackupFile& file);

// Loads each backup once, one at a time, and compares its table with that of
// `current` (a file as loaded, or a table being edited).
[[nodiscard]] std::vector<BackupState> DescribeBackups(const Document& current,
                                                       const std::vector<BackupFile>& backups);

// The folders a save puts backups in: the program folder, then the user's.
[[nodiscard]] std::vector<std::filesystem::path> BackupFolders(const SaveEnvironment& env);

// The backups of `current`'s file in the program folder and the user's backup
// folder of `env`, newest first, described.
[[nodiscard]] std::vector<BackupState> BackupsOf(const Document& current,
                                                 const SaveEnvironment& env);

}  // namespace tessaly
