#pragma once

// The backups of the open file read one at a time, for a list that fills as
// they come in while the window goes on. The reader works on a copy of the
// document taken when it is made, so it can run on another thread than the
// session's and shares nothing with it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "resfile/backups.hpp"
#include "table/backup_list.hpp"
#include "table/document.hpp"

namespace tessaly {

// The lines about maps the differences of one backup list at most; the
// command line's diff lists them all.
inline constexpr std::size_t kBackupDetailLines = 2000;

// One backup as the backups window shows it.
struct ReadBackup {
  BackupState state;
  // From the backup to the table, in the words of diff (DiffText); the
  // reason it does not load when it does not.
  std::string differences;
};

class BackupReader {
 public:
  // `current` as it is now; `folders` those BackupFolders names.
  BackupReader(Document current, std::vector<std::filesystem::path> folders);
  BackupReader(const BackupReader&) = delete;
  BackupReader& operator=(const BackupReader&) = delete;

  // Finds the backups of the file and reads them one at a time, newest
  // first: `found` hears how many there are before the first is read, and
  // `read` gets each as soon as it is read; it stops the reading by
  // returning false.
  void ReadAll(const std::function<void(std::size_t)>& found,
               const std::function<bool(ReadBackup)>& read) const;

 private:
  Document current_;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace tessaly
