/*
 * Builds the Chinese sentence shown for a refused table value. ErrorText switches on the error's
 * kind and puts the sentence together from small helpers: one names the map (Label, through
 * MapLabel), one names the field (FieldWord, with the import key in full-width parentheses), and
 * one quotes the value that was given (InsteadOf). Subject decides between a map of a list and the
 * edit area by whether the position is above zero. The SaveError overload passes a refused value
 * to the TableError overload and any other failure to the SaveFailure overload in
 * messages_files.cpp.
 */
#include "session/messages.hpp"

#include <array>

#include "resfile/format.hpp"
#include "resfile/utf8.hpp"
#include "table/map_table.hpp"

namespace tessaly {
namespace {

// The field's word, with its key in an import file when there is one: "模型（model）".
std::string FieldName(const TableError& error) {
  const std::string word = FieldWord(error.field);
  // An empty key means the error did not come from an import file, so the bare field word is used.
  return error.key.empty() ? word : word + "（" + error.key + "）";
}

std::string Label(const TableError& error) {
  // The name is optional; passing a null pointer makes MapLabel leave out the quoted name and give
  // only the position.
  return MapLabel(error.position, error.name ? &*error.name : nullptr);
}

// What a sentence about a field speaks of: "第2个地图“北门”的模型" for a map of
// a list; "模型" in the edit area, where the name is "地图名".
std::string Subject(const TableError& error) {
  // A position of zero stands for the edit area, which has no map label; there the name field is
  // called "地图名" instead of FieldWord's "名称".
  if (error.position > 0) return Label(error) + "的" + FieldName(error);
  return error.field == MapField::kName ? "地图名" : FieldName(error);
}

// "，而不是“70000”" when the error holds the value given; "文本“5”" for a JSON string.
std::string InsteadOf(const TableError& error) {
  // Without a given value nothing is appended, so the sentence ends at the rule itself.
  if (!error.given) return {};
  return std::string("，而不是") + (error.givenAsText ? "文本" : "") + "“" +
         ForMessage(*error.given) + "”";
}

// "必须是六位0或1（依次为剧情、死斗…，例如110000）", from the list of modes.
std::string ModesRule() {
  static constexpr std::array<std::string_view, 9> kCounts = {"零", "一", "二", "三", "四",
                                                              "五", "六", "七", "八"};
  // This compile-time check keeps kCounts[kModeCount] inside the nine words, so it allows at most
  // eight modes.
  static_assert(kModeCount < kCounts.size());
  std::string names;
  for (const GameMode& mode : kGameModes) {
    if (!names.empty()) names += "、";
    names += mode.name;
  }
  // With six modes this reads "六" from kCounts and builds the example "11" plus four zeros, which
  // gives "110000".
  return "必须是" + std::string(kCounts[kModeCount]) + "位0或1（依次为" + names + "，例如11" +
         std::string(kModeCount - 2, '0') + "）";
}

}  // namespace

std::string FieldWord(MapField field) {
  switch (field) {
    case MapField::kId:
      return "编号";
    case MapField::kListFlag:
      return "列表标志";
    case MapField::kName:
      return "名称";
    case MapField::kModel:
      return "模型";
    case MapField::kMusic:
      return "音乐";
    case MapField::kStoryOrder:
      return "剧情排列";
    case MapField::kModes:
      return "模式";
    case MapField::kNone:
      break;
  }
  // kNone has no word; it, and any value outside the enumeration, yields an empty string.
  return {};
}

std::string MapLabel(std::size_t position, const std::string* name) {
  std::string label = "第" + std::to_string(position) + "个地图";
  if (name != nullptr) label += "“" + ForMessage(*name) + "”";
  return label;
}

std::string ErrorText(const TableError& error) {
  // The count has a different meaning for each kind: the upper bound for kNotInRange, the GBK byte
  // count for kNameTooLong, and the entry count for kCountOutOfRange.
  const std::string count = std::to_string(error.count);
  switch (error.kind) {
    case TableErrorKind::kNameEmpty:
      return std::string(kNameEmpty);
    case TableErrorKind::kModelEmpty:
      return std::string(kModelEmpty);
    case TableErrorKind::kMusicEmpty:
      return std::string(kMusicEmpty);
    case TableErrorKind::kStoryEmpty:
      return std::string(kStoryEmpty);
    case TableErrorKind::kNotInRange:
      // Only an import file has map ids, and there one may be left out.
      return Subject(error) + "必须是" + std::to_string(error.low) + " - " + count + "之间的数字" +
             (error.field == MapField::kId ? "或留空" : "") + InsteadOf(error);
    case TableErrorKind::kFieldMissing:
      return Label(error) + "缺少" + FieldName(error);
    case TableErrorKind::kNotText:
      return Subject(error) + "必须是文本" + InsteadOf(error);
    case TableErrorKind::kNameHasControl:
      return Subject(error) + "含有控制字符（如换行），无法保存";
    case TableErrorKind::kNameNotGbk:
      return Subject(error) + "含有GBK无法表示的字符，无法保存";
    case TableErrorKind::kNameTooLong:
      return Subject(error) + "有" + count + "个GBK字节，最多" + std::to_string(kMaxNameBytes) +
             "个，无法保存";
    case TableErrorKind::kModesInvalid:
      return Subject(error) + ModesRule() + InsteadOf(error);
    case TableErrorKind::kTableFull:
      return "地图数量已达上限（" + std::to_string(kMaxEntries) + "），无法再添加";
    case TableErrorKind::kTooManyMaps:
      return "地图超过" + std::to_string(kMaxEntries) + "个，无法保存";
    case TableErrorKind::kCountOutOfRange:
      return "条目数" + count + "超出0 - 65535，无法保存！";
    case TableErrorKind::kPhantomRecord:
      return "文件头末尾的字节会和新的地图记录连成一条假记录，保存后无法正确读回，已取消保存！";
  }
  // Reached only for a kind value outside the listed ones.
  return {};
}

std::string ErrorText(const SaveError& error) {
  // Anything that is not a TableError is read as the SaveFailure alternative.
  if (const auto* invalid = std::get_if<TableError>(&error)) return ErrorText(*invalid);
  return ErrorText(std::get<SaveFailure>(error));
}

}  // namespace tessaly
