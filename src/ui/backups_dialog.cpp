/*
 * Lists the backups of the open file as a reading thread delivers them, one row per backup, and
 * shows the chosen one's differences below the list. The constructor gives the reader to a shared
 * Reading record and starts a detached thread. That thread calls Found with the count, AddRow for
 * each backup, then Finish, each queued onto the dialog's thread through Reading::Post. The
 * destructor clears the record's dialog pointer under its mutex, so later posts return false. A
 * global count of running threads lets WaitForBackupReading block until every thread has ended,
 * including those of closed dialogs.
 */
#include "backups_dialog.hpp"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "resfile/text_path.hpp"
#include "session/messages.hpp"
#include "utf8.hpp"

namespace tessaly::ui {
namespace {

// The reading threads that have not ended yet.
std::mutex runningMutex;
// Guarded by runningMutex: each thread decrements running and notifies when it ends, and the
// constructor takes back its increment when no thread could start.
std::condition_variable runningChanged;
int running = 0;

// Same order as the header labels; kColumns is the column count that the tooltip loop runs over.
enum Column { kTimeColumn, kMadeByColumn, kMapsColumn, kDifferenceColumn, kColumns };

QString MadeByText(const BackupFile& file) {
  // Backups of unknown origin (listed last) may be of another file of the same name.
  if (!file.knownOrigin) return QStringLiteral("来源不明");
  // A known origin whose maker is kUnknown shows the dash below.
  switch (file.madeBy) {
    case BackupMaker::kSave:
      return QStringLiteral("保存");
    case BackupMaker::kRestore:
      return QStringLiteral("恢复前");
    case BackupMaker::kUnknown:
      break;
  }
  return QStringLiteral("—");
}

}  // namespace

// What the dialog and its reading thread share. The thread reaches the
// dialog only through Post, which stops reaching it once the dialog is gone.
struct BackupsDialog::Reading {
  // The thread resets it after its last post and before running drops, so the reader is gone once
  // WaitForBackupReading sees no thread left.
  std::unique_ptr<const BackupReader> reader;  // used by the thread alone
  std::mutex mutex;
  BackupsDialog* dialog = nullptr;  // null once the dialog is gone

