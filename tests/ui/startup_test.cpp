// Start-up of the editor and the file dialog.

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QTest>
#include <QTimer>

#include "fake_prompts.hpp"
#include "ui/chinese_look.hpp"
#include "ui/file_dialog.hpp"
#include "ui_support.hpp"

using namespace tessaly::ui;
using namespace tessaly::ui::test;

namespace {

// The exact text shown when a chosen file is refused; rows marked "<read>" only check that their
// message is non-empty and differs from this one.
const QString kWrongFile = QStringLiteral("请打开正确流星蝴蝶剑.NET的“Meteor.res”文件！");

}  // namespace

// Drives StartEditor and ShowFileDialog through FakePrompts, whose queued answers are taken one
// per file dialog request, and ends with tests of the real QFileDialog through MakeFileDialog and
// QtPrompts.
class StartupTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Keeps Qt from quitting when the editor windows and dialogs these tests show and hide leave no
  // visible window.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  // Each answer names a prompt's outcome: "good" (a Meteor.res with two maps),
  // "refused" (a file without the magic text), "unreadable" (a folder) or
  // "cancel". `argument` is the file given on the command line, if any.
  void startsOrEnds_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("answers");
    // windowShown is whether StartEditor returns a form, prompts the number of file dialog
    // requests, messages the expected texts in order.
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("cancel") << "" << QStringList{"cancel"} << false << 1 << QStringList{};
    QTest::newRow("good") << "" << QStringList{"good"} << true << 1 << QStringList{};
    QTest::newRow("refused then good")
        << "" << QStringList{"refused", "good"} << true << 2 << QStringList{kWrongFile};
    // Each refusal shows kWrongFile and asks again, so three answers give three prompts but two
    // messages; only a cancel ends start-up without a window.
    QTest::newRow("refused twice then cancel") << "" << QStringList{"refused", "refused", "cancel"}
                                               << false << 3 << QStringList{kWrongFile, kWrongFile};
    QTest::newRow("unreadable then cancel")
        << "" << QStringList{"unreadable", "cancel"} << false << 2 << QStringList{"<read>"};
    QTest::newRow("unreadable then good")
        << "" << QStringList{"unreadable", "good"} << true << 2 << QStringList{"<read>"};
    // A good command-line file opens without any dialog, so no answers are queued and zero prompts
    // are expected.
    QTest::newRow("argument good") << "good" << QStringList{} << true << 0 << QStringList{};
    QTest::newRow("argument refused, then good")
        << "refused" << QStringList{"good"} << true << 1 << QStringList{kWrongFile};
    QTest::newRow("argument refused, then cancel")
        << "refused" << QStringList{"cancel"} << false << 1 << QStringList{kWrongFile};
    // A missing command-line file is reported like the folder case: some message other than
    // kWrongFile, then one prompt.
    QTest::newRow("argument missing, then cancel")
        << "missing" << QStringList{"cancel"} << false << 1 << QStringList{"<read>"};
  }

  void startsOrEnds() {
    QFETCH(QString, argument);
    QFETCH(QStringList, answers);
    QFETCH(bool, windowShown);
    QFETCH(int, prompts);
    QFETCH(QStringList, messages);

    // The refused file sits in its own subfolder, so the folder of a later prompt tells it apart
    // from the good file; folder.res is a directory, so it exists but cannot be read as a file.
    TempDir dir;
    const auto good = dir.Write("Meteor.res", ResWithNames({"甲", "乙"}));
    (void)dir.Folder("elsewhere");
    const auto refused = dir.Write("elsewhere/other.res", {'n', 'o', 't', ' ', 'r', 'e', 's'});
    std::filesystem::create_directories(dir.path() / "folder.res");
    // Unknown kinds, such as "cancel" or an empty argument, map to an empty path.
    const auto pathOf = [&](const QString& kind) -> QString {
      if (kind == "good") return Q(good);
      if (kind == "refused") return Q(refused);
      if (kind == "unreadable") return Q(dir.path() / "folder.res");
      if (kind == "missing") return Q(dir.path() / "gone.res");
      return {};
    };

    FakePrompts fake;
    // Answers are queued in row order; each request the editor makes takes the next one.
    for (const QString& answer : answers) {
      if (answer == "cancel") {
        fake.AnswerCancel();
      } else {
        fake.AnswerPath(pathOf(answer));
      }
    }
    std::optional<std::filesystem::path> fileArg;
    // An empty argument leaves fileArg unset, which stands for no file on the command line.
    if (!argument.isEmpty()) fileArg = PathFromQString(pathOf(argument));

    tessaly::test::FaultyFileSystem files;
    FixedClock clock;
    // The temporary folder serves as both the program and the user folder here.
    const auto form = StartEditor(fake, fileArg, {files, clock, dir.path(), dir.path()});

    QCOMPARE(form != nullptr, windowShown);
    QCOMPARE(static_cast<int>(fake.requests.size()), prompts);
    for (std::size_t k = 0; k < fake.requests.size(); ++k) {
      const FileDialogRequest& request = fake.requests[k];
      // A prompt after a refused file starts in that file's folder.
      const QString tried = k == 0 ? argument : answers[static_cast<int>(k) - 1];
      QCOMPARE(request.folder,
               tried.isEmpty() ? QString() : QFileInfo(pathOf(tried)).absolutePath());
      QVERIFY(request.open);
      QCOMPARE(request.title, QStringLiteral("打开文件"));
      QCOMPARE(request.defaultName, QStringLiteral("Meteor.res"));
      QCOMPARE(request.filter, QStringLiteral("RES文件(*.RES)"));
    }
    QCOMPARE(static_cast<int>(fake.messages.size()), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
      // Start-up messages carry no icon in every row.
      QCOMPARE(fake.messages[static_cast<std::size_t>(i)].icon, MessageIcon::kNone);
      const QString& text = fake.messages[static_cast<std::size_t>(i)].text;
      if (messages[i] == "<read>") {
        QVERIFY2(!text.isEmpty() && text != kWrongFile, qPrintable(text));
      } else {
        QCOMPARE(text, messages[i]);
      }
    }
    if (form) {
      QVERIFY(form->isVisible());
      auto* list = form->findChild<QListView*>(QStringLiteral("List1"));
      // The good file holds 甲 and 乙, so a shown window must list two rows, numbered from 1, with
      // no row selected.
      QCOMPARE(list->model()->rowCount(), 2);
      QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("1:甲"));
      QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    } else {
      // With no form, neither the editor nor any dialog may still be visible.
      for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!w->isVisible());
    }
  }

