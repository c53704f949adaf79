/*
 * Window edit operations over the map table, converting between stored MapEntry values and the
 * text-based EditArea. EntryFromArea checks and converts the area; WriteEntry, HasUnwrittenEdits
 * and AddEntry build on it. Entries are found by map id text through FindByIdText, while delete
 * and move work on display row indices.
 */
#include "edit.hpp"

#include "resfile/decimal.hpp"
#include "table/map_values.hpp"

namespace tessaly {

EditArea ShowEntry(const MapEntry& entry) {
  EditArea area;
  area.mapIdText = std::to_string(entry.mapId);
  area.name = entry.name;
  area.model = std::to_string(entry.model);
  area.music = std::to_string(entry.music);
  area.story = std::to_string(entry.storyOrder);
  // Only the value 11 shows as checked; any other stored flag shows unchecked.
  area.listFlag = entry.listFlag == 11;
  area.modes = entry.modes;
  return area;
}

std::optional<EditArea> ResetArea(const MapTable& table, const EditArea& area) {
  const MapEntry* entry = table.FindByIdText(area.mapIdText);
  if (entry == nullptr) return std::nullopt;
  EditArea reset = ShowEntry(*entry);
  // The area's own id text is kept rather than the entry's printed map id.
  reset.mapIdText = area.mapIdText;
  return reset;
}

Result<MapEntry, TableError> EntryFromArea(const EditArea& area, const MapEntry* replaced) {
  const auto empty = [](TableErrorKind kind) { return Fail(TableError{.kind = kind}); };
  if (area.name.empty()) return empty(TableErrorKind::kNameEmpty);
  if (area.model.empty()) return empty(TableErrorKind::kModelEmpty);
  if (area.music.empty()) return empty(TableErrorKind::kMusicEmpty);
  if (area.story.empty()) return empty(TableErrorKind::kStoryEmpty);
  const auto model = CheckNumber(area.model, kModelField);
  if (!model) return Fail(model.error());
  const auto music = CheckNumber(area.music, kMusicField);
  if (!music) return Fail(music.error());
  const auto story = CheckNumber(area.story, kStoryField);
  if (!story) return Fail(story.error());
  MapValues values;
  values.name = area.name;
  // These casts narrow to the record's widths and rely on the field ranges CheckNumber enforces.
  values.model = static_cast<std::uint16_t>(*model);
  // The checkbox maps back to 11 or 10. An entry loaded with any other flag value becomes one of
  // these once written.
  values.listFlag = area.listFlag ? 11 : 10;
  values.modes = area.modes;
  values.music = static_cast<std::uint8_t>(*music);
  values.storyOrder = static_cast<std::uint8_t>(*story);
  return EntryFromValues(values, replaced);
}

Result<void, TableError> WriteEntry(MapTable& table, const EditArea& area) {
  const MapEntry* old = table.FindByIdText(area.mapIdText);
  // The area is checked even when `old` is null, so an invalid area is refused although no record
  // matches.
  auto built = EntryFromArea(area, old);
  if (!built) return Fail(built.error());
  if (old != nullptr) table.Replace(*built);
  return {};
}

bool HasUnwrittenEdits(const MapTable& table, const EditArea& area) {
  const MapEntry* stored = table.FindByIdText(area.mapIdText);
  if (stored == nullptr) return false;
  // An area that fails to build also counts as holding unwritten edits.
  const auto built = EntryFromArea(area, stored);
  return !built || *built != *stored;
}

Result<std::uint32_t, TableError> AddEntry(MapTable& table, const EditArea& area,
                                           std::int64_t extraCount) {
  auto built = EntryFromArea(area, nullptr);
  if (!built) return Fail(built.error());
  // Only a count that grows past the top refuses an Add; one below 0 (more
  // maps found than the header counts, some deleted) is for saving to refuse.
  if (table.RecordCount() >= kMaxEntries ||
      EntryCountWith(extraCount, table.DisplayCount() + 1) > kMaxEntryCount) {
    return Fail(TableError{.kind = TableErrorKind::kTableFull});
  }
  MapEntry entry = std::move(built).value();
  // The id is taken only after every check passes, so a refused add uses no id.
  entry.mapId = table.NextMapId();
  const std::uint32_t id = entry.mapId;
  table.Append(std::move(entry));
  return id;
}

bool DeleteRow(MapTable& table, std::optional<std::size_t> selectedRow) {
  if (!selectedRow || *selectedRow >= table.DisplayCount()) return false;
  table.RemoveRow(*selectedRow);
  return true;
}

std::optional<std::size_t> MoveUp(MapTable& table, std::optional<std::size_t> selectedRow) {
  if (!selectedRow || *selectedRow == 0 || *selectedRow >= table.DisplayCount()) {
    return std::nullopt;
  }
  // Swapping row-1 with its successor moves the selection up. Row 3 swaps with row 2, and 2 is
  // returned.
  table.SwapWithNext(*selectedRow - 1);
  return *selectedRow - 1;
}

std::optional<std::size_t> MoveDown(MapTable& table, std::optional<std::size_t> selectedRow) {
  // The last row, or a row past the end, has no successor to swap with.
  if (!selectedRow || *selectedRow + 1 >= table.DisplayCount()) return std::nullopt;
  table.SwapWithNext(*selectedRow);
  return *selectedRow + 1;
}

std::string ClampDigits(std::string_view text, std::uint32_t limit) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // Digits that ParseDecimal refuses against the limit become the limit's text, so "99999" with
  // limit 255 gives "255". Text with no digits stays empty.
  if (!digits.empty() && !ParseDecimal(digits, limit)) return std::to_string(limit);
  return digits;
}

}  // namespace tessaly
