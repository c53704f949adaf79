#include "startup.hpp"

#include <QFile>
#include <QFileInfo>

#include "file_dialog.hpp"
#include "prompts_confirm.hpp"
#include "session/messages.hpp"
#include "table/document.hpp"
#include "utf8.hpp"

namespace tessaly::ui {

std::filesystem::path PathFromQString(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  // The file system's own encoding of the name, as Qt reads names from it.
  const QByteArray bytes = QFile::encodeName(path);
  return std::filesystem::path(
      std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QString PathToQString(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  const std::string& bytes = path.native();
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

std::unique_ptr<Form1> StartEditor(Prompts& prompts, std::optional<std::filesystem::path> fileArg,
                                   const SaveEnvironment& saveEnv) {
  // After a refused file the prompt comes back in that file's folder, where
  // the user was.
  QString folder;
  for (;;) {
    std::filesystem::path path;
    if (fileArg) {
      path = std::move(*fileArg);
      fileArg.reset();
    } else {
      const QString chosen =
          ShowFileDialog(prompts, QStringLiteral("open"), QString::fromUtf8(kOpenTitle),
                         QString::fromUtf8(kDefaultResName), nullptr, folder);
      path = PathFromQString(chosen);
    }
    if (path.empty()) return nullptr;
    folder = QFileInfo(PathToQString(path)).absolutePath();
    // The last save of this file was cut short while it wrote into the file:
    // the user restores the backup, or accepts the file as it is (the record
    // goes, so the question is not asked again).
    PromptsConfirm confirm(prompts, nullptr);
    auto loaded = OpenDocument(saveEnv, path, confirm);
    if (!loaded) {
      const OpenFailure& failure = loaded.error();
      if (failure.restore) prompts.Information(Utf8(ErrorText(*failure.restore)));
      if (failure.load) prompts.Information(Utf8(ErrorText(*failure.load)));
      continue;
    }
    auto window = std::make_unique<Form1>(std::move(loaded).value(), prompts, saveEnv);
    window->show();
    return window;
  }
}

std::unique_ptr<Form1> StartEditor(Prompts& prompts, std::optional<std::filesystem::path> fileArg) {
  return StartEditor(prompts, std::move(fileArg), DefaultSaveEnvironment());
}

}  // namespace tessaly::ui
