// The About dialog, driven through the window system's event path so that the
// mouse moves reach whatever widget lies under the pointer, as real ones do.
#define QTEST_QPA_MOUSE_HANDLING

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "fake_prompts.hpp"
#include "ui/form2.hpp"
#include "version.hpp"

using tessaly::ui::Form2;
using tessaly::ui::test::FakePrompts;

// Each test function gets a fresh fixture. init builds a shown main window and a Form2 parented to
// it, the test opens and drives the dialog, and cleanup destroys the window and the dialog with
// it. Every URL the dialog asks to open is recorded in opened_.
class Form2Test : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void opensAsTheDesignedWindow();
  void hoverFollowsTheMoveRules_data();
  void hoverFollowsTheMoveRules();
  void pressOnALink_data();
  void pressOnALink();
  void keysAndButton_data();
  void keysAndButton();
  void reopeningRestsTheLinks();
  void keysOpenTheFocusedLink_data();
  void keysOpenTheFocusedLink();
  void linksHaveTheRoleOfALink();
  void noBrowserIsSaid();

 private:
  // Tests that check focus, keys or hover call this first. It waits for exposure and then
  // activation so that input events reach the dialog.
  void Open();
  Form2* MakeDialog();
  QWidget* Find(const QString& name) const;
  // Label and Find do the same lookup and return null for an unknown name. Text and Color
  // dereference that result without checking.
  QWidget* Label(const char* name) const { return dialog_->findChild<QWidget*>(name); }
  QString Text(const char* name) const { return Label(name)->property("text").toString(); }
  // WindowText is the colour a link shows. Tests compare it with blue for the marked state and
  // with the palette's Active Highlight at rest.
  QColor Color(const char* name) const {
    return Label(name)->palette().color(QPalette::WindowText);
  }
  void MoveTo(const QString& target);

  // The dialog is a Qt child of this widget, so resetting main_ also deletes the dialog.
  std::unique_ptr<QWidget> main_;
  Form2* dialog_ = nullptr;  // owned by main_
  // This holds every URL handed to the opener, in order. Comparing the whole list catches both a
  // missing open and a second one.
  QList<QUrl> opened_;
  // The opener returns this value. Setting it to false makes the dialog behave as if no browser
  // could be started.
  bool browserOpens_ = true;
  FakePrompts prompts_;
};

void Form2Test::init() {
  main_ = std::make_unique<QWidget>();
  // The main window has a fixed, known geometry, so the dialog's centring can be checked against
  // its centre.
  main_->setGeometry(100, 100, 715, 441);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::darkCyan);
  // A distinct filled pixmap gives the main window an icon whose cacheKey the dialog must carry
  // over.
  main_->setWindowIcon(QIcon(pixmap));
  main_->show();
  QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  // Park the pointer away from where the dialog will open: a move to the spot
  // where the pointer already is counts as no move at all.
  QTest::mouseMove(main_.get(), QPoint(main_->width() - 5, main_->height() - 5));
  // init runs before every data row, so each row starts with no opened URLs, a working browser and
  // no prompts.
  opened_.clear();
  browserOpens_ = true;
  prompts_.messages.clear();
  dialog_ = MakeDialog();
}

Form2* Form2Test::MakeDialog() {
  // The lambda is the URL opener. It records the URL and reports success through browserOpens_.
  return new Form2(prompts_, main_.get(), [this](const QUrl& url) {
    opened_.append(url);
    return browserOpens_;
  });
}

void Form2Test::cleanup() {
  main_.reset();
  // The dialog was already destroyed with main_, so the raw pointer is cleared to avoid leaving it
  // dangling.
  dialog_ = nullptr;
}

void Form2Test::Open() {
  dialog_->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog_));
  dialog_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(dialog_));
}

QWidget* Form2Test::Find(const QString& name) const { return dialog_->findChild<QWidget*>(name); }

