#pragma once

// The words the editor and tessaly-cli show for errors: every Chinese
// sentence about a refused value, a failed file operation or a refused
// operation is made here, from the data the lower layers report.

#include <cstddef>
#include <string>
#include <string_view>

#include "resfile/interrupted_write.hpp"
#include "resfile/io_error.hpp"
#include "resfile/loader.hpp"
#include "resfile/restore.hpp"
#include "resfile/save.hpp"
#include "table/document.hpp"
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
