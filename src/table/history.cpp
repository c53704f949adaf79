/*
 * Records each change made through EditHistory as a step on the done stack, and replays steps
 * backward or forward for undo and redo. Write, Add, Delete, MoveUp and MoveDown call the plain
 * edit functions on the shared table and push a step only when the table changed. Undo and Redo
 * both go through Move, so a step passes between the done and undone stacks. clean_ marks the done
 * depth at the last save, and Renumber rewrites the stored ids after a save numbers the maps anew.
 */
#include "history.hpp"

#include <algorithm>
#include <utility>

#include "resfile/overloaded.hpp"

namespace tessaly {

Result<void, TableError> EditHistory::Write(const EditArea& area) {
  // The old entry is copied before WriteEntry runs, because the pointer points into the record
  // list that the write may overwrite.
  const MapEntry* old = table_.FindByIdText(area.mapIdText);
  std::optional<MapEntry> before;
  if (old != nullptr) before = *old;
  auto written = WriteEntry(table_, area);
  // A failed write, or one whose id named no existing record, is passed through without a step.
  if (!written || !before) return written;
  const MapEntry& after = table_.Records()[before->mapId - 1];
  // MapEntry compares every field, loadedNameBytes included, so a write that changes nothing adds
  // no step, and an undo never lands on a no-op.
  if (after != *before) Record(Written{std::move(*before), after});
  return written;
}

Result<std::uint32_t, TableError> EditHistory::Add(const EditArea& area, std::int64_t extraCount,
                                                   std::optional<std::size_t> selectedRow) {
  auto added = AddEntry(table_, area, extraCount);
  // The code takes Records().back() as the new entry. The selection is stored so that undoing the
  // add can select it again.
  if (added) Record(Added{table_.Records().back(), selectedRow});
  return added;
}

bool EditHistory::Delete(std::optional<std::size_t> selectedRow) {
  if (!selectedRow || *selectedRow >= table_.DisplayCount()) return false;
  // The id is read before DeleteRow, because afterwards that row shows another map or no longer
  // exists.
  const std::uint32_t mapId = table_.DisplayIds()[*selectedRow];
  if (!DeleteRow(table_, selectedRow)) return false;
  Record(Deleted{*selectedRow, mapId});
  return true;
}

std::optional<std::size_t> EditHistory::MoveUp(std::optional<std::size_t> selectedRow) {
  const auto to = tessaly::MoveUp(table_, selectedRow);
  // `to` has a value only when the move happened, so dereferencing selectedRow here is valid.
  if (to) Record(Moved{*selectedRow, *to});
  return to;
}

std::optional<std::size_t> EditHistory::MoveDown(std::optional<std::size_t> selectedRow) {
  const auto to = tessaly::MoveDown(table_, selectedRow);
  if (to) Record(Moved{*selectedRow, *to});
  return to;
}

// Example: the table was saved with clean_ = 3, and two undos leave done_ at 1. A new step then
// finds 3 > 1 and drops clean_, so IsClean stays false until the next SetClean.
void EditHistory::Record(Step step) {
  // The saved state was among the undone steps: it can no longer be reached.
  if (clean_ && *clean_ > done_.size()) clean_.reset();
  done_.push_back(std::move(step));
  // Clearing undone_ means Redo can only replay steps undone since the last new edit.
  undone_.clear();
}

std::optional<Revision> EditHistory::Undo() { return Move(done_, undone_, false); }

std::optional<Revision> EditHistory::Redo() { return Move(undone_, done_, true); }

std::optional<Revision> EditHistory::Move(std::vector<Step>& from, std::vector<Step>& to,
                                          bool forward) {
  if (from.empty()) return std::nullopt;
  Step step = std::move(from.back());
  from.pop_back();
  const Revision revision = Apply(step, forward);
  to.push_back(std::move(step));
  return revision;
}

// Setting clean_ to 0 matches the now empty done_, so IsClean is true right after.
void EditHistory::Clear() {
  done_.clear();
  undone_.clear();
  clean_ = 0;
}

std::vector<std::uint32_t> EditHistory::ReferencedIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto* steps : {&done_, &undone_}) {
    for (const Step& step : *steps) {
      // Moved steps name rows, not maps, so they add no id.
      std::visit(Overloaded{
                     [&](const Written& w) { ids.push_back(w.before.mapId); },
                     [&](const Added& a) { ids.push_back(a.entry.mapId); },
                     [&](const Deleted& d) { ids.push_back(d.mapId); },
                     [](const Moved&) {},
                 },
                 step);
    }
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

void EditHistory::Renumber(const Renumbering& ids) {
  const auto& records = table_.Records();
  const auto move = [&](MapEntry& entry) {
    // Example: with oldRecords 10, newRecords 8 and old id 12, an undone Add past the old list,
    // the new id is 12 - 10 + 8 = 10. Since 10 is greater than 8 records, recordPos becomes 0.
    entry.mapId = ids(entry.mapId);
    // A map now in the table sits where the new file has it; one that is not
    // (it comes back through an undo or redo) is not in the file.
    entry.recordPos = entry.mapId <= records.size() ? records[entry.mapId - 1].recordPos : 0;
  };
  for (auto* steps : {&done_, &undone_}) {
    for (Step& step : *steps) {
      std::visit(Overloaded{
                     [&](Written& w) {
                       move(w.before);
                       move(w.after);
                     },
                     [&](Added& a) {
                       move(a.entry);
                       // Once an added map has a record in the renumbered table, undoing it only
                       // hides its row. The flag stays set through later renumberings.
                       a.recordStays = a.recordStays || a.entry.mapId <= records.size();
                     },
                     [&](Deleted& d) { d.mapId = ids(d.mapId); },
                     [](Moved&) {},
                 },
                 step);
    }
  }
}

// Steps are undone in the reverse order they were done, so each finds the
// table exactly as its operation left it (undo) or found it (redo).
Revision EditHistory::Apply(const Step& step, bool forward) {
  return std::visit(Overloaded{
                        [&](const Written& w) {
                          const MapEntry& entry = forward ? w.after : w.before;
                          // Replace restores the whole record. The row is looked up afterwards,
                          // and selectRow is empty when the map is currently hidden.
                          table_.Replace(entry);
                          return Revision{table_.RowOfId(entry.mapId)};
                        },
                        [&](const Added& a) {
                          // An added map is always the last row while the
                          // steps after it are undone.
                          if (!forward) {
                            if (a.recordStays) {
                              // A kept record only loses its last display row. Otherwise
                              // RemoveLastRecord drops both the row and the record, so the next
                              // Add gets the same id again.
                              table_.RemoveRow(table_.DisplayCount() - 1);
                            } else {
                              table_.RemoveLastRecord();
                            }
                            return Revision{a.selectedBefore};
                          }
                          if (a.recordStays) {
                            // Redo puts the map back at the end, the same place undo took it from.
                            table_.InsertRow(table_.DisplayCount(), a.entry.mapId);
                          } else {
                            table_.Append(a.entry);
                          }
                          return Revision{table_.DisplayCount() - 1};
                        },
                        [&](const Deleted& d) {
                          if (forward) {
                            table_.RemoveRow(d.row);
                            // A redone delete leaves nothing to select.
                            return Revision{};
                          }
                          table_.InsertRow(d.row, d.mapId);
                          return Revision{d.row};
                        },
                        [&](const Moved& m) {
                          // The two rows are adjacent, so swapping the upper one with its
                          // neighbour both does and undoes the move. Example: a move from 4 to 3
                          // swaps rows 3 and 4; redo then selects 3 and undo selects 4.
                          table_.SwapWithNext(std::min(m.from, m.to));
                          return Revision{forward ? m.to : m.from};
                        },
                    },
                    step);
}

}  // namespace tessaly
