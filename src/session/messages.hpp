#pragma once

// The words the editor and tessaly-cli show: every Chinese sentence about a
// refused value, a failed file operation, a refused operation and a question
// is made here, from the data the lower layers report.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/error.hpp"
#include "resfile/interrupted_write.hpp"
#include "resfile/io_error.hpp"
#include "resfile/loader.hpp"
#include "resfile/restore.hpp"
#include "resfile/save.hpp"
#include "session/edit_session.hpp"
#include "table/document.hpp"
#include "table/table_diff.hpp"
#include "table/table_error.hpp"

namespace tessaly {

// The messages of Write and Add for an empty edit field, word for word.
inline constexpr std::string_view kNameEmpty = "地图名不能为空";
inline constexpr std::string_view kModelEmpty = "模型不能为空";
inline constexpr std::string_view kMusicEmpty = "音乐不能为空";
inline constexpr std::string_view kStoryEmpty = "剧情排列不能为空";

// What a field is called in messages: "名称", "模型", "剧情排列" …
[[nodiscard]] std::string FieldWord(MapField field);

// "第3个地图“测试”": how messages name the map at a 1-based position (the name
// as ForMessage quotes it); without the name part when `name` is null.
[[nodiscard]] std::string MapLabel(std::size_t position, const std::string* name);

// The sentence shown for `error`. A name, number or mode error about a map of
// a list starts with its MapLabel ("第2个地图“北门”的名称…"); in the edit area
// it speaks of the map name ("地图名…").
[[nodiscard]] std::string ErrorText(const TableError& error);

// The sentence shown for a failed save: ErrorText of a refused value, or
// that of the failure on disk.
[[nodiscard]] std::string ErrorText(const SaveError& error);

// ---------------------------------------------------------------------------
// Import and export

// The sentence for a maps file that cannot be read or written.
[[nodiscard]] std::string ErrorText(const InterchangeError& error);

// "maps.csv：…": a refusal about the maps file `maps`, naming it first.
[[nodiscard]] std::string AboutMapsFile(const std::filesystem::path& maps,
                                        std::string_view sentence);

// An import whose maps file holds no map, into a file that has maps.
inline constexpr std::string_view kImportDeletesAll =
    "没有任何地图，导入会删除全部地图；确实要这样做时请加上 --allow-empty";

// An export told to write over the file it reads.
[[nodiscard]] std::string OutputIsInputText(const std::filesystem::path& output);

// An export whose output file could not be written, and why.
[[nodiscard]] std::string OutputNotWrittenText(const std::filesystem::path& output,
                                               std::string_view reason);

}  // namespace tessaly

