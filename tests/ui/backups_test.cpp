// The backups window: rows that come in off the window's thread, the newest
// chosen at once with its differences shown, who made each backup, columns
// that hold their numbers, and a window closed while it reads.

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <memory>

#include "resfile/backups.hpp"
#include "resfile/save.hpp"
#include "session/backup_reader.hpp"
#include "ui/backups_dialog.hpp"
#include "ui_support.hpp"

using namespace tessaly;
using namespace tessaly::ui;
using namespace tessaly::ui::test;

namespace {

// Meteor.res with maps 甲 and 乙, and in the same folder one backup per entry
// of `names`, the first the newest.
struct Backups {
  TempDir dir;
  std::filesystem::path file = dir.Write("Meteor.res", ResWithNames({"甲", "乙"}));

  explicit Backups(const std::vector<QStringList>& names) {
    int second = 59;
    for (const QStringList& maps : names) {
      const std::string stamp = "201907191405" + std::to_string(second--);
      (void)dir.Write(BackupName(stamp, 1, "Meteor.res"), ResWithNames(maps));
    }
  }
  // Records who made the backup of `stamp` in the folder's index.
  void MadeBy(const std::string& stamp, BackupMaker maker) const {
    std::ofstream(dir.path() / std::string(kBackupIndexName), std::ios::binary | std::ios::app)
        << BackupIndexLine(PathFromUtf8(BackupName(stamp, 1, "Meteor.res")), OriginPath(file),
                           maker)
        << "\n";
  }
  [[nodiscard]] std::unique_ptr<const BackupReader> Reader() const {
    return std::make_unique<BackupReader>(LoadDocument(file).value(),
                                          std::vector<std::filesystem::path>{dir.path()});
  }
};

QTreeWidget* ListOf(const BackupsDialog& dialog) {
  return dialog.findChild<QTreeWidget*>(QStringLiteral("BackupList"));
}

QStringList Row(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int column = 0; column < item->columnCount(); ++column) texts.append(item->text(column));
  return texts;
}

}  // namespace

class BackupsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QVERIFY(WaitForBackupReading(std::chrono::seconds(10))); }

  // The dialog shows before any backup is read; the rows come as they are
  // read, the newest chosen with its differences in diff's words.
  void rowsComeInWithTheNewestChosen() {
    Backups backups({{"甲"}, {"甲", "乙"}, {"丙"}});
    backups.MadeBy("20190719140559", BackupMaker::kRestore);
    backups.MadeBy("20190719140558", BackupMaker::kSave);
    BackupsDialog dialog(backups.Reader(), QStringLiteral("Meteor.res"));
    QTreeWidget* list = ListOf(dialog);
    QCOMPARE(list->topLevelItemCount(), 0);
    QSignalSpy finished(&dialog, &BackupsDialog::ReadingFinished);
    QVERIFY(finished.wait(10000));
    QVERIFY(dialog.ReadingDone());
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(Row(list->topLevelItem(0)),
             (QStringList{"2019-07-19 14:05:59", "恢复前", "1", "+1 −0 ~0"}));
    QCOMPARE(Row(list->topLevelItem(1)), (QStringList{"2019-07-19 14:05:58", "保存", "2", "相同"}));
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("来源不明"));
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QVERIFY(list->topLevelItem(0)->isSelected());
    auto* detail = dialog.findChild<QPlainTextEdit*>(QStringLiteral("BackupDetail"));
    QCOMPARE(detail->toPlainText(), QStringLiteral("添加 第2个地图“乙”\n+1 −0 ~0\n"));
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("恢复"))->isEnabled());
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(detail->toPlainText(), QStringLiteral("相同\n"));
  }

  // A full map count keeps a gap before the difference beside it.
  void columnsHoldTheirNumbers() {
    Backups backups({});
    BackupsDialog dialog(backups.Reader(), QStringLiteral("Meteor.res"));
    QTreeWidget* list = ListOf(dialog);
    const QFontMetrics metrics(list->font());
    QVERIFY(list->header()->sectionSize(2) >= metrics.horizontalAdvance(QStringLiteral("32767")) +
                                                  metrics.horizontalAdvance(QStringLiteral("00")));
    QVERIFY(list->header()->sectionSize(0) >=
            metrics.horizontalAdvance(QStringLiteral("2019-07-19 14:05:09 (2)")));
    QSignalSpy finished(&dialog, &BackupsDialog::ReadingFinished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("BackupNote"))->text(),
             QStringLiteral("没有找到“Meteor.res”的备份。"));
  }

  // A dialog closed while it reads is gone before the reading ends; the
  // thread stops without touching it.
  void closedWhileReading() {
    std::vector<QStringList> names(40, NumberedNames(50));
    Backups backups(names);
    auto dialog = std::make_unique<BackupsDialog>(backups.Reader(), QStringLiteral("Meteor.res"));
    dialog->show();
    QTRY_VERIFY(ListOf(*dialog)->topLevelItemCount() > 0);
    dialog.reset();
    QVERIFY(WaitForBackupReading(std::chrono::seconds(10)));
    QCoreApplication::processEvents();
  }
};

QTEST_MAIN(BackupsTest)
#include "backups_test.moc"