#ifndef _WIN32
  // A name that is not UTF-8 (GBK bytes, as a Chinese Windows would write
  // them to a shared disk) opens from the command line, byte for byte.
  void nameThatIsNotUtf8Opens() {
    TempDir dir;
    // The name is built from raw bytes that are not valid UTF-8, so only a path kept byte for byte
    // can reach the file.
    const std::filesystem::path res = dir.path() / std::string("\xB2\xE2.res");
    // The good file is written under a plain name first, then copied to the odd name so its
    // contents are known.
    std::filesystem::copy_file(dir.Write("Meteor.res", ResWithNames({"甲"})), res);
    FakePrompts fake;
    tessaly::test::FaultyFileSystem files;
    FixedClock clock;
    const auto form = StartEditor(fake, res, {files, clock, dir.path(), dir.path()});
    QVERIFY(form != nullptr);
    QVERIFY(fake.requests.empty());
    // The document must keep the exact path it was given, not one rebuilt from text.
    QCOMPARE(form->document().resPath, res);
  }

  // The last save of the file was cut short while it wrote into the file: 是
  // restores the backup and opens it; 否 opens the file as it is.
  void interruptedSaveOffersItsBackup() {
    for (const bool restore : {true, false}) {
      TempDir dir;
      const auto original = ResWithNames({"甲", "乙"});
      const auto res = dir.Write("Meteor.res", original);
      FakePrompts fake;
      tessaly::test::FaultyFileSystem files;
      FixedClock clock;
      // Unlike the start-up rows, the user folder here is a separate subfolder.
      const tessaly::SaveEnvironment env{files, clock, dir.path(), dir.path() / "user"};
      QVERIFY(tessaly::test::LeaveInterruptedWrite(env, res));
      fake.yesNo.push_back(restore);
      const auto form = StartEditor(fake, res, env);
      QCOMPARE(fake.questions.size(), 1);
      QVERIFY(fake.questions.front().contains(QStringLiteral("上次保存时被中断")));
      QVERIFY(form != nullptr);
      QVERIFY(fake.messages.empty());
      // With 否 the file stays as the interrupted write left it, which must differ from the
      // original; with 是 it must match the original bytes again.
      QCOMPARE(tessaly::test::ReadFile(res) == original, restore);
    }
  }
