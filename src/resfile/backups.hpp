#pragma once

// Finding the backups that saving made of a file, by the names BackupName
// gives them (backup_names.hpp), in the folders where saving puts them.
//
// A name tells only the file name of the file a backup was made from; two
// installs of the game both have a Meteor.res. So each backup folder keeps an
// index, kBackupIndexName: one line per backup, appended (in one write, and
// flushed) once the backup is whole, naming the file it was made from and
// whether a save or a restore made it. A backup without a line (made before
// there were indexes, copied in by hand, or made by a save killed between the
// copy and the line) is of unknown origin.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_names.hpp"

namespace tessaly {

enum class BackupMaker { kUnknown, kSave, kRestore };

struct BackupFile {
  std::filesystem::path path;
  std::string stamp;  // yyyymmddhhnnss: the local time of the save
  int sequence = 1;   // k of "-k备份]"; 1 for the first backup of its second
  std::uint64_t size = 0;
  // The folder's index names the file the backup was made from (and it is the
  // file asked about); false for a backup of unknown origin.
  bool knownOrigin = false;
  BackupMaker madeBy = BackupMaker::kUnknown;
};

inline constexpr std::string_view kBackupIndexName = "tessaly-backups.txt";

// The path a backup's origin is recorded as: absolute, symbolic links
// followed, so that the same file is named alike from every working folder.
[[nodiscard]] std::filesystem::path OriginPath(const std::filesystem::path& file);

// The index line of a backup named `backupName`, made from `origin` (an OriginPath).
[[nodiscard]] std::string BackupIndexLine(const std::filesystem::path& backupName,
                                          const std::filesystem::path& origin, BackupMaker madeBy);

// The first line of a new index, which says what the file is.
[[nodiscard]] std::string BackupIndexTitle();

struct BackupOrigin {
  std::filesystem::path file;
  BackupMaker madeBy = BackupMaker::kUnknown;
};

// What the index beside `backup` says of it; nothing for a backup of unknown
// origin, or one in a folder that is not the user's own.
[[nodiscard]] std::optional<BackupOrigin> OriginOfBackup(const std::filesystem::path& backup);

// Bytes that could break a line of an index or a record (controls, and '%'
// itself) as %XX, and back.
[[nodiscard]] std::string EscapeLineText(std::string_view text);
[[nodiscard]] std::string UnescapeLineText(std::string_view text);

// The backups of the file at `file` in `folders`, newest first: by stamp,
// then sequence. Those that the index names as made from `file` come with
// knownOrigin; those of unknown origin follow the name alone; backups that the
// index names as made from another file of the same name are left out. A
// folder that is missing, unreadable, given twice or not the user's own is
// skipped; only ordinary files count.
[[nodiscard]] std::vector<BackupFile> FindBackups(
    const std::filesystem::path& file, const std::vector<std::filesystem::path>& folders);

// "2024-05-01 12:00:00" from the stamp, with " (k)" for the k-th backup of a second.
[[nodiscard]] std::string BackupTimeText(const BackupFile& backup);

}  // namespace tessaly
