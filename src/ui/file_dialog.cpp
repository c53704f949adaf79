/*
 * Fills a file request from the mode, title, default name and folder and returns the chosen path,
 * or an empty string on cancel, on failure, or when the default name is over the limit; that last
 * case is first reported as a critical message.
 */
#include "file_dialog.hpp"

namespace tessaly::ui {

QString ShowFileDialog(Prompts& prompts, const QString& mode, const QString& title,
                       const QString& defaultName, QWidget* parent, const QString& folder) {
  // The length is counted in UTF-16 units of the QString.
  if (defaultName.size() > kMaxDefaultName) {
    prompts.Critical(QString::fromUtf8(kDialogFailedMessage), parent);
    return {};
  }
  FileDialogRequest request;
  // The comparison ignores case, so "open" and "Open" both open; any other mode saves.
  request.open = mode.compare(QStringLiteral("OPEN"), Qt::CaseInsensitive) == 0;
  request.title = title;
  request.defaultName = defaultName;
  request.folder = folder;
  request.filter = QString::fromUtf8(kResFilter);
  if (!request.open) request.defaultSuffix = QStringLiteral("exe");
  const FileChoice choice = prompts.ChooseFile(request, parent);
  if (choice.kind != FileChoice::Kind::kChosen) return {};
  return choice.path;
}

}  // namespace tessaly::ui
