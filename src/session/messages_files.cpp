/*
 * Turns file failures into text at two levels. ReasonText gives a Chinese reason for the user, and
 * DetailText gives the path plus English or system words for logs and the command line. A failed
 * save is shown as HeadlineText on the first line and its reason on a second line. Reasons for an
 * IoError fall back to the system's code, and the problems about a file being changed or replaced
 * in the meantime all share one sentence. The load, restore and interrupted-write texts build on
 * the read and save texts, so a restore whose save failed shows that save's own sentence.
 */
#include "resfile/text_path.hpp"
#include "resfile/utf8.hpp"
#include "session/messages.hpp"

namespace tessaly {
namespace {

// What the detail of a problem says after the path.
std::string_view ProblemWords(IoProblem problem) {
  // Used only by DetailText, and only for problems other than kSystem, whose words come from
  // SystemText.
  switch (problem) {
    case IoProblem::kReadOnly:
      return "read-only";
    case IoProblem::kNoReplace:
      return "append-only or immutable";
    case IoProblem::kNotRegular:
    case IoProblem::kNoLongerRegular:
      return "not a regular file";
    case IoProblem::kNotPrivate:
      return "not the user's own";
    case IoProblem::kLocked:
      return "locked";
    case IoProblem::kChangedWhileCopied:
      return "changed while it was copied";
    case IoProblem::kLeadsElsewhere:
      return "leads to another file";
    case IoProblem::kChangedSinceRead:
      return "changed since it was read";
    case IoProblem::kWrittenMeanwhile:
      return "written while this save waited";
    case IoProblem::kNoFreeName:
      return "no free backup name";
    case IoProblem::kWriteFailed:
      return "write failed";
    case IoProblem::kSystem:
      break;
  }
  return {};
}

constexpr std::string_view kReasonChanged = "文件在读取后被其他程序修改或替换";
constexpr std::string_view kReasonNotRegular = "这不是普通文件（文件夹、管道或设备）";

}  // namespace

std::string ReasonText(const SystemCode& code) {
  switch (CauseOf(code)) {
    case SystemCause::kNoPermission:
      return "没有权限";
    case SystemCause::kReadOnlyDisk:
      return "文件所在的磁盘是只读的";
    case SystemCause::kDiskFull:
      return "磁盘空间不足";
    case SystemCause::kNameTooLong:
      return "文件名或路径太长";
    case SystemCause::kIsFolder:
      return "这是一个文件夹，不是文件";
    case SystemCause::kNotFound:
      return "文件或路径不存在";
    case SystemCause::kLinkLoop:
      return "符号链接的层数太多";
    case SystemCause::kInUse:
      return "文件正被其他程序使用";
    case SystemCause::kOutOfMemory:
      return "内存不足";
    case SystemCause::kDiskError:
      return "读写磁盘出错";
    case SystemCause::kOther:
      break;
  }
  // An unrecognised cause falls back to the system's own text, or to an empty string when the code
  // has no source.
  return code.source == SystemCode::Source::kNone ? std::string() : SystemText(code);
}

std::string ReasonText(const IoError& error) {
  switch (error.problem) {
    case IoProblem::kSystem:
      return ReasonText(error.system);
    case IoProblem::kReadOnly:
      return "文件是只读的，不能修改";
    case IoProblem::kNoReplace:
      return "文件夹设置了只能追加或不可更改的属性，其中的文件不能被替换";
    case IoProblem::kNotRegular:
    // A failed write is described with the same sentence as a file that is not regular.
    case IoProblem::kWriteFailed:
      return std::string(kReasonNotRegular);
    case IoProblem::kNotPrivate:
      return "文件夹不属于当前用户，或者其他用户也可以写入，不能用来存放备份和记录";
    case IoProblem::kLocked:
      return "另一个 Tessaly 正在保存这个文件夹里的文件，请稍后再试";
    case IoProblem::kNoLongerRegular:
    case IoProblem::kChangedWhileCopied:
    case IoProblem::kLeadsElsewhere:
    case IoProblem::kChangedSinceRead:
    case IoProblem::kWrittenMeanwhile:
      return std::string(kReasonChanged);
    case IoProblem::kNoFreeName:
      // No free backup name has no Chinese reason; the empty result means a save that fails this
      // way shows only its headline.
      break;
  }
  return {};
}

std::string DetailText(const IoError& error) {
  const std::string what = error.problem == IoProblem::kSystem
                               ? SystemText(error.system)
                               : std::string(ProblemWords(error.problem));
  // Without a path, only the words are returned, with no leading colon.
  return error.path.empty() ? what : PathForMessage(error.path) + ": " + what;
}

std::string ErrorText(const ReadError& error) {
  std::string reason;
  switch (error.problem) {
    case ReadError::Problem::kSystem:
      reason = ReasonText(error.system);
      break;
    case ReadError::Problem::kNotRegular:
      reason = kReasonNotRegular;
      break;
    case ReadError::Problem::kCutShort:
      reason = "读取不完整";
      break;
    case ReadError::Problem::kOutOfMemory:
      reason = "内存不足";
      break;
    case ReadError::Problem::kTooLarge:
      reason = "文件太大（" + std::to_string(error.size) + "字节，最多" +
               std::to_string(error.limit) + "字节）";
      break;
  }
  return "无法读取文件“" + PathForMessage(error.path) + "”：" + reason;
}

std::string ErrorText(const LoadError& error) {
  // A refused load means the bytes are not a Meteor.res. Any other kind arose while reading, so
  // the ReadError supplies the sentence.
  if (error.kind == LoadError::Kind::kRefused) return std::string(kWrongFileMessage);
  return ErrorText(error.read);
}

std::string BackupErrorText(const LoadError& error) {
  if (error.kind == LoadError::Kind::kRefused) return std::string(kBackupNotResFile);
  return ErrorText(error.read);
}

std::string FileInUseText(const std::filesystem::path& file) {
  return "无法操作“" + ForMessage(PathToUtf8(file.filename())) + "”文件！请确认文件是否被占用！";
}

std::string HeadlineText(const SaveFailure& failure) {
  if (failure.kind == SaveFailure::Kind::kSourceMissing) {
    return std::string(kSourceMissingMessage);
  }
  return FileInUseText(failure.file);
}

std::string ReasonText(const SaveFailure& failure) {
  // Without an IoError nothing is known about the cause, so there is no second line.
  if (!failure.error) return {};
  switch (failure.kind) {
    case SaveFailure::Kind::kSourceMissing:
    // The kSourceMissing headline already says everything, and a failed reload is worded by
    // DetailText; neither of them gets a reason line.
    case SaveFailure::Kind::kReloadFailed:
      return {};
    case SaveFailure::Kind::kDamaged:
      // For a damaged file, the reason is followed by the full path of the backup that holds the
      // original bytes.
      return ReasonText(*failure.error) + "；文件可能已损坏，原文件的备份在“" +
             PathForMessage(failure.goodBackup, kWholePath) + "”";
    case SaveFailure::Kind::kIoFailed:
    case SaveFailure::Kind::kChanged:
      break;
  }
  switch (failure.step) {
    case SaveStep::kRecord:
      return "无法在“" + PathForMessage(failure.recordFolder) + "”中记录这次保存（" +
             ReasonText(*failure.error) + "）";
    // The user's folder could not even be made: why the program's folder
    // failed says more.
    case SaveStep::kBackupFolder:
      return failure.firstTry ? ReasonText(*failure.firstTry) : ReasonText(*failure.error);
    default:
      return ReasonText(*failure.error);
  }
}

std::string DetailText(const SaveFailure& failure) {
  switch (failure.kind) {
    case SaveFailure::Kind::kSourceMissing:
      return PathForMessage(failure.file);
    case SaveFailure::Kind::kReloadFailed:
      return failure.reload ? ErrorText(*failure.reload) : std::string();
    case SaveFailure::Kind::kIoFailed:
    case SaveFailure::Kind::kChanged:
    case SaveFailure::Kind::kDamaged:
      break;
  }
  // When a first try failed as well, the detail reads "<first>; <second>", each part being
  // DetailText of its own IoError.
  std::string detail = failure.firstTry ? DetailText(*failure.firstTry) + "; " : std::string();
  if (failure.error) detail += DetailText(*failure.error);
  return detail;
}

std::string ErrorText(const SaveFailure& failure) {
  const std::string reason = ReasonText(failure);
  // An empty reason gives the headline alone, with no trailing newline.
  return reason.empty() ? HeadlineText(failure) : HeadlineText(failure) + "\n" + reason;
}

std::string ErrorText(const RestoreFailure& failure) {
  using Kind = RestoreFailure::Kind;
  const std::string file = PathForMessage(failure.file);
  const std::string backup = PathForMessage(failure.backup);
  switch (failure.kind) {
    case Kind::kFileNotRegular:
      return "“" + file +
             (failure.fileIsFolder ? "”是一个文件夹，不是Meteor.res文件，不能恢复到这里"
                                   : "”不是普通文件（可能是管道或设备），不能恢复到这里");
    case Kind::kSwapped:
      // The backup's file name is given as the name that the file is a backup of, and the message
      // suggests the two paths were given in the wrong order.
      return "“" + file + "”是“" + PathForMessage(failure.backup.filename()) + "”的备份，而“" +
             backup + "”不是备份：两个路径的顺序可能反了，要写入的文件在前，备份在后";
    case Kind::kBackupUnreadable:
    case Kind::kBackupNotResFile:
      return "备份“" + backup + "”不能用来恢复：" +
             (failure.load ? ErrorText(*failure.load) : std::string());
    case Kind::kBackupChanged:
      return "备份“" + backup + "”在列出之后被修改或替换了";
    case Kind::kFileNotResFile:
      return "“" + file + "”不是Meteor.res文件，不会用备份覆盖它";
    case Kind::kBackupEmpty:
      return "备份“" + backup + "”中没有任何地图，恢复会删除“" + file + "”的" +
             (failure.mapsBefore ? "全部" + std::to_string(*failure.mapsBefore) + "个地图"
                                 : "全部地图");
    case Kind::kSave:
      break;
  }
  // kSave, and any kind outside the switch, shows the sentence of the failed save; when there is
  // no save, the text is empty.
  return failure.save ? ErrorText(*failure.save) : std::string();
}

std::string InterruptedWriteText(const InterruptedWrite& write) {
  std::string text = "文件“" + ForMessage(PathToUtf8(write.file.filename())) +
                     "”上次保存时被中断，可能只写入了一部分。\n保存前的内容在备份“" +
                     PathForMessage(write.backup, kWholePath) + "”中";
  // backupExists decides whether the sentence simply ends or adds that the backup is gone; the
  // record path then follows on its own line.
  text += write.backupExists ? "。" : "，但这个备份已不存在。";
  return text + "\n中断记录：“" + PathForMessage(write.record, kWholePath) + "”";
}

}  // namespace tessaly
