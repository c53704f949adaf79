#include "session/edit_session.hpp"

#include <algorithm>
#include <utility>

namespace tessaly {

Result<Document, OpenFailure> OpenDocument(const SaveEnvironment& env,
                                           const std::filesystem::path& path, Confirm& confirm) {
  if (auto interrupted = FindInterruptedWrite(env, path)) {
    InterruptedChoice choice = confirm.Choose(*interrupted);
    if (choice == InterruptedChoice::kRestore && !interrupted->backupExists) {
      choice = InterruptedChoice::kStop;
    }
    switch (choice) {
      case InterruptedChoice::kRestore:
        if (auto restored = RestoreBackup(env, path, interrupted->backup); !restored) {
          return Fail(OpenFailure{.kind = OpenFailure::Kind::kRestoreFailed,
                                  .interrupted = std::move(interrupted),
                                  .restore = std::move(restored).error()});
        }
        break;
      case InterruptedChoice::kAccept:
        AcceptInterruptedWrite(env, *interrupted);
        break;
      case InterruptedChoice::kReadOnly:
        break;
      case InterruptedChoice::kStop:
        return Fail(OpenFailure{.kind = OpenFailure::Kind::kInterrupted,
                                .interrupted = std::move(interrupted)});
    }
  }
  auto doc = LoadDocument(path);
  if (!doc) {
    return Fail(
        OpenFailure{.kind = OpenFailure::Kind::kLoadFailed, .load = std::move(doc).error()});
  }
  return std::move(doc).value();
}

SaveEffect EffectOf(const SaveError& error) {
  const auto* failure = std::get_if<SaveFailure>(&error);
  if (failure == nullptr) return SaveEffect::kValueRefused;
  switch (failure->kind) {
    case SaveFailure::Kind::kSourceMissing:
      return SaveEffect::kFileMissing;
    case SaveFailure::Kind::kIoFailed:
    case SaveFailure::Kind::kChanged:
      return SaveEffect::kNothingWritten;
    case SaveFailure::Kind::kDamaged:
      return SaveEffect::kFileDamaged;
    case SaveFailure::Kind::kReloadFailed:
      return SaveEffect::kWrittenUnread;
  }
  return SaveEffect::kNothingWritten;
}

SaveOutcome SaveWithConfirm(Document& doc, const SaveEnvironment& env, Confirm& confirm,
                            const SaveOptions& options) {
  auto saved = SaveDocument(doc, env, options);
  const auto* failure = !saved ? std::get_if<SaveFailure>(&saved.error()) : nullptr;
  // Another program changed or replaced the file since it was read: it is
  // overwritten only when the user says so, and the backup keeps its bytes.
  if (failure != nullptr && failure->kind == SaveFailure::Kind::kChanged) {
    if (!confirm.Ask(OverwriteChangedQuestion{doc.resPath})) {
      return SaveOutcome{.effect = SaveEffect::kDeclined, .error = saved.error()};
    }
    SaveOptions overwrite = options;
    overwrite.overwriteChanged = true;
    saved = SaveDocument(doc, env, overwrite);
  }
  if (saved) return SaveOutcome{.effect = SaveEffect::kSaved, .report = std::move(saved).value()};
  SaveOutcome outcome{.effect = EffectOf(saved.error()), .error = saved.error()};
  return outcome;
}

EditSession::EditSession(Document doc, SaveEnvironment env)
    : doc_(std::move(doc)), env_(std::move(env)) {}

Result<void, TableError> EditSession::Write(const EditArea& area) { return history_.Write(area); }

Result<std::uint32_t, TableError> EditSession::Add(const EditArea& area,
                                                   std::optional<std::size_t> selectedRow) {
  return history_.Add(area, doc_.extraCount, selectedRow);
}

bool EditSession::Delete(std::optional<std::size_t> row) { return history_.Delete(row); }

std::optional<std::size_t> EditSession::MoveUp(std::optional<std::size_t> row) {
  return history_.MoveUp(row);
}

std::optional<std::size_t> EditSession::MoveDown(std::optional<std::size_t> row) {
  return history_.MoveDown(row);
}

std::optional<Revision> EditSession::Undo() { return history_.Undo(); }

std::optional<Revision> EditSession::Redo() { return history_.Redo(); }

SaveOutcome EditSession::Save(Confirm& confirm) {
  // What the history needs to follow the maps into their new numbers: the
  // order they are saved in, and the records of maps it can bring back.
  std::vector<std::uint32_t> shownBefore;
  std::vector<MapEntry> recordsBefore;
  if (history_.CanUndo() || history_.CanRedo()) {
    shownBefore = doc_.table.DisplayIds();
    recordsBefore = doc_.table.Records();
  }
  SaveOutcome outcome = SaveWithConfirm(doc_, env_, confirm);
  if (outcome.effect == SaveEffect::kSaved) {
    KeepHistoryAcross(shownBefore, recordsBefore);
    history_.SetClean();
  }
  return outcome;
}

namespace {

// The same map in the eyes of the user: equal in every value they edit,
// whatever its number and its place in a file.
bool SameMap(MapEntry a, const MapEntry& b) {
  a.mapId = b.mapId;
  a.recordPos = b.recordPos;
  a.folderLength = b.folderLength;
  a.loadedNameBytes = b.loadedNameBytes;
  return a == b;
}

}  // namespace

void EditSession::KeepHistoryAcross(const std::vector<std::uint32_t>& shownBefore,
                                    const std::vector<MapEntry>& recordsBefore) {
  MapTable& table = doc_.table;
  const std::vector<std::uint32_t> referenced = history_.ReferencedIds();
  if (referenced.empty()) return;
  // The save read back a table other than the one written (another program
  // wrote the file at once): the steps would not fit it.
  bool same =
      table.DisplayCount() == shownBefore.size() && table.RecordCount() == shownBefore.size();
  for (std::size_t row = 0; same && row < shownBefore.size(); ++row) {
    same = SameMap(recordsBefore[shownBefore[row] - 1], table.Records()[row]);
  }
  if (!same) {
    history_.Clear();
    return;
  }
  Renumbering ids;
  ids.oldRecords = static_cast<std::uint32_t>(recordsBefore.size());
  ids.newIdOf.assign(recordsBefore.size(), 0);
  for (std::size_t row = 0; row < shownBefore.size(); ++row) {
    ids.newIdOf[shownBefore[row] - 1] = static_cast<std::uint32_t>(row + 1);
  }
  // A map the steps name that is not in the new file (deleted before the
  // save) keeps a record, not shown, after those of the file, as a deleted
  // map does until the next load, so that undoing the delete finds it.
  for (const std::uint32_t old : referenced) {
    if (old > ids.oldRecords || ids.newIdOf[old - 1] != 0) continue;
    MapEntry entry = recordsBefore[old - 1];
    entry.mapId = table.NextMapId();
    entry.recordPos = 0;
    ids.newIdOf[old - 1] = entry.mapId;
    table.Append(std::move(entry));
    table.RemoveRow(table.DisplayCount() - 1);
  }
  ids.newRecords = static_cast<std::uint32_t>(table.RecordCount());
  history_.Renumber(ids);
}

std::unique_ptr<BackupReader> EditSession::ReadBackups() const {
  return std::make_unique<BackupReader>(doc_, BackupFolders(env_));
}

RestoreOutcome EditSession::Restore(const BackupState& listed, Confirm& confirm) {
  BackupState backup = listed;
  if (!confirm.Ask(RestoreQuestion{doc_.resPath, backup})) return {};
  RestoreOptions options{.allowEmpty = false, .expectedBackup = backup.identity};
  // The backup goes in place of the file by the safe save (the file is
  // backed up first). It must still be the backup the user chose from the
  // list: one replaced or changed since is described again and asked about
  // again.
  for (;;) {
    auto restored = RestoreBackup(env_, doc_.resPath, backup.file.path, options);
    if (restored) break;
    RestoreFailure failure = std::move(restored).error();
    if (failure.kind == RestoreFailure::Kind::kBackupChanged) {
      auto now = DescribeBackups(doc_, {backup.file});
      backup = std::move(now.front());
      if (backup.error) {
        return RestoreOutcome{.refusal = std::move(failure), .changedBackup = std::move(backup)};
      }
      options.expectedBackup = backup.identity;
      if (!confirm.Ask(ChangedBackupQuestion{backup})) return {};
      continue;
    }
    if (failure.kind == RestoreFailure::Kind::kBackupEmpty && !options.allowEmpty) {
      if (!confirm.Ask(EmptyBackupQuestion{failure})) return {};
      options.allowEmpty = true;
      continue;
    }
    return RestoreOutcome{.refusal = std::move(failure)};
  }
  auto reloaded = LoadDocument(doc_.resPath);
  if (!reloaded) return RestoreOutcome{.restored = true, .reload = std::move(reloaded).error()};
  doc_ = std::move(reloaded).value();
  history_.Clear();
  return RestoreOutcome{.restored = true};
}

}  // namespace tessaly
