#include "table_diff.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "resfile/format.hpp"

namespace tessaly {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Which of `values` lie on one longest strictly increasing run through them
// (patience sorting, n log n).
std::vector<bool> OnLongestIncreasing(const std::vector<std::size_t>& values) {
  std::vector<std::size_t> tails;  // index of the smallest tail of each run length
  std::vector<std::size_t> before(values.size(), kNone);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                     [&](std::size_t t, std::size_t v) { return values[t] < v; });
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> kept(values.size(), false);
  for (std::size_t i = tails.empty() ? kNone : tails.back(); i != kNone; i = before[i]) {
    kept[i] = true;
  }
  return kept;
}

// How alike two maps are: 3 for the name and 3 for the model when they share
// them, 1 for each of music, story order, list flag and modes. More than half
// of the whole makes them one map changed: the name and the model, or one of
// the two and at least three of the other four.
constexpr int kAlikeInAll = 10;
constexpr int kAlikeEnough = 6;

int Likeness(const MapEntry& a, const MapEntry& b) {
  const auto one = [](bool same) { return same ? 1 : 0; };
  return 3 * one(a.name == b.name) + 3 * one(a.model == b.model) + one(a.music == b.music) +
         one(a.storyOrder == b.storyOrder) + one(a.listFlag == b.listFlag) +
         one(a.modes == b.modes);
}

// The cells one comparison may spend on aligning the maps between anchors
// (4 MiB of scores at most); a gap that does not fit in what is left pairs
// its maps by position instead.
constexpr std::size_t kAlignCells = std::size_t{1} << 20;

// Which old map pairs with which new one, by display row; kNone for none yet.
struct Matching {
  Matching(const MapTable& from, const TableIndex& to)
      : oldTable(from),
        newTable(to),
        newOfOld(from.DisplayCount(), kNone),
        oldOfNew(to.size(), kNone) {}

  const MapEntry& Old(std::size_t row) const { return oldTable.EntryAtRow(row); }
  const MapEntry& New(std::size_t row) const { return newTable.at(row); }
  void Pair(std::size_t oldRow, std::size_t newRow) {
    newOfOld[oldRow] = newRow;
    oldOfNew[newRow] = oldRow;
  }

  // Pairs maps of one gap that are alike enough, keeping their order: the
  // pairs with the greatest likeness in all, and of equal ones those that
  // pair maps early in the gap.
  void PairGap(std::span<const std::size_t> olds, std::span<const std::size_t> news) {
    // Maps alike in every field at either end pair with each other: no other
    // alignment does better.
    while (!olds.empty() && !news.empty() &&
           Likeness(Old(olds.front()), New(news.front())) == kAlikeInAll) {
      Pair(olds.front(), news.front());
      olds = olds.subspan(1);
      news = news.subspan(1);
    }
    while (!olds.empty() && !news.empty() &&
           Likeness(Old(olds.back()), New(news.back())) == kAlikeInAll) {
      Pair(olds.back(), news.back());
      olds = olds.first(olds.size() - 1);
      news = news.first(news.size() - 1);
    }
    const std::size_t p = olds.size();
    const std::size_t q = news.size();
    if (p == 0 || q == 0) return;
    if (p * q > cellsLeft) {
      for (std::size_t k = 0; k < std::min(p, q); ++k) {
        if (Likeness(Old(olds[k]), New(news[k])) >= kAlikeEnough) Pair(olds[k], news[k]);
      }
      return;
    }
    cellsLeft -= p * q;
    // best(i, j): the greatest likeness of pairs among the first i old and
    // the first j new maps of the gap.
    scores.assign((p + 1) * (q + 1), 0);
    const auto best = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
      return scores[i * (q + 1) + j];
    };
    for (std::size_t i = 1; i <= p; ++i) {
      for (std::size_t j = 1; j <= q; ++j) {
        std::uint32_t value = std::max(best(i - 1, j), best(i, j - 1));
        const int likeness = Likeness(Old(olds[i - 1]), New(news[j - 1]));
        if (likeness >= kAlikeEnough) {
          value = std::max(value, best(i - 1, j - 1) + static_cast<std::uint32_t>(likeness));
        }
        best(i, j) = value;
      }
    }
    // From the end, a map stays unpaired wherever that costs nothing, which
    // leaves the pairs towards the start.
    for (std::size_t i = p, j = q; i > 0 && j > 0;) {
      if (best(i, j) == best(i - 1, j)) {
        --i;
      } else if (best(i, j) == best(i, j - 1)) {
        --j;
      } else {
        Pair(olds[--i], news[--j]);
      }
    }
  }

  const MapTable& oldTable;
  const TableIndex& newTable;
  std::vector<std::size_t> newOfOld;
  std::vector<std::size_t> oldOfNew;
  std::size_t cellsLeft = kAlignCells;
  std::vector<std::uint32_t> scores;  // of the gap being aligned
};

}  // namespace

TableIndex::TableIndex(const MapTable& table) {
  rows_.reserve(table.DisplayCount());
  names_.reserve(table.DisplayCount());
  for (const std::uint32_t id : table.DisplayIds()) {
    const MapEntry& entry = table.Records()[id - 1];
    NameRows& rows = names_[entry.name];
    if (rows.count++ == 0) rows.row = rows_.size();
    rows_.push_back(&entry);
  }
}

std::optional<std::size_t> TableIndex::UniqueRow(std::string_view name) const {
  const auto it = names_.find(name);
  if (it == names_.end() || it->second.count != 1) return std::nullopt;
  return it->second.row;
}

