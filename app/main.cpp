// tessaly: the map table editor. `tessaly [FILE]` opens FILE in place of the
// first file prompt; `tessaly --help` and `tessaly --version` answer on the
// console.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "ui/backups_dialog.hpp"
#include "ui/chinese_look.hpp"
#include "ui/prompts.hpp"
#include "ui/startup.hpp"
#include "version.hpp"

namespace {

// The lines after the version in `tessaly --version`, as GNU programs print
// their copyright and licence there.
constexpr char kLicenceLines[] =
    "\nCopyright (c) 2026 the Tessaly developers\n"
    "License: MIT <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.";

void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral(
      "Edits the table of maps in Meteor.res, the resource file of the game 流星蝴蝶剑.NET:\n"
      "names, model and music numbers, story order, list flag and game modes.\n"
      "Every save first keeps a time-stamped backup of the file it overwrites."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("The Meteor.res to open; without it the editor asks for one."),
      QStringLiteral("[FILE]"));
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(tessaly::kVersion));

  // --help and --version are answered before QApplication exists: it connects
  // to the window system first, and ends the program where there is none (a
  // console without a display, a build machine). A QCoreApplication, which
  // loads no platform plugin, is enough for the parser. Qt's own options
  // (-platform, -style …) are unknown to it here, so only help and version
  // are acted on; QApplication takes those options out, and the parse after
  // it rejects what is left unknown and answers --help-all, which lists Qt's
  // options of the window system too.
  {
    QCoreApplication console(argc, argv);
    QCommandLineParser parser;
    DescribeOptions(parser);
    (void)parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp();
    if (parser.isSet(QStringLiteral("version"))) {
      QCoreApplication::setApplicationVersion(QString::fromUtf8(tessaly::kVersion) +
                                              QString::fromUtf8(kLicenceLines));
      parser.showVersion();
    }
  }

  QApplication app(argc, argv);
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.process(app);
  if (!tessaly::ui::ApplyChineseLook(app)) {
    std::fputs(
        "tessaly: Qt's Chinese translation qtbase_zh_CN.qm is missing; Qt's own buttons "
        "and dialogs stay English (Debian: install qt6-translations-l10n)\n",
        stderr);
  }

  // QApplication has taken its own options out of argv, and the parser has
  // refused any other option, so what is left is the file, perhaps after
  // "--". On Linux the name is used byte for byte (Qt would turn bytes that
  // are not UTF-8 into U+FFFD); on Windows argv is in the ANSI code page, so
  // the wide arguments are used.
  std::optional<std::filesystem::path> fileArg;
  const int first = argc > 1 && std::strcmp(argv[1], "--") == 0 ? 2 : 1;
#ifdef _WIN32
  if (const QStringList args = QApplication::arguments(); args.size() > first) {
    fileArg = std::filesystem::path(args.at(first).toStdWString());
  }
#else
  if (argc > first) fileArg = std::filesystem::path(argv[first]);
#endif

  tessaly::ui::QtPrompts prompts;
  const auto window = tessaly::ui::StartEditor(prompts, fileArg);
  if (!window) return 0;
  const int code = QApplication::exec();
  // A backups window closed last may leave a backup being read; it stops
  // after that one.
  (void)tessaly::ui::WaitForBackupReading(std::chrono::seconds(5));
  return code;
}
