#pragma once

// The folders and seams a save works with: the file system, the clock, where
// backups, records of writes and lock files go.

#include <filesystem>

#include "file_system.hpp"

namespace tessaly {

// Where backups go: the program's folder, and a folder of the user's for when
// the program's folder cannot take them. The user's folder also keeps the
// records of writes in place (see FindInterruptedWrite) and, unless
// `lockFolder` is given, the lock files of folders that cannot be locked
// themselves.
struct SaveEnvironment {
  FileSystem& fs;
  Clock& clock;
  std::filesystem::path programFolder;
  std::filesystem::path userBackupFolder;
  std::filesystem::path lockFolder;
};

// The environment of the running program: real files, the system clock, the
// folder of the executable, the user's data folder for the application, and
// lock files in $XDG_RUNTIME_DIR/tessaly where there is one.
[[nodiscard]] SaveEnvironment DefaultSaveEnvironment();

// The folder that keeps the lock files of folders that cannot be locked
// themselves: env.lockFolder, or ".locks" in the user's backup folder.
[[nodiscard]] std::filesystem::path LockFilesFolder(const SaveEnvironment& env);

}  // namespace tessaly