  // Runs `deliver` with the dialog on the dialog's thread, unless the dialog
  // is gone: then false, and the reading stops.
  template <typename Deliver>
  bool Post(Deliver deliver) {
    // The lock spans the queuing, so the destructor, which takes the same mutex, cannot clear
    // `dialog` while a call to it is being queued.
    const std::lock_guard lock(mutex);
    if (dialog == nullptr) return false;
    BackupsDialog* to = dialog;
    // The queued call runs in the dialog's event loop; calls still pending when the dialog is
    // deleted are dropped along with it.
    QMetaObject::invokeMethod(
        to, [to, deliver = std::move(deliver)]() mutable { deliver(*to); }, Qt::QueuedConnection);
    return true;
  }
};

BackupsDialog::BackupsDialog(std::unique_ptr<const BackupReader> reader, const QString& fileName,
                             QWidget* parent)
    : QDialog(parent), fileName_(fileName), reading_(std::make_shared<Reading>()) {
  setObjectName(QStringLiteral("BackupsDialog"));
  setWindowTitle(QString::fromUtf8(kBackupsTitle));
  setModal(true);
  resize(640, 480);

  note_ = new QLabel(QStringLiteral("正在读取“%1”的备份……").arg(fileName), this);
  note_->setObjectName(QStringLiteral("BackupNote"));
  note_->setWordWrap(true);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("BackupList"));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("来源"), QStringLiteral("地图"),
                          QStringLiteral("差异")});
  list_->setAccessibleName(QString::fromUtf8(kBackupsTitle));
  // Each column is as wide as the widest text it can hold, and a gap apart,
  // so a full map count never runs into the difference beside it.
  QHeaderView* header = list_->header();
  const QFontMetrics metrics(list_->font());
  // For example, with 100 px of text and a 14 px gap, a column is 128 px wide.
  const int gap = metrics.horizontalAdvance(QStringLiteral("00"));
  // Three entries, one for each fixed column; the loop stops before the difference column, which
  // stretches instead.
  const QString widest[] = {QStringLiteral("0000-00-00 00:00:00 (00)"), QStringLiteral("来源不明"),
                            QStringLiteral("32767")};
  for (int column = kTimeColumn; column < kDifferenceColumn; ++column) {
    const int text = std::max(metrics.horizontalAdvance(widest[column]),
                              metrics.horizontalAdvance(list_->headerItem()->text(column)));
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->resizeSection(column, text + 2 * gap);
  }
  header->setStretchLastSection(true);

  detail_ = new QPlainTextEdit(this);
  detail_->setObjectName(QStringLiteral("BackupDetail"));
  detail_->setReadOnly(true);
  detail_->setLineWrapMode(QPlainTextEdit::NoWrap);
  detail_->setAccessibleName(QStringLiteral("差异"));

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setChildrenCollapsible(false);
  split->addWidget(list_);
  split->addWidget(detail_);

  auto* buttons = new QDialogButtonBox(this);
  restoreButton_ = buttons->addButton(QStringLiteral("恢复"), QDialogButtonBox::ActionRole);
  restoreButton_->setObjectName(QStringLiteral("恢复"));
  QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("关闭"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(restoreButton_, &QPushButton::clicked, this, [this] {
    if (const BackupState* chosen = Chosen()) Q_EMIT RestoreRequested(*chosen);
  });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &BackupsDialog::UpdateChoice);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note_);
  layout->addWidget(split, 1);
  layout->addWidget(buttons);
  UpdateChoice();
  list_->setFocus();

  reading_->reader = std::move(reader);
  reading_->dialog = this;
  {
    const std::lock_guard lock(runningMutex);
    // Counted before the thread exists, so a wait can never miss a thread that has started.
    ++running;
  }
  try {
    std::thread([reading = reading_] {
      // The callbacks capture `reading` by reference; it lives in the thread's lambda for the
      // whole of ReadAll.
      reading->reader->ReadAll(
          [&](std::size_t count) {
            (void)reading->Post([count](BackupsDialog& dialog) { dialog.Found(count); });
          },
          [&](ReadBackup backup) {
            // Post's result is handed back to the reader, and false means the dialog is gone; the
            // count callback drops its result.
            return reading->Post([backup = std::move(backup)](BackupsDialog& dialog) mutable {
              dialog.AddRow(std::move(backup));
            });
          });
      (void)reading->Post([](BackupsDialog& dialog) { dialog.Finish(); });
      reading->reader.reset();
      const std::lock_guard lock(runningMutex);
      --running;
      runningChanged.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    {
      const std::lock_guard lock(runningMutex);
      --running;
    }
    note_->setText(QStringLiteral("无法开始读取“%1”的备份。").arg(fileName));
    done_ = true;
  }
}

BackupsDialog::~BackupsDialog() {
  // From here on the thread posts nothing; what it posted before goes with
  // the dialog's pending events.
  const std::lock_guard lock(reading_->mutex);
  reading_->dialog = nullptr;
}

void BackupsDialog::Found(std::size_t count) {
  found_ = count;
  // found_ stays 0, so ShowProgress returns at once from now on and this note stays, even after
  // Finish.
  if (count == 0) {
    note_->setText(QStringLiteral("没有找到“%1”的备份。").arg(fileName_));
    return;
  }
  backups_.reserve(count);
  ShowProgress();
}

void BackupsDialog::AddRow(ReadBackup backup) {
  const BackupState& state = backup.state;
  // A backup that failed to load shows a dash for its maps and its error text in place of the
  // summary.
  const QString maps = state.error ? QStringLiteral("—") : QString::number(state.maps);
  auto* item = new QTreeWidgetItem(
      list_, {Utf8(BackupTimeText(state.file)), MadeByText(state.file), maps,
              Utf8(state.error ? BackupErrorText(*state.error) : state.summary)});
  item->setTextAlignment(kMapsColumn, Qt::AlignRight | Qt::AlignVCenter);
  const QString tip =
      Utf8(PathToUtf8(state.file.path)) + QStringLiteral("\n%1 字节").arg(state.file.size);
  for (int column = 0; column < kColumns; ++column) item->setToolTip(column, tip);
  backups_.push_back(std::move(backup));
  // The newest backup is chosen as soon as it is listed.
  if (backups_.size() == 1) list_->setCurrentItem(item);
  ShowProgress();
}

void BackupsDialog::Finish() {
  done_ = true;
  ShowProgress();
  Q_EMIT ReadingFinished();
}

void BackupsDialog::ShowProgress() {
  if (found_ == 0) return;
  constexpr qint64 kProgressInterval = 250;  // ms
  // The first call shows the note, because the timer is not yet valid. With rows at 0, 100 and 300
  // ms, the second row is skipped. Finish always shows the note, because done_ is set.
  if (!done_ && progressShown_.isValid() && !progressShown_.hasExpired(kProgressInterval)) return;
  progressShown_.start();
  QString text = QStringLiteral(
                     "“%1”的备份，最新的在前。差异是窗口中的地图表相对备份的变化："
                     "+添加 −删除 ~修改 ↕移动。")
                     .arg(fileName_);
  if (!done_) {
    text += QStringLiteral("\n正在读取：%1 / %2").arg(backups_.size()).arg(found_);
  }
  note_->setText(text);
}

const BackupState* BackupsDialog::Chosen() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return nullptr;
  const BackupState& backup = backups_[static_cast<std::size_t>(rows.front().row())].state;
  // A backup with an error is never chosen, so 恢复 stays disabled for it.
  return backup.error ? nullptr : &backup;
}

void BackupsDialog::UpdateChoice() {
  restoreButton_->setEnabled(Chosen() != nullptr);
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  detail_->setPlainText(
      rows.isEmpty() ? QString()
                     : Utf8(backups_[static_cast<std::size_t>(rows.front().row())].differences));
}

bool WaitForBackupReading(std::chrono::milliseconds limit) {
  std::unique_lock lock(runningMutex);
  // With the predicate, wait_for returns the predicate's value at the end, so false means threads
  // were still running when the limit passed.
  return runningChanged.wait_for(lock, limit, [] { return running == 0; });
}

}  // namespace tessaly::ui