// Moves the pointer to the middle of a named control, to a bare spot of the
// dialog ("background") or out of the dialog onto the main window ("outside").
void Form2Test::MoveTo(const QString& target) {
  if (target == QLatin1String("background")) {
    // The point is 6 px in from the left and bottom edges. For the designed 181 px height that is
    // (6, 175), below the labels and left of the button.
    QTest::mouseMove(dialog_, QPoint(6, dialog_->height() - 6));
  } else if (target == QLatin1String("outside")) {
    // The offscreen platform reports no leaving by itself; send what a desktop
    // would: a leave to every widget the pointer was over.
    QTest::mouseMove(main_.get(), QPoint(5, 5));
    // A leave goes to the children first and only then to the dialog itself, the order in which
    // the pointer exits nested widgets.
    for (QWidget* widget : dialog_->findChildren<QWidget*>()) {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(widget, &leave);
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dialog_, &leave);
  } else {
    QWidget* widget = Find(target);
    // QVERIFY2 returns only from MoveTo. The failure is already recorded with the target name as
    // the message.
    QVERIFY2(widget != nullptr, qPrintable(target));
    QTest::mouseMove(widget, widget->rect().center());
  }
}

void Form2Test::opensAsTheDesignedWindow() {
  Open();
  QCOMPARE(dialog_->windowTitle(), QStringLiteral("关于"));
  QVERIFY(dialog_->isModal());
  QCOMPARE(dialog_->size(), QSize(376, 181));
  // Equal minimum and maximum sizes mean the user cannot resize the dialog.
  QCOMPARE(dialog_->minimumSize(), dialog_->maximumSize());
  const Qt::WindowFlags flags = dialog_->windowFlags();
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  // Equal cache keys show the main window's own icon was passed on, not just an icon that looks
  // the same.
  QCOMPARE(dialog_->windowIcon().cacheKey(), main_->windowIcon().cacheKey());
  // Centred on the main window, give or take the frame (10 × 40 px) that Qt
  // assumes where no window manager reports one.
  const QPoint offset = dialog_->geometry().center() - main_->geometry().center();
  // The tolerance adds 2 px to each frame allowance.
  QVERIFY2(qAbs(offset.x()) <= 12 && qAbs(offset.y()) <= 42,
           qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));

  auto* command1 = dialog_->findChild<QPushButton*>("Command1");
  QCOMPARE(command1->text(), QStringLiteral("确认"));
  QVERIFY(!command1->isDefault());
  // With neither default nor autoDefault set, Enter presses 确认 only while it has the focus.
  QVERIFY(!command1->autoDefault());
  QCOMPARE(QApplication::focusWidget(), command1);

  QCOMPARE(Text("Label1"), QStringLiteral("Tessaly ") + QString::fromUtf8(tessaly::kVersion));
  QCOMPARE(Text("Label2"), QStringLiteral("BY Tessaly 开发组"));
  QCOMPARE(Text("Label3"), QStringLiteral("访问“Tessaly 项目主页”"));
  QCOMPARE(Text("Label4"), QStringLiteral("访问“Tessaly 玩家论坛”"));
  QCOMPARE(Label("Label3")->geometry(), QRect(16, 72, 345, 17));
  QCOMPARE(command1->geometry(), QRect(136, 136, 105, 33));
  // Links are marked by colour alone.
  for (const char* name : {"Label3", "Label4"}) {
    QVERIFY(!Label(name)->font().underline());
    // The links set no cursor of their own, so the pointer does not change over them.
    QVERIFY(!Label(name)->testAttribute(Qt::WA_SetCursor));
  }
}

