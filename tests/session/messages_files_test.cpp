/*
 * Checks the Chinese texts shown for file problems: system error codes, IoError problems, read and
 * load failures, save failures, restore refusals and the notice about an interrupted write. Each
 * test builds the error values by hand and compares the text functions' output with exact strings,
 * so any change in wording must be made in these tables too. Reasons are shared: several problems
 * map to one sentence for the user, while the English detail after the path keeps them apart.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "resfile/text_path.hpp"
#include "session/messages.hpp"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// Each errno code listed here has a wording of its own, and EPERM shares EACCES's wording.
TEST(FileMessages, SystemCodesInWordsOfTheirOwnOrTheSystems) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {EACCES, "没有权限"},
      {EPERM, "没有权限"},
      {EROFS, "文件所在的磁盘是只读的"},
      {ENOSPC, "磁盘空间不足"},
      {ENAMETOOLONG, "文件名或路径太长"},
      {EISDIR, "这是一个文件夹，不是文件"},
      {ENOENT, "文件或路径不存在"},
      {ELOOP, "符号链接的层数太多"},
      {EBUSY, "文件正被其他程序使用"},
      {ENOMEM, "内存不足"},
      {EIO, "读写磁盘出错"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ReasonText(ErrnoCode(c.code)), c.text);
  }
  // A code outside the table, EXDEV here, falls back to std::strerror's text, and a
  // default-constructed SystemCode yields an empty reason.
  EXPECT_EQ(ReasonText(ErrnoCode(EXDEV)), std::strerror(EXDEV));
  EXPECT_EQ(ReasonText(SystemCode{}), "");
}

// Each IoProblem has a reason and a short English detail. Several problems give the same "changed"
// reason, kWriteFailed reuses the not-a-regular-file reason, and kNoFreeName has an empty reason,
// so only DetailText tells these apart.
TEST(FileMessages, EachProblemHasItsReasonAndDetail) {
  const fs::path path = "/game/Meteor.res";
  const std::string changed = "文件在读取后被其他程序修改或替换";
  const std::string notRegular = "这不是普通文件（文件夹、管道或设备）";
  const struct {
    IoProblem problem;
    std::string reason;
    const char* detail;
  } cases[] = {
      {IoProblem::kReadOnly, "文件是只读的，不能修改", "read-only"},
      {IoProblem::kNoReplace, "文件夹设置了只能追加或不可更改的属性，其中的文件不能被替换",
       "append-only or immutable"},
      {IoProblem::kNotRegular, notRegular, "not a regular file"},
      {IoProblem::kWriteFailed, notRegular, "write failed"},
      {IoProblem::kNoLongerRegular, changed, "not a regular file"},
      {IoProblem::kNotPrivate,
       "文件夹不属于当前用户，或者其他用户也可以写入，不能用来存放备份和记录",
       "not the user's own"},
      {IoProblem::kLocked, "另一个 Tessaly 正在保存这个文件夹里的文件，请稍后再试", "locked"},
      {IoProblem::kChangedWhileCopied, changed, "changed while it was copied"},
      {IoProblem::kLeadsElsewhere, changed, "leads to another file"},
      {IoProblem::kChangedSinceRead, changed, "changed since it was read"},
      {IoProblem::kWrittenMeanwhile, changed, "written while this save waited"},
      {IoProblem::kNoFreeName, "", "no free backup name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    // Only the problem and the path are set, so both texts come from the problem alone.
    const IoError error{.problem = c.problem, .path = path};
    EXPECT_EQ(ReasonText(error), c.reason);
    EXPECT_EQ(DetailText(error), std::string("/game/Meteor.res: ") + c.detail);
  }
  // An error that carries a system code instead of a problem puts the strerror text after the path
  // in its detail.
  const IoError denied{.system = ErrnoCode(EACCES), .path = path};
  EXPECT_EQ(DetailText(denied), std::string("/game/Meteor.res: ") + std::strerror(EACCES));
  // With no path, the detail drops the "path: " prefix and is just the problem's words.
  EXPECT_EQ(DetailText(IoError{.problem = IoProblem::kNoFreeName}), "no free backup name");
}

// A read failure reads as the head naming the file plus a reason. In the kTooLarge row the {} is
// an empty system code, and 70 and 64 are the file's size and the limit, both shown in bytes.
TEST(FileMessages, ReadAndLoadFailures) {
  const fs::path path = "/game/Meteor.res";
  const std::string head = "无法读取文件“/game/Meteor.res”：";
  const struct {
    ReadError error;
    std::string text;
  } cases[] = {
      {{path, ReadError::Problem::kSystem, ErrnoCode(ENOENT)}, head + "文件或路径不存在"},
      {{path, ReadError::Problem::kNotRegular}, head + "这不是普通文件（文件夹、管道或设备）"},
      {{path, ReadError::Problem::kCutShort}, head + "读取不完整"},
      {{path, ReadError::Problem::kOutOfMemory}, head + "内存不足"},
      {{path, ReadError::Problem::kTooLarge, {}, 70, 64}, head + "文件太大（70字节，最多64字节）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText(c.error), c.text);
    // Wrapping the read error in a kReadFailed LoadError leaves the text unchanged, in the main
    // message and in the backups list alike.
    const LoadError failed{LoadError::Kind::kReadFailed, c.error};
    EXPECT_EQ(ErrorText(failed), c.text);
    EXPECT_EQ(BackupErrorText(failed), c.text);
  }
  // A refused file gets two wordings: the main message asks for the right file, and the backups
  // list only says that the backup is not a Meteor.res file.
  const LoadError refused{LoadError::Kind::kRefused, {}};
  EXPECT_EQ(ErrorText(refused), "请打开正确流星蝴蝶剑.NET的“Meteor.res”文件！");
  EXPECT_EQ(BackupErrorText(refused), "无法读取：不是Meteor.res文件");
}

// ErrorText gives the headline, then the reason on a new line. DetailText gives the technical
// line.
TEST(FileMessages, SaveFailuresHeadlineReasonAndDetail) {
  const fs::path file = "/game/Meteor.res";
  const std::string inUse = "无法操作“Meteor.res”文件！请确认文件是否被占用！";
  const IoError denied{.system = ErrnoCode(EACCES), .path = file};
  const IoError notOwn{.problem = IoProblem::kNotPrivate, .path = "/prog"};
  const IoError full{.system = ErrnoCode(ENOSPC), .path = "/user"};
  using Kind = SaveFailure::Kind;
  SaveFailure record{
      .kind = Kind::kIoFailed, .step = SaveStep::kRecord, .file = file, .error = full};
  // With recordFolder set, the reason names the folder where the record of the save could not be
  // written.
  record.recordFolder = "/user";
  SaveFailure damaged{
      .kind = Kind::kDamaged, .step = SaveStep::kWriteInPlace, .file = file, .error = full};
  // With goodBackup set, the damaged text points to the backup that holds the file as it was
  // before the write.
  damaged.goodBackup = PathFromUtf8("/prog/[20240501120000备份]Meteor.res");
  // With firstTry set, its detail comes first, joined to the error's detail by "; ". The reason
  // shown follows the step: at kBackupFolder it is firstTry's not-the-user's-own reason, at
  // kBackup it is the later error's disk-full reason. kSourceMissing has no headline and its
  // detail is the bare path. kReloadFailed shows only the headline, and its detail is the load
  // error's text.
  const struct {
    const char* name;
    SaveFailure failure;
    std::string text;
    std::string detail;
  } cases[] = {
      {"source missing",
       {.kind = Kind::kSourceMissing, .file = file},
       "原始文件未找到!",
       "/game/Meteor.res"},
      {"rename",
       {.kind = Kind::kIoFailed, .step = SaveStep::kRename, .file = file, .error = denied},
       inUse + "\n没有权限",
       DetailText(denied)},
      {"changed",
       {.kind = Kind::kChanged,
        .step = SaveStep::kCheck,
        .file = file,
        .error = IoError{.problem = IoProblem::kChangedSinceRead, .path = file}},
       inUse + "\n文件在读取后被其他程序修改或替换",
       "/game/Meteor.res: changed since it was read"},
      {"user folder not made",
       {.kind = Kind::kIoFailed,
        .step = SaveStep::kBackupFolder,
        .file = file,
        .error = full,
        .firstTry = notOwn},
       inUse + "\n文件夹不属于当前用户，或者其他用户也可以写入，不能用来存放备份和记录",
       "/prog: not the user's own; " + DetailText(full)},
      {"backup in the user folder",
       {.kind = Kind::kIoFailed,
        .step = SaveStep::kBackup,
        .file = file,
        .error = full,
        .firstTry = notOwn},
       inUse + "\n磁盘空间不足",
       "/prog: not the user's own; " + DetailText(full)},
      {"record", record, inUse + "\n无法在“/user”中记录这次保存（磁盘空间不足）", DetailText(full)},
      {"damaged", damaged,
       inUse +
           "\n磁盘空间不足；文件可能已损坏，原文件的备份在“/prog/[20240501120000备份]Meteor.res”",
       DetailText(full)},
      {"reload",
       {.kind = Kind::kReloadFailed,
        .step = SaveStep::kReload,
        .file = file,
        .reload = LoadError{LoadError::Kind::kRefused, {}}},
       inUse,
       "请打开正确流星蝴蝶剑.NET的“Meteor.res”文件！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorText(c.failure), c.text);
    EXPECT_EQ(DetailText(c.failure), c.detail);
  }
}

// Each refusal kind has a sentence naming the file, the backup or both.
TEST(FileMessages, RestoreRefusals) {
  using Kind = RestoreFailure::Kind;
  const fs::path file = "/game/Meteor.res";
  const fs::path backup = PathFromUtf8("/prog/[20240501120000备份]Meteor.res");
  // Every case starts from the same file and backup, and some cases then set the fields their kind
  // uses.
  const auto refused = [&](Kind kind) {
    return RestoreFailure{.kind = kind, .file = file, .backup = backup};
  };
  RestoreFailure folder = refused(Kind::kFileNotRegular);
  // fileIsFolder picks the folder wording over the pipe-or-device wording of the same kind.
  folder.fileIsFolder = true;
  RestoreFailure unreadable = refused(Kind::kBackupNotResFile);
  unreadable.load = LoadError{LoadError::Kind::kRefused, {}};
  RestoreFailure emptyOf3 = refused(Kind::kBackupEmpty);
  // With mapsBefore at 3 the sentence says "全部3个地图". The unset case below leaves the count out.
  emptyOf3.mapsBefore = 3;
  const std::string quotedBackup = "备份“/prog/[20240501120000备份]Meteor.res”";
  const struct {
    RestoreFailure failure;
    std::string text;
  } cases[] = {
      {folder, "“/game/Meteor.res”是一个文件夹，不是Meteor.res文件，不能恢复到这里"},
      {refused(Kind::kFileNotRegular),
       "“/game/Meteor.res”不是普通文件（可能是管道或设备），不能恢复到这里"},
      {refused(Kind::kSwapped),
       "“/game/Meteor.res”是“[20240501120000备份]Meteor.res”的备份，而“/prog/"
       "[20240501120000备份]Meteor."
       "res”不是备份：两个路径的顺序可能反了，要写入的文件在前，备份在后"},
      {unreadable, quotedBackup + "不能用来恢复：请打开正确流星蝴蝶剑.NET的“Meteor.res”文件！"},
      {refused(Kind::kBackupChanged), quotedBackup + "在列出之后被修改或替换了"},
      {refused(Kind::kFileNotResFile), "“/game/Meteor.res”不是Meteor.res文件，不会用备份覆盖它"},
      {emptyOf3, quotedBackup + "中没有任何地图，恢复会删除“/game/Meteor.res”的全部3个地图"},
      {refused(Kind::kBackupEmpty),
       quotedBackup + "中没有任何地图，恢复会删除“/game/Meteor.res”的全部地图"},
      {{.kind = Kind::kSave, .save = SaveFailure{.kind = SaveFailure::Kind::kSourceMissing}},
       "原始文件未找到!"},
  };
  for (const auto& c : cases) {
    // The kind is traced as a number.
    SCOPED_TRACE(static_cast<int>(c.failure.kind));
    EXPECT_EQ(ErrorText(c.failure), c.text);
  }
}

// The text names the file by its name only and gives the backup and the record by their full
// paths.
TEST(FileMessages, InterruptedWriteNamesTheBackupAndTheRecord) {
  InterruptedWrite write{"/game/Meteor.res", "/prog/b.res", "/user/r.txt", true};
  const std::string head =
      "文件“Meteor.res”上次保存时被中断，可能只写入了一部分。\n保存前的内容在备份“/prog/b.res”中";
  EXPECT_EQ(InterruptedWriteText(write), head + "。\n中断记录：“/user/r.txt”");
  // When the backup is gone, a clause saying so replaces the bare full stop after its path.
  write.backupExists = false;
  EXPECT_EQ(InterruptedWriteText(write), head + "，但这个备份已不存在。\n中断记录：“/user/r.txt”");
}

}  // namespace
}  // namespace tessaly
