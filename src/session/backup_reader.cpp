/*
 * Reads the backups of a document one at a time, comparing each with the reader's own copy of the
 * document, and hands each result to the caller as soon as it is ready.
 */
#include "session/backup_reader.hpp"

#include <utility>

#include "session/messages.hpp"
#include "table/table_diff.hpp"

namespace tessaly {

BackupReader::BackupReader(Document current, std::vector<std::filesystem::path> folders)
    : current_(std::move(current)), folders_(std::move(folders)) {}

void BackupReader::ReadAll(const std::function<void(std::size_t)>& found,
                           const std::function<bool(ReadBackup)>& read) const {
  const std::vector<BackupFile> files = FindBackups(current_.resPath, folders_);
  found(files.size());
  // The index of the current table is built once and reused for every backup compared.
  const TableIndex now(current_.table);
  for (const BackupFile& file : files) {
    BackupComparison compared = CompareBackup(current_, now, file);
    ReadBackup backup{.state = std::move(compared.state), .differences = {}};
    // A backup that loaded gets its differences from the current document; one that failed gets
    // its error text; otherwise the text stays empty.
    if (compared.backup) {
      backup.differences = DiffText(*compared.backup, current_, compared.diff,
                                    backup.state.headerDiffers, kBackupDetailLines);
    } else if (backup.state.error) {
      backup.differences = BackupErrorText(*backup.state.error);
    }
    // Returning false stops the loop, so the backups not yet read are never compared.
    if (!read(std::move(backup))) return;
  }
}

}  // namespace tessaly
