/*
 * Keeps one small text record per file being written in place, in the user's backup folder, naming
 * the file, its backup and the writing process. WriteRecord writes the text under a temporary name
 * and then renames it to the record path. FindRecord reads a record back only from a private
 * folder, and only while the path it names still leads to a file of the same identity.
 * FindInterruptedWrite then ignores a record whose writer still runs and removes one whose file
 * again matches its backup byte for byte. LastGoodBackup and AcceptInterruptedWrite act on that
 * same record.
 */
#include "interrupted_write.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "backups.hpp"
#include "decimal.hpp"
#include "loader.hpp"
#include "temp_names.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

// One small text file per file, with a value per line, bytes that could
// break a line written as %XX.
constexpr std::string_view kRecordTitle =
    "Tessaly: a write into this file has not finished while this record exists";

// Paths are escaped so that a newline in a path cannot end its line early. The process line holds
// the id and the start time separated by one blank, for example "process=412 9001".
std::string RecordText(const fs::path& file, const fs::path& backup,
                       const platform::ProcessStamp& writer) {
  return std::string(kRecordTitle) + "\nfile=" + EscapeLineText(PathToUtf8(file)) +
         "\nbackup=" + EscapeLineText(PathToUtf8(backup)) +
         "\nprocess=" + std::to_string(writer.id) + " " + std::to_string(writer.started) + "\n";
}

struct Record {
  InterruptedWrite write;
  platform::ProcessStamp writer;
  std::uint64_t backupSize = 0;  // when the backup exists
};

// Lines are read one by one, and unknown lines such as the title are skipped. A later line with
// the same key overwrites an earlier one. All three keys must appear and the id must parse as a
// decimal, or nothing is returned. A missing or bad start time becomes 0, which means unknown.
std::optional<Record> ParseRecord(std::string_view text) {
  Record record;
  bool file = false;
  bool backup = false;
  bool process = false;
  while (!text.empty()) {
    // On a last line without a newline, find gives npos, which min clamps to the end of the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // Adding 1 skips the newline. The clamp makes the last line empty the text, which ends the
    // loop.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with("file=")) {
      record.write.file = PathFromUtf8(UnescapeLineText(line.substr(5)));
      file = true;
    } else if (line.starts_with("backup=")) {
      record.write.backup = PathFromUtf8(UnescapeLineText(line.substr(7)));
      backup = true;
    } else if (line.starts_with("process=")) {
      const std::string_view numbers = line.substr(8);
      // With no blank, the whole value is the id and the start time is parsed from an empty view.
      const std::size_t blank = std::min(numbers.find(' '), numbers.size());
      const auto id = ParseDecimal(numbers.substr(0, blank));
      record.writer.id = id.value_or(0);
      record.writer.started =
          ParseDecimal(numbers.substr(std::min(blank + 1, numbers.size()))).value_or(0);
      process = id.has_value();
    }
  }
  if (!file || !backup || !process) return std::nullopt;
  return record;
}

// The record of the file with `identity`, when the record folder and the
// record are the user's own and the path the record names still leads to
// that file: a record of a file since deleted says nothing of a new file
// that was given its number.
std::optional<Record> FindRecord(const SaveEnvironment& env, const FileIdentity& identity) {
  if (!platform::IsPrivateFolder(env.userBackupFolder)) return std::nullopt;
  const fs::path path = RecordPath(env.userBackupFolder, identity);
  // At most 64 KiB are read, so a larger record counts as none.
  const auto text = platform::ReadOwnFile(path, 1U << 16);
  if (!text) return std::nullopt;
  auto record = ParseRecord(*text);
  if (!record) return std::nullopt;
  const auto named = env.fs.Inspect(record->write.file);
  if (!named || named->kind != PathState::Kind::kRegularFile ||
      !named->identity.SameFile(identity)) {
    return std::nullopt;
  }
  record->write.record = path;
  const auto kept = env.fs.Inspect(record->write.backup);
  // Only a regular file at the backup path counts as the backup. Its size comes from this same
  // inspection, so FindInterruptedWrite can skip the byte comparison when sizes differ.
  record->write.backupExists = kept && kept->kind == PathState::Kind::kRegularFile;
  if (record->write.backupExists) record->backupSize = kept->identity.size;
  return record;
}

}  // namespace

// Example: volume 3 and index 77 give "tessaly-interrupted-3-77.txt" inside `folder`.
fs::path RecordPath(const fs::path& folder, const FileIdentity& file) {
  return folder / ("tessaly-interrupted-" + std::to_string(file.volume) + "-" +
                   std::to_string(file.index) + ".txt");
}

IoStatus WriteRecord(FileSystem& files, const fs::path& folder, const fs::path& record,
                     const fs::path& file, const fs::path& backup,
                     const platform::ProcessStamp& writer) {
  // The folder must exist before stray files are removed from it and the temporary file is written
  // into it.
  if (IoStatus made = files.CreatePrivateFolder(folder); !made) return made;
  files.RemoveStrays(folder);
  const std::string text = RecordText(file, backup, writer);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const std::span<const std::uint8_t> pieces[] = {bytes};
  // The temporary name comes from this process's id, not from `writer`, whose id may be 0.
  const fs::path temp = folder / TempFileName(platform::CurrentProcess().id);
  if (const WrittenFile written = files.WriteNew(temp, pieces, std::nullopt, nullptr); !written) {
    return Fail(written.error());
  }
  // If the rename fails, the temporary file is removed so that it is not left beside the records.
  if (IoStatus renamed = files.Rename(temp, record); !renamed) {
    files.Remove(temp);
    return renamed;
  }
  return {};
}

// Unlike FindInterruptedWrite, this counts a record even while its writer still runs.
std::optional<fs::path> LastGoodBackup(const SaveEnvironment& env, const FileIdentity& identity) {
  const auto earlier = FindRecord(env, identity);
  if (!earlier || !earlier->write.backupExists) return std::nullopt;
  return earlier->write.backup;
}

std::optional<InterruptedWrite> FindInterruptedWrite(const SaveEnvironment& env,
                                                     const fs::path& path) {
  const auto state = env.fs.Inspect(path);
  if (!state || state->kind != PathState::Kind::kRegularFile) return std::nullopt;
  const auto record = FindRecord(env, state->identity);
  // While the writer lives, the write may still be under way, so the record is not reported.
  if (!record || platform::IsRunning(record->writer)) return std::nullopt;
  // A file that holds its backup's bytes again (put back by hand) is whole.
  if (record->write.backupExists && record->backupSize == state->identity.size) {
    if (const auto old = ReadWholeFile(record->write.backup)) {
      const std::span<const std::uint8_t> pieces[] = {*old};
      if (const auto same = ReadBack(path, pieces); same && *same) {
        // The result of the removal is ignored: the file counts as whole either way.
        env.fs.Remove(record->write.record);
        return std::nullopt;
      }
    }
  }
  return record->write;
}

void AcceptInterruptedWrite(const SaveEnvironment& env, const InterruptedWrite& write) {
  env.fs.Remove(write.record);
}

}  // namespace tessaly
