#pragma once

// The editing session both front ends share: the open document, its undo
// history with the point where it was last saved, and the save, restore and
// open sequences with the questions they ask on the way. The editor's window
// maps its widgets to a session and shows its answers; tessaly-cli runs the
// same sequences with answers fixed by its options.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "resfile/interrupted_write.hpp"
#include "resfile/restore.hpp"
#include "resfile/result.hpp"
#include "resfile/save.hpp"
#include "session/backup_reader.hpp"
#include "table/backup_list.hpp"
#include "table/document.hpp"
#include "table/edit.hpp"
#include "table/history.hpp"

namespace tessaly {

// The questions a session asks before it goes on. Each is answered yes or no.
struct OverwriteChangedQuestion {
  std::filesystem::path file;  // changed or replaced by another program since it was read
};
struct RestoreQuestion {
  std::filesystem::path file;
  BackupState backup;  // as listed
};
struct ChangedBackupQuestion {
  BackupState backup;  // as it is now, changed or replaced since it was listed
};
struct EmptyBackupQuestion {
  RestoreFailure refusal;  // kBackupEmpty
};
using Question = std::variant<OverwriteChangedQuestion, RestoreQuestion, ChangedBackupQuestion,
                              EmptyBackupQuestion>;

// What to do with a file whose last write into it was cut short.
enum class InterruptedChoice {
  kRestore,   // put the backup of good bytes back first (only while it exists)
  kAccept,    // take the file as it is from now on
  kReadOnly,  // read it as it is, only to compare, and decide later
  kStop,      // do not open it
};

// Asks the user, or answers for a script.
class Confirm {
 public:
  virtual ~Confirm() = default;
  [[nodiscard]] virtual bool Ask(const Question& question) = 0;
  [[nodiscard]] virtual InterruptedChoice Choose(const InterruptedWrite& write) = 0;
};

// Why a file did not open.
struct OpenFailure {
  enum class Kind {
    kInterrupted,    // its last write was cut short, and it was not settled
    kRestoreFailed,  // the backup of good bytes could not be put back
    kLoadFailed,     // it does not load
  };
  Kind kind = Kind::kLoadFailed;
  std::optional<InterruptedWrite> interrupted;
  std::optional<RestoreFailure> restore;
  std::optional<LoadError> load;
};

// Opens the file at `path`. A file whose last write into it was cut short
// may be half old and half new: it is opened only once `confirm` restores or
// accepts it, or reads it only to compare.
[[nodiscard]] Result<Document, OpenFailure> OpenDocument(const SaveEnvironment& env,
                                                         const std::filesystem::path& path,
                                                         Confirm& confirm);

// What a save leads to for the user, whatever the failure behind it.
enum class SaveEffect {
  kSaved,           // written, backed up and read back
  kWrittenUnread,   // written and backed up, but it could not be read back
  kValueRefused,    // a value of the table cannot be stored: nothing was done
  kFileMissing,     // no ordinary file is at the path: nothing was done
  kDeclined,        // the file changed since it was read and the user kept it
  kNothingWritten,  // a step on disk failed; the file is unchanged
  kFileDamaged,     // a write into the file failed and could not be undone
};

struct SaveOutcome {
  SaveEffect effect = SaveEffect::kSaved;
  std::optional<SaveReport> report;  // kSaved and kWrittenUnread
  std::optional<SaveError> error;    // all others, and kWrittenUnread
  [[nodiscard]] bool written() const {
    return effect == SaveEffect::kSaved || effect == SaveEffect::kWrittenUnread;
  }
};

// The effect of a save that failed.
[[nodiscard]] SaveEffect EffectOf(const SaveError& error);

// Saves `doc` (SaveDocument); a file another program changed since it was
// read is overwritten only when `confirm` says so.
[[nodiscard]] SaveOutcome SaveWithConfirm(Document& doc, const SaveEnvironment& env,
                                          Confirm& confirm, const SaveOptions& options = {});

struct RestoreOutcome {
  bool restored = false;  // the backup is in the file's place
  std::optional<RestoreFailure> refusal;
  // With a kBackupChanged refusal: the backup as it is now, which no longer loads.
  std::optional<BackupState> changedBackup;
  std::optional<LoadError> reload;  // restored, but the file could not be read again
};

class EditSession {
 public:
  EditSession(Document doc, SaveEnvironment env);
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  [[nodiscard]] const Document& document() const { return doc_; }
  // The table, for a view that listens to it; change it only through the session.
  [[nodiscard]] MapTable& table() { return doc_.table; }

  // The table differs from the file as last loaded or saved.
  [[nodiscard]] bool IsModified() const { return !history_.IsClean(); }
  [[nodiscard]] bool CanUndo() const { return history_.CanUndo(); }
  [[nodiscard]] bool CanRedo() const { return history_.CanRedo(); }

  [[nodiscard]] Result<void, TableError> Write(const EditArea& area);
  // `selectedRow` is selected again when the Add is undone.
  [[nodiscard]] Result<std::uint32_t, TableError> Add(const EditArea& area,
                                                      std::optional<std::size_t> selectedRow);
  bool Delete(std::optional<std::size_t> row);
  [[nodiscard]] std::optional<std::size_t> MoveUp(std::optional<std::size_t> row);
  [[nodiscard]] std::optional<std::size_t> MoveDown(std::optional<std::size_t> row);
  std::optional<Revision> Undo();
  std::optional<Revision> Redo();

  // Saves the table. The new file numbers the maps 1, 2, 3 … in their order;
  // the history goes on in those numbers, so a change made before the save
  // can still be undone, and the table then counts as modified again.
  [[nodiscard]] SaveOutcome Save(Confirm& confirm);

  // A reader of the backups of the open file, newest first, compared with
  // the table as it is now.
  [[nodiscard]] std::unique_ptr<BackupReader> ReadBackups() const;
  // Puts the backup `listed` in place of the file, after asking (the file is
  // backed up first). A backup changed since it was listed is described and
  // asked about again; one without maps over a file with maps is asked about
  // once more. The session then shows the file as it now is, with a fresh
  // history.
  [[nodiscard]] RestoreOutcome Restore(const BackupState& listed, Confirm& confirm);

 private:
  // After a save: the history goes on in the new numbers when the table read
  // back is the one saved, map for map; otherwise it starts afresh.
  void KeepHistoryAcross(const std::vector<std::uint32_t>& shownBefore,
                         const std::vector<MapEntry>& recordsBefore);

  Document doc_;
  SaveEnvironment env_;
  EditHistory history_{doc_.table};
};

}  // namespace tessaly