#endif

  void fileDialogModes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("open");
    // Only "open" in any letter case selects an open dialog; an empty mode, another word, or
    // "open" with a trailing blank gives a save dialog.
    QTest::newRow("open") << "open" << true;
    QTest::newRow("Open") << "Open" << true;
    QTest::newRow("OPEN") << "OPEN" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("save") << "save" << false;
    QTest::newRow("opened") << "opened" << false;
    QTest::newRow("open with blank") << "open " << false;
  }

  void fileDialogModes() {
    QFETCH(QString, mode);
    QFETCH(bool, open);
    FakePrompts fake;
    fake.AnswerPath(QStringLiteral("/x/Meteor.res"));
    // The queued path comes back unchanged whatever the mode.
    QCOMPARE(ShowFileDialog(fake, mode, QStringLiteral("标题"), QStringLiteral("a.res")),
             QStringLiteral("/x/Meteor.res"));
    QCOMPARE(fake.requests.size(), std::size_t{1});
    const FileDialogRequest& request = fake.requests.front();
    QCOMPARE(request.open, open);
    QCOMPARE(request.title, QStringLiteral("标题"));
    QCOMPARE(request.defaultName, QStringLiteral("a.res"));
    // Save dialogs get the default suffix "exe"; open dialogs get none.
    QCOMPARE(request.defaultSuffix, open ? QString() : QStringLiteral("exe"));
    QVERIFY(fake.messages.empty());
  }

  void fileDialogOutcomes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("failureShown");
    QTest::newRow("cancel") << int(FileChoice::Kind::kCancelled) << 10 << true << false;
    // A dialog that fails returns an empty string but shows no message of its own.
    QTest::newRow("dialog fails") << int(FileChoice::Kind::kFailed) << 10 << true << false;
    // 255 characters is the longest default name that still shows the dialog; at 256 no request is
    // made, a critical "操作失败！" is shown and the queued answer is never taken.
    QTest::newRow("255-character name")
        << int(FileChoice::Kind::kCancelled) << 255 << true << false;
    QTest::newRow("256-character name") << int(FileChoice::Kind::kChosen) << 256 << false << true;
  }

  void fileDialogOutcomes() {
    QFETCH(int, kind);
    QFETCH(int, nameLength);
    QFETCH(bool, asked);
    QFETCH(bool, failureShown);
    FakePrompts fake;
    fake.answers.push_back({static_cast<FileChoice::Kind>(kind), QStringLiteral("/x/a.res")});
    const QString result =
        ShowFileDialog(fake, QStringLiteral("open"), QStringLiteral("t"), QString(nameLength, 'n'));
    // Every row returns an empty string: cancelled and failed answers drop their path, and the
    // 256-character row never asks.
    QCOMPARE(result, QString());
    QCOMPARE(fake.requests.size(), std::size_t{asked ? 1U : 0U});
    QCOMPARE(fake.messages.size(), std::size_t{failureShown ? 1U : 0U});
    if (failureShown) {
      QCOMPARE(fake.messages.front().icon, MessageIcon::kCritical);
      QCOMPARE(fake.messages.front().text, QStringLiteral("操作失败！"));
    }
  }

  // The dialog QtPrompts shows is set up as the request asks: Qt's own on
  // Linux, Windows' own on Windows.
  void realDialogSetUp_data() {
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << true;
    QTest::newRow("save") << false;
  }

  void realDialogSetUp() {
    QFETCH(bool, open);
    // The fields are, in order, open, title, default name, filter and default suffix.
    FileDialogRequest request{open, QStringLiteral("打开文件"), QStringLiteral("Meteor.res"),
                              QStringLiteral("RES文件(*.RES)"),
                              open ? QString() : QStringLiteral("exe")};
    const auto dialog = MakeFileDialog(request, nullptr);
#ifdef _WIN32
    QVERIFY(!dialog->testOption(QFileDialog::DontUseNativeDialog));
#else
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
#endif
    QCOMPARE(dialog->windowTitle(), QStringLiteral("打开文件"));
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("RES文件(*.RES)")});
    QCOMPARE(dialog->acceptMode(), open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    QCOMPARE(dialog->fileMode(), open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QCOMPARE(dialog->defaultSuffix(), open ? QString() : QStringLiteral("exe"));
    // Overwrite confirmation stays on for save dialogs.
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    // The default name is preselected in the dialog.
    QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("Meteor.res")));
  }

  // "*.RES" lists files ending in .res as well, and only those.
  void realDialogListsLowerCaseRes() {
    TempDir dir;
    (void)dir.Write("Meteor.res", {1});
    (void)dir.Write("BIG.RES", {1});
    (void)dir.Write("notes.txt", {1});
    FileDialogRequest request{true,
                              QStringLiteral("打开文件"),
                              QStringLiteral("Meteor.res"),
                              QStringLiteral("RES文件(*.RES)"),
                              QString(),
                              Q(dir.path())};
    const auto dialog = MakeFileDialog(request, nullptr);
    // The dialog is shown so that its file model starts reading the folder.
    dialog->show();
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    const QModelIndex root = model->index(Q(dir.path()));
    // The model reads the folder in the background, so the count is polled until both .res files
    // appear and notes.txt stays out.
    QTRY_COMPARE(model->rowCount(root), 2);
    QStringList names;
    for (int r = 0; r < model->rowCount(root); ++r)
      names.append(model->index(r, 0, root).data().toString());
    // Sorted because the test does not rely on the model's row order.
    names.sort();
    QCOMPARE(names, (QStringList{"BIG.RES", "Meteor.res"}));
    dialog->hide();
  }

  // The real dialog, driven while it runs: accepted gives the path, rejected "".
  void realDialogRuns() {
    TempDir dir;
    const auto file = dir.Write("Meteor.res", {1});
    QtPrompts prompts;
    // The timer is set before the call because ShowFileDialog blocks in the modal dialog; it fires
    // 50 ms later while that dialog runs.
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      dialog->setDirectory(Q(dir.path()));
      dialog->selectFile(Q(file));
      static_cast<QDialog*>(dialog)->accept();
    });
    // Accepting after selecting the file returns its full path.
    QCOMPARE(ShowFileDialog(prompts, "open", "打开文件", "Meteor.res"), Q(file));

    // The second run is rejected instead, giving an empty string.
    QTimer::singleShot(50, [] {
      if (QWidget* dialog = QApplication::activeModalWidget())
        qobject_cast<QDialog*>(dialog)->reject();
    });
    QCOMPARE(ShowFileDialog(prompts, "open", "打开文件", "Meteor.res"), QString());
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot, once per data row where a _data
// slot exists.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