// The editing session: what it tells and asks, in the editor and tessaly-cli.
namespace tessaly {

inline constexpr char kSaveDoneMessage[] = "修改成功！";
inline constexpr char kRestoreDoneMessage[] = "恢复成功！";
// The close question; %1 is the open file's name.
inline constexpr char kCloseQuestion[] = "是否保存对“%1”的修改？";
inline constexpr char kUnwrittenQuestion[] = "编辑区的修改还没有写入。先写入再保存吗？";
// Asked before another map is selected while the edit area holds edits.
inline constexpr char kLeaveQuestion[] = "编辑区的修改还没有写入。先写入吗？";

// The yes-or-no question the session asks.
[[nodiscard]] std::string QuestionText(const Question& question);
// The editor's question when it opens a file whose last write into it was
// cut short: what happened, and what 是 and 否 do.
[[nodiscard]] std::string InterruptedQuestion(const InterruptedWrite& write);
// tessaly-cli's lines about such a file: what happened, and the commands that
// restore its backup or accept it.
[[nodiscard]] std::string InterruptedLines(const std::filesystem::path& file,
                                           const InterruptedWrite& write);
// tessaly-cli's lines about a failed save: what the user is told, what
// exactly failed, and whether the file is unchanged or was written.
[[nodiscard]] std::string SaveFailureLines(const SaveFailure& failure);
// tessaly-cli's report of a save that went through, naming the backup.
[[nodiscard]] std::string SavedLines(const SaveReport& report);
// tessaly-cli's report of a restore: what was written, the backup made
// first and the maps before and after.
[[nodiscard]] std::string RestoredLines(const RestoreReport& report);
// tessaly-cli's lines about a refused restore of `backup` over `file`, with
// the command the right way round or the option that allows it.
[[nodiscard]] std::string RestoreRefusalLines(const RestoreFailure& failure,
                                              const std::filesystem::path& file,
                                              const std::filesystem::path& backup);
// tessaly-cli accept: a file without a record, and one whose record went.
[[nodiscard]] std::string NothingToAcceptLine(const std::filesystem::path& file);
[[nodiscard]] std::string AcceptedLines(const std::filesystem::path& file,
                                        const InterruptedWrite& write);
// tessaly-cli backups: no backup of `file` in either folder.
[[nodiscard]] std::string NoBackupsLine(const std::filesystem::path& file,
                                        const std::vector<std::filesystem::path>& folders);
// tessaly-cli backups: one line per backup (time, 恢复前 for one a restore
// made, size, map count and difference, path), those of unknown origin last
// under a heading of their own.
[[nodiscard]] std::string BackupsText(const std::vector<BackupState>& backups);
// Standard output could not be written.
inline constexpr std::string_view kOutputNotWritten = "无法写入输出";

// A backup that changed after it was listed and no longer loads.
[[nodiscard]] std::string ChangedBackupText(const BackupState& backup);

inline constexpr std::size_t kAllDiffLines = static_cast<std::size_t>(-1);

// The differences from `oldDoc` to `newDoc` as tessaly-cli's diff and the
// backups window show them: one line per removed, added, moved and changed
// map, each changed map with its fields ("修改 第3个地图“北门”：模型 5 → 6，
// 模式“剧情” 是 → 否"), a line when the header differs, and last the summary
// ("+1 −0 ~1", or "相同"). Past `mapLines` lines about maps, one line counts
// the maps left out.
[[nodiscard]] std::string DiffText(const Document& oldDoc, const Document& newDoc,
                                   const TableDiff& diff, bool headerDiffers,
                                   std::size_t mapLines = kAllDiffLines);

// --- Files: loading, saving, backups, restore (messages_files.cpp)

inline constexpr std::string_view kWrongFileMessage =
    "请打开正确流星蝴蝶剑.NET的“Meteor.res”文件！";
inline constexpr std::string_view kSourceMissingMessage = "原始文件未找到!";
// Why a backup that lacks the magic text of Meteor.res is not compared.
inline constexpr std::string_view kBackupNotResFile = "无法读取：不是Meteor.res文件";

// Why, for the user: Chinese for the common causes, the system's own text
// otherwise ("没有权限", "磁盘空间不足" …).
[[nodiscard]] std::string ReasonText(const SystemCode& code);
// Why a file operation failed, for the user; empty when there is nothing to add.
[[nodiscard]] std::string ReasonText(const IoError& error);
// The path and what failed, in the system's words, for logs and the command
// line: "/game/Meteor.res: Permission denied".
[[nodiscard]] std::string DetailText(const IoError& error);

// "无法读取文件“<path>”：<reason>".
[[nodiscard]] std::string ErrorText(const ReadError& error);
// kWrongFileMessage for a file that is no Meteor.res, else ErrorText of the read.
[[nodiscard]] std::string ErrorText(const LoadError& error);
// What the backups list shows for a backup that does not load.
[[nodiscard]] std::string BackupErrorText(const LoadError& error);

// 无法操作“<file name>”文件！请确认文件是否被占用！
[[nodiscard]] std::string FileInUseText(const std::filesystem::path& file);
// The first line of a failed save: FileInUseText, or kSourceMissingMessage.
[[nodiscard]] std::string HeadlineText(const SaveFailure& failure);
// Why it failed, the second line; empty when not known.
[[nodiscard]] std::string ReasonText(const SaveFailure& failure);
// What exactly failed, for logs and the command line.
[[nodiscard]] std::string DetailText(const SaveFailure& failure);
// What the user is shown: the headline, and the reason on a second line.
[[nodiscard]] std::string ErrorText(const SaveFailure& failure);

// Why a restore was refused, or ErrorText of its failed save.
[[nodiscard]] std::string ErrorText(const RestoreFailure& failure);

// 文件“<name>”上次保存时被中断… where the backup is (or that it is gone), and
// where the record is.
[[nodiscard]] std::string InterruptedWriteText(const InterruptedWrite& write);

}  // namespace tessaly