void Form2Test::hoverFollowsTheMoveRules_data() {
  QTest::addColumn<QStringList>("moves");
  QTest::addColumn<QString>("marked");  // the blue link, "" for none

  QTest::newRow("nothing yet") << QStringList{} << "";
  QTest::newRow("site") << QStringList{"Label3"} << "Label3";
  QTest::newRow("forum") << QStringList{"Label4"} << "Label4";
  QTest::newRow("site then forum") << QStringList{"Label3", "Label4"} << "Label4";
  QTest::newRow("forum then site") << QStringList{"Label4", "Label3"} << "Label3";
  // A link stays marked when the pointer moves onto the button or out of the window. Only the
  // background, Label1 or Label2 clear the mark, as the last three rows show.
  QTest::newRow("site onto the button") << QStringList{"Label3", "Command1"} << "Label3";
  QTest::newRow("forum onto the button") << QStringList{"Label4", "Command1"} << "Label4";
  QTest::newRow("site out of the window") << QStringList{"Label3", "outside"} << "Label3";
  QTest::newRow("site then background") << QStringList{"Label3", "background"} << "";
  QTest::newRow("forum, button, background")
      << QStringList{"Label4", "Command1", "background"} << "";
  QTest::newRow("forum then Label1") << QStringList{"Label4", "Label1"} << "";
  QTest::newRow("site then Label2") << QStringList{"Label3", "Label2"} << "";
}

void Form2Test::hoverFollowsTheMoveRules() {
  QFETCH(QStringList, moves);
  QFETCH(QString, marked);
  Open();
  const QColor rest = dialog_->palette().color(QPalette::Active, QPalette::Highlight);
  const QColor blue(0, 0, 255);
  // If the resting colour were blue, the marked and unmarked states could not be told apart.
  QVERIFY(rest != blue);
  for (const QString& move : moves) MoveTo(move);
  QCOMPARE(Color("Label3"), marked == "Label3" ? blue : rest);
  QCOMPARE(Color("Label4"), marked == "Label4" ? blue : rest);
}

void Form2Test::pressOnALink_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<QString>("url");  // "" when nothing may open

  QTest::newRow("left on site") << "Label3" << Qt::LeftButton << "https://tessaly.example.org/";
  QTest::newRow("left on forum") << "Label4" << Qt::LeftButton
                                 << "https://forum.tessaly.example.org/";
  QTest::newRow("right on site") << "Label3" << Qt::RightButton << "";
  QTest::newRow("middle on forum") << "Label4" << Qt::MiddleButton << "";
  // Label1 is plain text, so a left press on it opens nothing.
  QTest::newRow("left on Label1") << "Label1" << Qt::LeftButton << "";
}

void Form2Test::pressOnALink() {
  QFETCH(QString, link);
  QFETCH(Qt::MouseButton, button);
  QFETCH(QString, url);
  Open();
  QWidget* label = Find(link);
  QTest::mousePress(label, button, {}, label->rect().center());
  // The page opens on the press, before any release.
  const QList<QUrl> expected = url.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(url)};
  // The list is checked again after the release, so a second open on release would fail.
  QCOMPARE(opened_, expected);
  QTest::mouseRelease(label, button, {}, label->rect().center());
  QCOMPARE(opened_, expected);
  // Opening a page leaves the dialog shown.
  QVERIFY(dialog_->isVisible());
}

void Form2Test::keysAndButton_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<bool>("closes");

  // Esc leaves the dialog open. Every other action closes it.
  QTest::newRow("Esc") << "esc" << false;
  QTest::newRow("click 确认") << "click" << true;
  QTest::newRow("space on 确认") << "space" << true;
  QTest::newRow("Enter on 确认") << "enter" << true;
  QTest::newRow("close box") << "close" << true;
}

void Form2Test::keysAndButton() {
  QFETCH(QString, action);
  QFETCH(bool, closes);
  Open();
  QWidget* command1 = Find("Command1");
  // Open leaves the focus on Command1, so the key presses go to the button.
  if (action == "esc") QTest::keyClick(command1, Qt::Key_Escape);
  if (action == "click") QTest::mouseClick(command1, Qt::LeftButton);
  if (action == "space") QTest::keyClick(command1, Qt::Key_Space);
  if (action == "enter") QTest::keyClick(command1, Qt::Key_Return);
  if (action == "close") dialog_->close();
  QCOMPARE(dialog_->isVisible(), !closes);
}

