/*
 * Builds the Chinese text the editor's dialogs and the command-line tool show around saving,
 * restoring, accepting and listing backups. Each function takes one result or state value and
 * joins fixed wording with pieces from helpers such as ErrorText, DetailText, BackupTimeText and
 * PathForMessage. The functions share no state and need no order of calls. Dialog questions come
 * from QuestionText and InterruptedQuestion, and the other functions return newline-ended lines
 * for terminal output.
 */
#include "resfile/overloaded.hpp"
#include "resfile/text_path.hpp"
#include "resfile/utf8.hpp"
#include "session/messages.hpp"

namespace tessaly {
namespace {

// Only the last path component is shown, passed through ForMessage before it goes into the
// overwrite question.
std::string FileName(const std::filesystem::path& file) {
  return ForMessage(PathToUtf8(file.filename()));
}

}  // namespace

std::string QuestionText(const Question& question) {
  // std::visit needs every lambda to return the same type. Each one starts from a std::string
  // operand, so the `+` chains build std::string values rather than adding pointers.
  return std::visit(
      Overloaded{
          [](const OverwriteChangedQuestion& q) {
            return "文件“" + FileName(q.file) +
                   "”在读取后被其他程序修改或替换。\n仍要保存并覆盖它吗？覆盖前会先备份它现在的内容"
                   "。";
          },
          [](const RestoreQuestion& q) {
            std::string text = "用 " + BackupTimeText(q.backup.file) + " 的备份（" +
                               std::to_string(q.backup.maps) + " 个地图）替换“" +
                               PathToUtf8(q.file.filename()) + "”吗？\n备份：" +
                               PathToUtf8(q.backup.file.path) +
                               "\n当前文件会先备份；窗口中未保存的修改会丢失。";
            // A backup of unknown origin gets an extra warning line, because it may belong to
            // another file with the same name.
            if (!q.backup.file.knownOrigin) {
              text += "\n这个备份来源不明，可能是另一个同名文件的备份。";
            }
            return text;
          },
          [](const ChangedBackupQuestion& q) {
            return "备份“" + PathToUtf8(q.backup.file.path) +
                   "”在列出之后被修改或替换了。它现在有 " + std::to_string(q.backup.maps) +
                   " 个地图（与窗口中的地图表相比：" + q.backup.summary + "）。\n仍要用它恢复吗？";
          },
          [](const EmptyBackupQuestion& q) { return ErrorText(q.refusal) + "。\n仍要恢复吗？"; },
      },
      question);
}

std::string InterruptedQuestion(const InterruptedWrite& write) {
  // The meaning of the answers depends on backupExists. With a backup, yes restores and no accepts
  // the file as it is. Without one, yes accepts and no declines to open. The caller must map the
  // answer the same way.
  return InterruptedWriteText(write) +
         (write.backupExists ? "\n\n是：用备份恢复文件\n否：接受文件现状并打开（不再提醒）"
                             : "\n\n是：接受文件现状并打开（不再提醒）\n否：不打开");
}

std::string InterruptedLines(const std::filesystem::path& file, const InterruptedWrite& write) {
  // The full path is quoted so the printed commands can be copied even when the path contains
  // spaces.
  const std::string quoted = "\"" + PathForMessage(file, kWholePath) + "\"";
  std::string lines = InterruptedWriteText(write) + '\n';
  if (write.backupExists) {
    // The restore command is offered only when a backup exists. It names the file first and the
    // backup second.
    lines += "恢复备份：tessaly-cli restore " + quoted + " \"" +
             PathForMessage(write.backup, kWholePath) + "\"\n";
  }
  lines += "接受文件现状：tessaly-cli accept " + quoted + '\n';
  return lines;
}

std::string SaveFailureLines(const SaveFailure& failure) {
  // The three effects where the file on disk may already have changed get their own wording. Every
  // other effect breaks out to the final line, which adds that the file was not modified.
  switch (EffectOf(failure)) {
    case SaveEffect::kFileMissing:
      return HeadlineText(failure) + "（" + DetailText(failure) + "）\n";
    case SaveEffect::kFileDamaged:
      return ErrorText(failure) + "\n" + DetailText(failure) + '\n';
    case SaveEffect::kWrittenUnread:
      return HeadlineText(failure) + "\n文件已写入，但无法重新读取：" + DetailText(failure) + '\n';
    case SaveEffect::kSaved:
    case SaveEffect::kValueRefused:
    case SaveEffect::kDeclined:
    case SaveEffect::kNothingWritten:
      break;
  }
  return ErrorText(failure) + "\n" + DetailText(failure) + "\n文件未被修改。\n";
}

std::string SavedLines(const SaveReport& report) {
  return std::string(kSaveDoneMessage) + "\n备份：" +
         PathForMessage(report.backupPath, kWholePath) + '\n';
}

std::string RestoredLines(const RestoreReport& report) {
  // When the count from before the restore is missing, a "could not read" text replaces it, giving
  // lines such as "maps: 无法读取 → 15" instead of "12 → 15".
  const std::string before =
      report.mapsBefore ? std::to_string(*report.mapsBefore) : std::string("无法读取");
  return std::string(kRestoreDoneMessage) + "\n已写入：" + PathForMessage(report.file, kWholePath) +
         "\n备份：" + PathForMessage(report.backupPath, kWholePath) + "\n地图：" + before + " → " +
         std::to_string(report.mapsAfter) + '\n';
}

std::string RestoreRefusalLines(const RestoreFailure& failure, const std::filesystem::path& file,
                                const std::filesystem::path& backup) {
  std::string lines = ErrorText(failure);
  // For a swapped refusal, the suggested command puts `backup` first and `file` second.
  if (failure.kind == RestoreFailure::Kind::kSwapped) {
    lines += "\n应为：tessaly-cli restore \"" + PathForMessage(backup, kWholePath) + "\" \"" +
             PathForMessage(file, kWholePath) + '"';
  }
  // Only an empty-backup refusal gets the hint to pass --allow-empty.
  if (failure.kind == RestoreFailure::Kind::kBackupEmpty) {
    lines += "；确实要这样做时请加上 --allow-empty";
  }
  return lines + '\n';
}

std::string NothingToAcceptLine(const std::filesystem::path& file) {
  return "“" + PathForMessage(file) + "”没有上次保存被中断的记录，无需接受。\n";
}

std::string AcceptedLines(const std::filesystem::path& file, const InterruptedWrite& write) {
  std::string lines =
      "已接受“" + PathForMessage(file) + "”的现状，不再因上次保存被中断而拒绝它。\n";
  if (write.backupExists) {
    lines += "保存前的内容仍在备份“" + PathForMessage(write.backup, kWholePath) + "”中。\n";
  }
  return lines;
}

std::string NoBackupsLine(const std::filesystem::path& file,
                          const std::vector<std::filesystem::path>& folders) {
  std::string line = "没有找到“" + PathForMessage(file.filename()) + "”的备份（查找了";
  // The first folder opens a quote, and each later one closes the previous quote and adds "和"
  // before opening the next. Folders A and B give “A”和“B”, closed after the loop.
  for (std::size_t k = 0; k < folders.size(); ++k) {
    line += (k == 0 ? "“" : "”和“") + PathForMessage(folders[k]);
  }
  return line + "”）\n";
}

std::string BackupsText(const std::vector<BackupState>& backups) {
  std::string text;
  // The unknown-origin heading is printed once, before the first such backup met. The order of the
  // list comes from the caller.
  bool apart = false;
  for (const BackupState& b : backups) {
    // Backups of unknown origin come last, under a line of their own: they
    // may have been made from another file of the same name.
    if (!b.file.knownOrigin && !apart) {
      apart = true;
      text += "来源不明的同名备份（可能是另一个同名文件的备份，请看它们所在的文件夹）：\n";
    }
    text += BackupTimeText(b.file) + "  ";
    if (b.file.madeBy == BackupMaker::kRestore) text += "恢复前  ";
    text += std::to_string(b.file.size) + " 字节  ";
    // A backup that failed to load shows its load error in place of the map count and difference
    // summary.
    text += b.error ? ForMessage(BackupErrorText(*b.error), kWholePath)
                    : std::to_string(b.maps) + " 个地图  " + b.summary;
    text += "  " + PathForMessage(b.file.path, kWholePath) + "\n";
  }
  return text;
}

std::string ChangedBackupText(const BackupState& backup) {
  // Without a stored error, the reason part is left empty.
  return "备份“" + PathToUtf8(backup.file.path) + "”在列出之后被修改或替换了，现在不能用来恢复：" +
         (backup.error ? BackupErrorText(*backup.error) : std::string());
}

}  // namespace tessaly
