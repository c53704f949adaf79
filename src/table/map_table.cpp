/*
 * Holds the map table as two vectors: records_, indexed by map id minus one, and display_, the ids
 * shown in order. Every change to display_ is wrapped in the listener's Before and After calls, so
 * an attached view can follow it. Rows leave display_ while their records stay, so ids stay
 * stable; only RemoveLastRecord shrinks records_, and only at its end. Free helpers turn records
 * into entries, display items and record strings, and parse canonical map ids.
 */
#include "map_table.hpp"

#include <cassert>
#include <limits>
#include <utility>

#include "resfile/decimal.hpp"
#include "resfile/format.hpp"

namespace tessaly {

// The mode byte is unpacked into a ModeSet, and the raw name bytes are kept so that saving can
// write them back unchanged.
MapEntry EntryFromRecord(const MapRecord& record, std::uint32_t mapId) {
  MapEntry entry;
  entry.mapId = mapId;
  entry.recordPos = record.offset;
  entry.model = record.model;
  entry.name = record.name;
  entry.folderLength = record.folderLength;
  entry.listFlag = record.listFlag;
  entry.modes = ModeSet::FromByte(record.modeByte);
  entry.music = record.music;
  entry.storyOrder = record.storyOrder;
  entry.loadedNameBytes = record.nameBytes;
  return entry;
}

std::string DisplayItem(const MapEntry& entry) {
  return std::to_string(entry.mapId) + ":" + entry.name;
}

std::string RecordString(const MapEntry& entry) {
  // The folder text is not stored but derived from the model, so field 5 always matches field 2.
  const std::string fields[] = {
      std::to_string(entry.mapId),        std::to_string(entry.recordPos),
      std::to_string(entry.model),        entry.name,
      std::to_string(entry.folderLength), FolderText(entry.model),
      std::to_string(entry.listFlag),     entry.modes.Digits(),
      std::to_string(entry.music),        std::to_string(entry.storyOrder)};
  std::string s = fields[0];
  for (std::size_t i = 1; i < std::size(fields); ++i) {
    // The separator goes only between fields, giving nine separators for ten fields.
    s += kFieldSeparator;
    s += fields[i];
  }
  return s;
}

std::string_view MapIdOfItem(std::string_view displayItem) {
  // Without a ':', find returns npos and substr returns the whole text.
  return displayItem.substr(0, displayItem.find(':'));
}

std::optional<std::uint32_t> ParseMapId(std::string_view text) {
  // The uint32 maximum has 10 digits, so longer text is refused at once. The leading '0' rule
  // refuses "03" and also "0" itself.
  if (text.empty() || text.size() > 10 || text[0] == '0') return std::nullopt;
  // With uint32 max as the limit, a 10-digit value above it yields nothing.
  const auto value = ParseDecimal(text, std::numeric_limits<std::uint32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

MapTable::MapTable(const MapTable& other) : records_(other.records_), display_(other.display_) {}

MapTable::MapTable(MapTable&& other) noexcept
    : records_(std::move(other.records_)), display_(std::move(other.display_)) {}

MapTable& MapTable::operator=(const MapTable& other) {
  if (this == &other) return *this;
  // Copy assignment builds a temporary and moves it in, so the listener sees a single reset from
  // the move assignment.
  return *this = MapTable(other);
}

MapTable& MapTable::operator=(MapTable&& other) noexcept {
  if (this == &other) return *this;
  // The replacement is reported as a reset because any row may differ. This table keeps its own
  // listener_ and does not take other's.
  if (listener_ != nullptr) listener_->BeforeReset();
  records_ = std::move(other.records_);
  display_ = std::move(other.display_);
  if (listener_ != nullptr) listener_->AfterReset();
  return *this;
}

void MapTable::Clear() {
  if (listener_ != nullptr) listener_->BeforeReset();
  display_.clear();
  records_.clear();
  if (listener_ != nullptr) listener_->AfterReset();
}

void MapTable::Reserve(std::size_t maps) {
  records_.reserve(maps);
  display_.reserve(maps);
}

void MapTable::Append(MapEntry entry) {
  // The assert keeps records_[k - 1] holding map id k, which every index lookup relies on; it is
  // only checked when assertions are enabled.
  assert(entry.mapId == records_.size() + 1);
  // The new row is display_.size(), the end of the list.
  if (listener_ != nullptr) listener_->BeforeInsert(display_.size());
  display_.push_back(entry.mapId);
  records_.push_back(std::move(entry));
  if (listener_ != nullptr) listener_->AfterInsert();
}

std::string MapTable::DisplayItemAt(std::size_t row) const { return DisplayItem(EntryAtRow(row)); }

const MapEntry& MapTable::EntryAtRow(std::size_t row) const {
  // at() throws std::out_of_range for a bad row. The record index relies on every displayed id
  // naming an existing record.
  return records_[display_.at(row) - 1];
}

const MapEntry* MapTable::FindByIdText(std::string_view mapIdText) const {
  const auto id = ParseMapId(mapIdText);
  // Id 0 never reaches this check, since ParseMapId refuses it through the leading-zero rule.
  if (!id || *id > records_.size()) return nullptr;
  return &records_[*id - 1];
}

std::optional<std::size_t> MapTable::RowOfId(std::uint32_t mapId) const {
  // A linear scan over the display list, so each call costs one pass over the shown rows.
  for (std::size_t row = 0; row < display_.size(); ++row) {
    if (display_[row] == mapId) return row;
  }
  return std::nullopt;
}

bool MapTable::Replace(const MapEntry& entry) {
  // An unknown id is reported with false rather than asserted.
  if (entry.mapId == 0 || entry.mapId > records_.size()) return false;
  records_[entry.mapId - 1] = entry;
  if (listener_ != nullptr) {
    // Only a shown record raises RowChanged; replacing a hidden record changes no display row.
    if (const auto row = RowOfId(entry.mapId)) listener_->RowChanged(*row);
  }
  return true;
}

void MapTable::RemoveRow(std::size_t row) {
  assert(row < display_.size());
  if (listener_ != nullptr) listener_->BeforeRemove(row);
  display_.erase(display_.begin() + static_cast<std::ptrdiff_t>(row));
  if (listener_ != nullptr) listener_->AfterRemove();
}

void MapTable::InsertRow(std::size_t row, std::uint32_t mapId) {
  assert(row <= display_.size() && mapId >= 1 && mapId <= records_.size());
  if (listener_ != nullptr) listener_->BeforeInsert(row);
  display_.insert(display_.begin() + static_cast<std::ptrdiff_t>(row), mapId);
  if (listener_ != nullptr) listener_->AfterInsert();
}

void MapTable::SwapWithNext(std::size_t upper) {
  assert(upper + 1 < display_.size());
  if (listener_ != nullptr) listener_->BeforeSwap(upper);
  std::swap(display_[upper], display_[upper + 1]);
  if (listener_ != nullptr) listener_->AfterSwap();
}

void MapTable::RemoveLastRecord() {
  // The last row must show the last record, as it does right after Append. Otherwise removing the
  // record would leave a displayed id past the end of records_.
  assert(!records_.empty() && !display_.empty() && display_.back() == records_.size());
  const std::size_t row = display_.size() - 1;
  if (listener_ != nullptr) listener_->BeforeRemove(row);
  display_.pop_back();
  records_.pop_back();
  if (listener_ != nullptr) listener_->AfterRemove();
}

}  // namespace tessaly