void Form2Test::reopeningRestsTheLinks() {
  Open();
  MoveTo("Label3");
  MoveTo("Command1");
  // The hover mark survives the move onto the button, per the hover rules.
  QCOMPARE(Color("Label3"), QColor(0, 0, 255));
  QTest::mouseClick(Find("Command1"), Qt::LeftButton);
  QVERIFY(!dialog_->isVisible());

  // The same dialog shown again, and a fresh one, both start at rest.
  Open();
  const QColor rest = dialog_->palette().color(QPalette::Active, QPalette::Highlight);
  QCOMPARE(Color("Label3"), rest);
  QCOMPARE(Color("Label4"), rest);
  QCOMPARE(QApplication::focusWidget(), Find("Command1"));
  // Deleting the child detaches it from main_, so cleanup does not delete it twice.
  delete dialog_;
  dialog_ = MakeDialog();
  Open();
  QCOMPARE(Color("Label3"), rest);
}

void Form2Test::keysOpenTheFocusedLink_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<QString>("url");

  QTest::newRow("Enter on site") << "Label3" << Qt::Key_Return << "https://tessaly.example.org/";
  QTest::newRow("Space on forum") << "Label4" << Qt::Key_Space
                                  << "https://forum.tessaly.example.org/";
  QTest::newRow("keypad Enter on forum")
      << "Label4" << Qt::Key_Enter << "https://forum.tessaly.example.org/";
  QTest::newRow("a letter on site") << "Label3" << Qt::Key_A << "";
}

// The links come before "确认" in the Tab order and open on Enter or Space.
void Form2Test::keysOpenTheFocusedLink() {
  QFETCH(QString, link);
  QFETCH(Qt::Key, key);
  QFETCH(QString, url);
  Open();
  // Tab from the last control wraps to the first link. A second Tab from Label3 reaches Label4.
  QTest::keyClick(Find("Command1"), Qt::Key_Tab);
  if (link == "Label4") QTest::keyClick(Find("Label3"), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Find(link));
  QTest::keyClick(Find(link), key);
  // A letter key opens nothing. Enter, keypad Enter and Space each open exactly one page.
  QCOMPARE(opened_, url.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(url)});
  QVERIFY(dialog_->isVisible());
}

void Form2Test::linksHaveTheRoleOfALink() {
  Open();
  QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Find("Label3"));
  QVERIFY(link != nullptr);
  // Assistive tools see the label as a link whose name is its visible text.
  QCOMPARE(link->role(), QAccessible::Link);
  QCOMPARE(link->text(QAccessible::Name), QStringLiteral("访问“Tessaly 项目主页”"));
  QVERIFY(link->state().focusable);
  QAccessibleActionInterface* actions = link->actionInterface();
  QVERIFY(actions != nullptr);
  // The accessible press action opens the same page a mouse press does.
  actions->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(opened_, QList<QUrl>{QUrl("https://tessaly.example.org/")});
}

void Form2Test::noBrowserIsSaid() {
  // The opener now reports failure, so the dialog has to show the URL in a message instead.
  browserOpens_ = false;
  Open();
  QWidget* forum = Find("Label4");
  QTest::mousePress(forum, Qt::LeftButton, {}, forum->rect().center());
  // The message puts the URL on its own line after the request, so it can be copied into a
  // browser.
  QCOMPARE(prompts_.texts(),
           QStringList{"无法打开浏览器。请在浏览器中访问：\nhttps://forum.tessaly.example.org/"});
  QVERIFY(dialog_->isVisible());
}

// QTEST_MAIN creates the QApplication and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(Form2Test)
#include "form2_test.moc"
