// The backups window over 300 backups of a table of 32767 maps, three runs:
// the time from Ctrl+H to the dialog on screen (shown and first painted), the
// time to its last row, the longest the window's thread took over one event
// of the dialog (a row coming in, a repaint), and the longest it went without
// turning its event loop, seen by a timer that ticks every 2 ms. Those
// figures also count the time the system gave to other programs: the same
// timer over an idle window, first, gives the machine's own figure, and the
// processor time of the dialog's events shows the work alone.
// Goals: the dialog within 100 ms, nothing over 50 ms.
//
//   QT_QPA_PLATFORM=offscreen backups_window_bench

#include <time.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "backup_folder.hpp"
#include "resfile/save.hpp"
#include "table/document.hpp"
#include "ui/backups_dialog.hpp"
#include "ui/form1.hpp"
#include "ui/prompts.hpp"

namespace {

using namespace tessaly;
using namespace tessaly::bench;

constexpr int kBackupCount = 300;

double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// The processor time this thread has used, in ms: the time it worked, not
// the time the system gave to others.
double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QAction* ActionFor(const QWidget& window, const QKeySequence& key) {
  for (QAction* action : window.findChildren<QAction*>()) {
    if (action->shortcuts().contains(key)) return action;
  }
  return nullptr;
}

bool InBackupsDialog(QObject* object) {
  for (QObject* o = object; o != nullptr; o = o->parent()) {
    if (qobject_cast<ui::BackupsDialog*>(o) != nullptr) return true;
  }
  return false;
}

// Times every event the backups dialog or a widget inside it handles, and
// notes when the dialog shows and first paints.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  QElapsedTimer clock;
  std::optional<double> shown;
  std::optional<double> painted;
  ui::BackupsDialog* dialog = nullptr;
  double longestEvent = 0;
  double longestWork = 0;  // the processor time of the longest event
  int longestType = 0;     // QEvent::Type
  QByteArray longestReceiver;

  bool notify(QObject* receiver, QEvent* event) override {
    if (dialog == nullptr || !InBackupsDialog(receiver)) {
      if (auto* found = qobject_cast<ui::BackupsDialog*>(receiver);
          found != nullptr && event->type() == QEvent::Show) {
        dialog = found;
        shown = Ms(clock);
      }
      return QApplication::notify(receiver, event);
    }
    const double start = Ms(clock);
    const double startWork = ThreadMs();
    const bool handled = QApplication::notify(receiver, event);
    const double end = Ms(clock);
    longestWork = std::max(longestWork, ThreadMs() - startWork);
    if (event->type() == QEvent::Paint && !painted) painted = end;
    if (end - start > longestEvent) {
      longestEvent = end - start;
      longestType = event->type();
      longestReceiver = receiver->metaObject()->className();
    }
    return handled;
  }
};

// Counts the longest time between two ticks of a 2 ms timer.
struct GapWatch {
  explicit GapWatch(const QElapsedTimer& clock) {
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [this, &clock] {
      const double now = Ms(clock);
      if (now - last > longest) {
        longest = now - last;
        at = now;
      }
      last = now;
    });
    last = Ms(clock);
    ticker.start();
  }
  QTimer ticker;
  double last = 0;
  double longest = 0;
  double at = 0;  // when the longest gap ended
};

}  // namespace

int main(int argc, char** argv) {
  TimedApplication app(argc, argv);
  std::printf("making Meteor.res of %zu maps and %d backups …\n", kManyMaps, kBackupCount);
  const auto file = WriteBackupFolder("window-backups", kBackupCount);
  ui::QtPrompts prompts;
  const SaveEnvironment env{RealFileSystem(), SystemClock(), file.parent_path(),
                            file.parent_path()};
  ui::Form1 window(std::move(LoadDocument(file)).value(), prompts, env);
  window.show();
  QApplication::processEvents();
  QAction* backups = ActionFor(window, QKeySequence(Qt::CTRL | Qt::Key_H));
  if (backups == nullptr) return 1;

  {
    QElapsedTimer clock;
    clock.start();
    GapWatch idle(clock);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("idle window, 5 s: longest gap of the window's thread %.1f ms\n", idle.longest);
  }

  for (int run = 1; run <= 3; ++run) {
    app.dialog = nullptr;
    app.shown.reset();
    app.painted.reset();
    app.longestEvent = 0;
    app.longestWork = 0;
    app.longestType = 0;
    app.clock.start();
    GapWatch gaps(app.clock);
    std::optional<double> lastRow;
    int rows = 0;
    // Once the dialog shows: close it when its last row is in.
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (app.dialog == nullptr || lastRow || !app.dialog->ReadingDone()) return;
      lastRow = Ms(app.clock);
      rows = app.dialog->findChild<QTreeWidget*>(QStringLiteral("BackupList"))->topLevelItemCount();
      app.dialog->reject();
    });
    closer.start();
    backups->trigger();  // returns once the dialog is closed
    std::printf(
        "run %d: dialog shown %.1f ms, first painted %.1f ms; last of %d rows %.0f ms; longest "
        "event of the dialog %.1f ms (type %d to %s), the longest work of one %.1f ms; longest gap "
        "of the window's thread %.1f ms, "
        "ending at %.0f ms\n",
        run, app.shown.value_or(-1), app.painted.value_or(-1), rows, lastRow.value_or(-1),
        app.longestEvent, app.longestType, app.longestReceiver.constData(), app.longestWork,
        gaps.longest, gaps.at);
    std::fflush(stdout);
    app.dialog = nullptr;
    (void)ui::WaitForBackupReading(std::chrono::seconds(30));
  }
  return 0;
}
