/*
 * Renders a TableDiff as lines of text. Removed maps are named from the old table and added maps
 * from the new one; moved and changed maps follow, and each label comes from MapLabel with the
 * map's name. Diff positions are 1-based, so each one is reduced by one to index a row. A shared
 * counter caps the map lines at mapLines. A trailing line counts the maps left out, and it comes
 * before the header note and DiffSummary's closing line.
 */
#include "session/messages.hpp"

#include "resfile/text_path.hpp"
#include "resfile/utf8.hpp"
#include "table/map_table.hpp"

namespace tessaly {
namespace {

std::string Label(std::size_t position, const MapEntry& entry) {
  return MapLabel(position, &entry.name);
}

std::string ChangedFieldWord(const FieldChange& change) {
  if (change.field == MapField::kModes) {
    return "模式“" + std::string(kGameModes[change.mode].name) + "”";
  }
  return FieldWord(change.field);
}

std::string Quoted(const std::string& text) { return "“" + ForMessage(text, kWholePath) + "”"; }

std::string FieldText(const MapEntry& entry, const FieldChange& change) {
  switch (change.field) {
    case MapField::kName:
      return Quoted(entry.name);
    case MapField::kModel:
      return std::to_string(entry.model);
    case MapField::kMusic:
      return std::to_string(entry.music);
    case MapField::kStoryOrder:
      return std::to_string(entry.storyOrder);
    case MapField::kListFlag:
      return std::to_string(entry.listFlag);
    case MapField::kModes:
      // A modes change covers one mode at a time, shown as 是 or 否 for whether that mode is set.
      return entry.modes.Has(change.mode) ? "是" : "否";
    case MapField::kNone:
    case MapField::kId:
      break;  // a difference never names these
  }
  return {};
}

}  // namespace

std::string DiffText(const Document& oldDoc, const Document& newDoc, const TableDiff& diff,
                     bool headerDiffers, std::size_t mapLines) {
  const MapTable& before = oldDoc.table;
  const MapTable& after = newDoc.table;
  std::string text;
  std::size_t lines = 0;
  // room() counts every map line, including those past the cap, so lines ends as the total. For
  // example, with mapLines 2 and five differences, two lines are written, lines reaches 5, and the
  // trailing line reports 3 left out.
  const auto room = [&] { return lines++ < mapLines; };
  for (const std::size_t p : diff.removed) {
    if (room()) text += "删除 " + Label(p, before.EntryAtRow(p - 1)) + "\n";
  }
  for (const std::size_t p : diff.added) {
    if (room()) text += "添加 " + Label(p, after.EntryAtRow(p - 1)) + "\n";
  }
  for (const MovedMap& m : diff.moved) {
    if (!room()) continue;
    text += "移动 " + Label(m.oldPosition, before.EntryAtRow(m.oldPosition - 1)) + " → 第" +
            std::to_string(m.newPosition) + "个\n";
  }
  for (const ChangedMap& c : diff.changed) {
    if (!room()) continue;
    const MapEntry& was = before.EntryAtRow(c.oldPosition - 1);
    const MapEntry& now = after.EntryAtRow(c.newPosition - 1);
    // A changed map is placed at its new position but labelled with its old entry, so a renamed
    // map is named as it was; its old position is added when it moved.
    text += "修改 " + Label(c.newPosition, was);
    if (c.oldPosition != c.newPosition) text += "（原第" + std::to_string(c.oldPosition) + "个）";
    text += "：";
    for (std::size_t k = 0; k < c.fields.size(); ++k) {
      if (k > 0) text += "，";
      text += ChangedFieldWord(c.fields[k]) + " " + FieldText(was, c.fields[k]) + " → " +
              FieldText(now, c.fields[k]);
    }
    text += "\n";
  }
  if (lines > mapLines) {
    text += "……另有" + std::to_string(lines - mapLines) + "个地图的差异没有列出\n";
  }
  if (headerDiffers) text += "表头不同（第一个地图之前除条目数以外的字节）\n";
  return text + DiffSummary(diff, headerDiffers) + "\n";
}

}  // namespace tessaly
