#pragma once

// The words the editor and tessaly-cli show: every Chinese sentence about a
// refused value or operation, a failed step and a question is made here.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "interchange/error.hpp"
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

// The sentence shown for a failed save: ErrorText of a refused value, or the
// failure's own message with its reason on a second line.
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

}  // namespace tessaly