std::vector<FieldChange> ChangedFields(const MapEntry& oldMap, const MapEntry& newMap) {
  std::vector<FieldChange> fields;
  const bool bytesDiffer = oldMap.loadedNameBytes && newMap.loadedNameBytes &&
                           *oldMap.loadedNameBytes != *newMap.loadedNameBytes;
  if (oldMap.name != newMap.name || bytesDiffer) fields.push_back({MapField::kName});
  if (oldMap.model != newMap.model) fields.push_back({MapField::kModel});
  if (oldMap.music != newMap.music) fields.push_back({MapField::kMusic});
  if (oldMap.storyOrder != newMap.storyOrder) fields.push_back({MapField::kStoryOrder});
  if (oldMap.listFlag != newMap.listFlag) fields.push_back({MapField::kListFlag});
  for (std::size_t k = 0; k < kModeCount; ++k) {
    if (oldMap.modes.Has(k) != newMap.modes.Has(k)) fields.push_back({MapField::kModes, k});
  }
  return fields;
}

TableDiff CompareTables(const MapTable& oldTable, const TableIndex& newTable) {
  const std::size_t oldSize = oldTable.DisplayCount();
  const std::size_t newSize = newTable.size();
  Matching m(oldTable, newTable);
  // One look-up per old map in the index of the new table, none the other
  // way: a name unique in the new table is unique in the old one when
  // exactly one old map carries it.
  std::vector<std::uint8_t> hits(newSize, 0);
  for (std::size_t i = 0; i < oldSize; ++i) {
    if (const auto j = newTable.UniqueRow(m.Old(i).name)) {
      if (hits[*j] < 2) ++hits[*j];
      m.oldOfNew[*j] = i;
    }
  }
  for (std::size_t j = 0; j < newSize; ++j) {
    if (hits[j] == 1) {
      m.newOfOld[m.oldOfNew[j]] = j;
    } else {
      m.oldOfNew[j] = kNone;
    }
  }

  TableDiff diff;
  std::vector<std::size_t> oldRows;  // of the maps matched by name, in old order
  std::vector<std::size_t> newRows;
  for (std::size_t i = 0; i < oldSize; ++i) {
    if (m.newOfOld[i] != kNone) {
      oldRows.push_back(i);
      newRows.push_back(m.newOfOld[i]);
    }
  }
  const std::vector<bool> kept = OnLongestIncreasing(newRows);
  // The maps matched by name that keep their order are anchors; between two
  // of them (and before the first, after the last) the maps not matched yet
  // form a gap in each table, and only maps of the same gap can pair.
  std::vector<std::size_t> olds;
  std::vector<std::size_t> news;
  std::size_t i = 0;
  std::size_t j = 0;
  for (std::size_t k = 0; k <= oldRows.size(); ++k) {
    if (k < oldRows.size() && !kept[k]) {
      diff.moved.push_back({oldRows[k] + 1, newRows[k] + 1});
      continue;
    }
    const std::size_t oldEnd = k < oldRows.size() ? oldRows[k] : oldSize;
    const std::size_t newEnd = k < oldRows.size() ? newRows[k] : newSize;
    olds.clear();
    news.clear();
    for (; i < oldEnd; ++i) {
      if (m.newOfOld[i] == kNone) olds.push_back(i);
    }
    for (; j < newEnd; ++j) {
      if (m.oldOfNew[j] == kNone) news.push_back(j);
    }
    m.PairGap(olds, news);
    i = oldEnd + 1;
    j = newEnd + 1;
  }

  for (std::size_t r = 0; r < oldSize; ++r) {
    if (m.newOfOld[r] == kNone) diff.removed.push_back(r + 1);
  }
  for (std::size_t r = 0; r < newSize; ++r) {
    if (m.oldOfNew[r] == kNone) {
      diff.added.push_back(r + 1);
      continue;
    }
    auto fields = ChangedFields(m.Old(m.oldOfNew[r]), m.New(r));
    if (!fields.empty()) diff.changed.push_back({m.oldOfNew[r] + 1, r + 1, std::move(fields)});
  }
  return diff;
}

TableDiff CompareTables(const MapTable& oldTable, const MapTable& newTable) {
  return CompareTables(oldTable, TableIndex(newTable));
}

bool HeaderDiffers(const Document& oldDoc, const Document& newDoc) {
  const auto header = [](const Document& doc) {
    const std::size_t size =
        doc.headerEnd ? static_cast<std::size_t>(*doc.headerEnd) + 1 : doc.resBytes.size();
    return std::span<const std::uint8_t>(doc.resBytes.data(), std::min(size, doc.resBytes.size()));
  };
  const auto a = header(oldDoc);
  const auto b = header(newDoc);
  if (a.size() != b.size()) return true;
  // Every byte but the entry count, which follows from the maps.
  const auto same = [&](std::size_t from, std::size_t to) {
    to = std::min(to, a.size());
    from = std::min(from, to);
    return std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
  };
  return !same(0, kCountOffset) || !same(kCountOffset + 2, a.size());
}

std::string DiffSummary(const TableDiff& diff, bool headerDiffers) {
  if (diff.Equal() && !headerDiffers) return std::string(kSameText);
  // Appended piece by piece: GCC 12 warns of "text" + std::to_string(…) at -O2.
  std::string text = "+";
  text += std::to_string(diff.added.size());
  text += " −";
  text += std::to_string(diff.removed.size());
  text += " ~";
  text += std::to_string(diff.changed.size());
  if (!diff.moved.empty()) text += " ↕" + std::to_string(diff.moved.size());
  if (headerDiffers) text += " 表头不同";
  return text;
}

}  // namespace tessaly
