#pragma once

// The backups of the open file, newest first: the time of each, whether a
// save or a restore made it, its map count and how the table in the window
// differs from it, with 恢复 for the chosen one. The list is BackupList, the
// chosen backup's differences map by map BackupDetail, the buttons 恢复 and
// 关闭; the path and size of a backup are its row's tooltip.
//
// The dialog opens at once: the backups are read on a thread of their own,
// against a copy of the table taken when the dialog was made, and a row is
// added as each is read. Closing the dialog stops the reading after the
// backup being read; that one is dropped.

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "session/backup_reader.hpp"
#include "table/backup_list.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace tessaly::ui {

inline constexpr char kBackupsTitle[] = "备份";

class BackupsDialog : public QDialog {
  Q_OBJECT

 public:
  // `fileName` names the open file in the dialog's note.
  BackupsDialog(std::unique_ptr<const BackupReader> reader, const QString& fileName,
                QWidget* parent = nullptr);
  ~BackupsDialog() override;

  // The chosen backup when it loads; null otherwise.
  [[nodiscard]] const BackupState* Chosen() const;
  // Every backup has been read and listed.
  [[nodiscard]] bool ReadingDone() const { return done_; }

 Q_SIGNALS:
  // 恢复 was pressed on a backup that loads.
  void RestoreRequested(const tessaly::BackupState& backup);
  // The last backup has been listed.
  void ReadingFinished();

 private:
  struct Reading;

  void Found(std::size_t count);
  void AddRow(ReadBackup backup);
  void Finish();
  void ShowProgress();
  void UpdateChoice();

  QString fileName_;
  std::shared_ptr<Reading> reading_;  // shared with the reading thread
  std::vector<ReadBackup> backups_;
  std::size_t found_ = 0;
  bool done_ = false;
  // When the progress line last changed; it changes at most a few times a
  // second, since each change lays the note out anew.
  QElapsedTimer progressShown_;
  QLabel* note_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPlainTextEdit* detail_ = nullptr;
  QPushButton* restoreButton_ = nullptr;
};

// Waits up to `limit` for the reading threads of closed dialogs to end; true
// when none is left. The program waits for them before it ends.
[[nodiscard]] bool WaitForBackupReading(std::chrono::milliseconds limit);

}  // namespace tessaly::ui
