#pragma once

// Undo and redo of the edit operations: each change of the table by Write,
// Add, Delete or a move is one step that can be taken back and done again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "resfile/result.hpp"
#include "table/edit.hpp"
#include "table/map_table.hpp"
#include "table/table_error.hpp"

namespace tessaly {

// What an undo or redo leaves selected: the display row of the map it
// touched, or nothing when that map is no longer shown (a redone Delete). An
// undone Add selects what was selected when the map was added.
struct Revision {
  std::optional<std::size_t> selectRow;
};

// Where a save moved each map id: the new id of an old one. Old ids beyond
// the old record list (maps an undone Add would bring back) move with the end
// of the list.
struct Renumbering {
  std::vector<std::uint32_t> newIdOf;  // by old id - 1, for the old record list
  std::uint32_t oldRecords = 0;
  std::uint32_t newRecords = 0;
  [[nodiscard]] std::uint32_t operator()(std::uint32_t oldId) const {
    return oldId <= oldRecords ? newIdOf[oldId - 1] : oldId - oldRecords + newRecords;
  }
};

// The edit operations of edit.hpp on one table, each recorded when it changes
// the table. A new step drops the steps that were undone. Steps are kept
// until Clear, with no other limit; a save that numbers the maps anew keeps
// them through Renumber.
class EditHistory {
 public:
  // `table` must outlive the history.
  explicit EditHistory(MapTable& table) : table_(table) {}

  [[nodiscard]] Result<void, TableError> Write(const EditArea& area);
  // `selectedRow` is the row selected while adding, which undoing selects again.
  [[nodiscard]] Result<std::uint32_t, TableError> Add(const EditArea& area, std::int64_t extraCount,
                                                      std::optional<std::size_t> selectedRow = {});
  bool Delete(std::optional<std::size_t> selectedRow);
  [[nodiscard]] std::optional<std::size_t> MoveUp(std::optional<std::size_t> selectedRow);
  [[nodiscard]] std::optional<std::size_t> MoveDown(std::optional<std::size_t> selectedRow);

  [[nodiscard]] bool CanUndo() const { return !done_.empty(); }
  [[nodiscard]] bool CanRedo() const { return !undone_.empty(); }
  // Takes back the last step; nothing when there is none.
  std::optional<Revision> Undo();
  // Does the last undone step again; nothing when there is none.
  std::optional<Revision> Redo();
  // Drops every step; the table as it is counts as saved.
  void Clear();

  // Whether the table is as it was at the last SetClean (the load or the last
  // save): every step since is undone, or every undone one done again. A new
  // step taken after undoing past that point makes it unreachable.
  [[nodiscard]] bool IsClean() const { return clean_ && *clean_ == done_.size(); }
  void SetClean() { clean_ = done_.size(); }

  // The map ids the steps name, each once, in ascending order.
  [[nodiscard]] std::vector<std::uint32_t> ReferencedIds() const;
  // Moves every step to the ids of a table numbered anew (see Renumbering),
  // whose records the steps' maps now have: positions in the file are taken
  // from those records, and maps added before stay as records when undone
  // (the record list only shrinks at its end).
  void Renumber(const Renumbering& ids);

 private:
  struct Written {
    MapEntry before, after;
  };
  struct Added {
    MapEntry entry;
    std::optional<std::size_t> selectedBefore;
    // Added before a renumbering: undoing hides the map, and its record stays.
    bool recordStays = false;
  };
  struct Deleted {
    std::size_t row;
    std::uint32_t mapId;
  };
  struct Moved {
    std::size_t from, to;  // rows next to each other
  };
  using Step = std::variant<Written, Added, Deleted, Moved>;

  void Record(Step step);
  // Takes the last step of `from`, applies it forward (redo) or backward
  // (undo) and puts it on `to`.
  std::optional<Revision> Move(std::vector<Step>& from, std::vector<Step>& to, bool forward);
  Revision Apply(const Step& step, bool forward);

  MapTable& table_;
  std::vector<Step> done_;
  std::vector<Step> undone_;
  std::optional<std::size_t> clean_ = 0;  // done_.size() when saved; nothing when unreachable
};

}  // namespace tessaly
