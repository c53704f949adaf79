#pragma once

// Putting a backup back in place of its file, through the save, so that the
// file is backed up first.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "file_identity.hpp"
#include "result.hpp"
#include "save.hpp"
#include "save_environment.hpp"

namespace tessaly {

// Why RestoreBackup did not restore. Every kind but kSave did nothing.
struct RestoreFailure {
  enum class Kind {
    kFileNotRegular,    // the file is a folder, a pipe or a device
    kSwapped,           // the file is a backup of the backup's file, the backup none
    kBackupUnreadable,  // the backup cannot be read
    kBackupNotResFile,  // the backup is no Meteor.res
    kBackupChanged,     // the backup is not the one the caller listed
    kFileNotResFile,    // the file is no Meteor.res (and no save of it was cut short)
    kBackupEmpty,       // the backup has no map, the file has some
    kSave,              // the save failed: see `save`
  };
  Kind kind = Kind::kSave;
  std::optional<SaveFailure> save;
  std::filesystem::path file;
  std::filesystem::path backup;
  bool fileIsFolder = false;              // kFileNotRegular: a folder, not a pipe or device
  std::optional<LoadError> load;          // kBackupUnreadable, kBackupNotResFile
  std::optional<std::size_t> mapsBefore;  // kBackupEmpty: nothing when the file did not load
};

struct RestoreOptions {
  // Restores a backup without any map over a file that has maps.
  bool allowEmpty = false;
  // The backup as it was when it was listed: one changed since is refused.
  std::optional<FileIdentity> expectedBackup;
};

struct RestoreReport {
  std::filesystem::path file;
  std::filesystem::path backupPath;       // the backup made of `file` first
  std::optional<std::size_t> mapsBefore;  // nothing when the file did not load
  std::size_t mapsAfter = 0;
};

// Writes the bytes of `backup` to `file` through WriteWithBackup (so `file`
// is backed up first, its index line saying that a restore made it), which
// also clears a record of an interrupted write into `file`. Refused, with
// nothing done: a file that is a folder, pipe or device; the two paths the
// wrong way round; a backup that is no Meteor.res or not the one expected; a
// file that is no Meteor.res unless its last save was cut short; a backup
// without maps for a file with maps unless allowed.
[[nodiscard]] Result<RestoreReport, RestoreFailure> RestoreBackup(
    const SaveEnvironment& env, const std::filesystem::path& file,
    const std::filesystem::path& backup, const RestoreOptions& options = {});

}  // namespace tessaly
