#pragma once

// Records of writes into a file itself. Writing in place cannot be atomic, so
// a save names the file and the backup of its old bytes in a record, kept in
// the user's backup folder until the file is flushed: a write cut short is
// found on the next load, never silent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "file_identity.hpp"
#include "file_system.hpp"
#include "platform.hpp"
#include "save_environment.hpp"

namespace tessaly {

// A write into a file itself that did not finish: the file may hold part of
// the new content over the old; the backup holds the old.
struct InterruptedWrite {
  std::filesystem::path file;    // absolute, as the save named it
  std::filesystem::path backup;  // the last good content
  std::filesystem::path record;  // the record itself
  bool backupExists = true;
};

// The record of an interrupted write into the file `path` leads to, kept in
// env.userBackupFolder, when the process that wrote is gone; nothing when
// there is none (or its writer still runs). A record counts only while the
// record folder and the record are the user's own and the path it names
// leads to that very file. A file that holds its backup's bytes again is
// whole: its record is removed, and nothing is returned.
[[nodiscard]] std::optional<InterruptedWrite> FindInterruptedWrite(
    const SaveEnvironment& env, const std::filesystem::path& path);

// The user takes the file as it is: the record goes, and the file is no
// longer refused. The backup stays.
void AcceptInterruptedWrite(const SaveEnvironment& env, const InterruptedWrite& write);

// The path of the record of writes into the file with `file`'s identity, in
// `folder`: named by the file's volume and index, so that every hard link of
// the file finds the same record.
[[nodiscard]] std::filesystem::path RecordPath(const std::filesystem::path& folder,
                                               const FileIdentity& file);

// Puts the record that `writer` writes into `file` (an OriginPath), whose
// last good bytes `backup` holds, at `record` in `folder`, flushed, replacing
// an older one. A writer of process 0 is none: the record of a write that
// failed and could not be undone, which stands while its process lives on.
[[nodiscard]] IoStatus WriteRecord(FileSystem& files, const std::filesystem::path& folder,
                                   const std::filesystem::path& record,
                                   const std::filesystem::path& file,
                                   const std::filesystem::path& backup,
                                   const platform::ProcessStamp& writer);

// The backup that a record of an earlier write into the file with `identity`
// names, while it exists: the file, and any backup made of it since, may hold
// damaged bytes, and that backup holds the last good ones.
[[nodiscard]] std::optional<std::filesystem::path> LastGoodBackup(const SaveEnvironment& env,
                                                                  const FileIdentity& identity);

}  // namespace tessaly
