#pragma once

// The names of backups: made here for a save, and read here again when the
// backups of a file are listed, so that both sides agree on every character.
// "[" stamp "备份]" name for the first backup of a second, "[" stamp "-k备份]"
// name for the k-th (k >= 2), so no backup is ever overwritten.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaly {

// "yyyymmddhhnnss" of a local time.
[[nodiscard]] std::string TimeStamp(const std::tm& local);

// The longest file name a folder takes: 255 bytes on Linux, 255 UTF-16 units
// on Windows (and 255 bytes again for Windows programs run under Wine).
inline constexpr std::size_t kMaxFileNameLength = 255;

// The name of the k-th backup (k >= 1) made in the second `stamp` of the file
// named `fileName`. A name that would pass kMaxFileNameLength is shortened
// before its extension, keeping whole characters.
[[nodiscard]] std::string BackupName(const std::string& stamp, int k,
                                     const std::filesystem::path& fileName);

struct BackupNameParts {
  std::string stamp;
  int sequence = 1;
};

// The stamp and sequence of `name` when it is exactly the name BackupName
// gives them for `fileName` (on Windows, letters A to Z in either case).
[[nodiscard]] std::optional<BackupNameParts> ParseBackupName(const std::string& name,
                                                             const std::filesystem::path& fileName);

// Whether a file name has the form of a backup's name, of whatever file.
[[nodiscard]] bool LooksLikeBackupName(const std::filesystem::path& name);

}  // namespace tessaly
