#include <gtest/gtest.h>

#include "entries.hpp"
#include "table/table_diff.hpp"

namespace tessaly {
namespace {

using test::LoadedValues;

MapTable TableOf(const std::vector<LoadedValues>& maps) {
  MapTable table;
  for (const LoadedValues& values : maps) {
    table.Append(EntryFromRecord(test::RecordOf(values), table.NextMapId()));
  }
  return table;
}

// "-2 +4 ↕2>4 ~2>2 …": removed, added, moved and changed positions.
std::string Positions(const TableDiff& diff) {
  std::string text;
  for (const auto p : diff.removed) text += "-" + std::to_string(p) + " ";
  for (const auto p : diff.added) text += "+" + std::to_string(p) + " ";
  for (const auto& m : diff.moved) {
    text += "↕" + std::to_string(m.oldPosition) + ">" + std::to_string(m.newPosition) + " ";
  }
  for (const auto& c : diff.changed) {
    text += "~" + std::to_string(c.oldPosition) + ">" + std::to_string(c.newPosition) + " ";
  }
  return text;
}

TEST(CompareTables, MatchesUniqueNamesThenAlikeMaps) {
  const struct {
    std::vector<LoadedValues> before, after;
    std::string positions, summary;
  } cases[] = {
      {{{"A"}, {"B"}}, {{"A"}, {"B"}}, "", "相同"},
      // The maps after a removed one are not moved.
      {{{"A"}, {"B"}, {"C"}, {"D"}}, {{"A"}, {"C"}, {"D"}, {"E"}}, "-2 +4 ", "+1 −1 ~0"},
      {{{"A"}, {"B"}, {"C"}, {"D"}}, {{"A"}, {"C"}, {"D"}, {"B"}}, "↕2>4 ", "+0 −0 ~0 ↕1"},
      {{{"A"}, {"B"}, {"C"}}, {{"A"}, {"X"}, {"C"}}, "~2>2 ", "+0 −0 ~1"},  // renamed in place
      {{{""}, {""}, {""}}, {{""}, {.name = "", .model = 9}}, "-3 ~2>2 ", "+0 −1 ~1"},
      {{{"A"}, {"B"}}, {{"A"}, {"B"}, {"B"}}, "+3 ", "+1 −0 ~0"},  // unique before, not after
  };
  for (const auto& c : cases) {
    const TableDiff diff = CompareTables(TableOf(c.before), TableOf(c.after));
    EXPECT_EQ(Positions(diff), c.positions) << c.summary;
    EXPECT_EQ(DiffSummary(diff, false), c.summary);
  }
}

// Between maps matched by name, the others pair where they are alike; each
// map here has a model of its own, as in a modder's table.
TEST(CompareTables, PairsAlikeMapsAroundInsertionsAndDeletions) {
  const LoadedValues replaced{"Z", 9, 0, 10, 17, 4, 2};  // no field in common with B
  const struct {
    std::vector<LoadedValues> before, after;
    std::string positions, summary;
  } cases[] = {
      // B renamed, X inserted above it.
      {{{"A", 1}, {"B", 2}, {"C", 3}},
       {{"X", 9}, {"A", 1}, {"B2", 2}, {"C", 3}},
       "+1 ~2>3 ",
       "+1 −0 ~1"},
      // B deleted above C, which was renamed.
      {{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}},
       {{"A", 1}, {"C2", 3}, {"D", 4}},
       "-2 ~3>2 ",
       "+0 −1 ~1"},
      // The same with B on C's model too: C renamed is the more alike pair.
      {{{"A", 1}, {"B", 2}, {.name = "C", .model = 2, .music = 4}, {"D", 4}},
       {{"A", 1}, {.name = "C2", .model = 2, .music = 4}, {"D", 4}},
       "-2 ~3>2 ",
       "+0 −1 ~1"},
      // A and C renamed, X inserted before A: X is not taken for A renamed.
      {{{"A", 1}, {"B", 2}, {"C", 3}},
       {{"X", 9}, {"A2", 1}, {"B", 2}, {"C2", 3}},
       "+1 ~1>2 ~3>4 ",
       "+1 −0 ~2"},
      {{{"A", 1}, {"B", 2}, {"C", 3}}, {{"A", 1}, replaced, {"C", 3}}, "-2 +2 ", "+1 −1 ~0"},
      // At the edge of alike: the model and three of the four lesser fields.
      {{{"A", 1}, {"B", 2}, {"C", 3}},
       {{"A", 1}, {.name = "B2", .model = 2, .music = 4}, {"C", 3}},
       "~2>2 ",
       "+0 −0 ~1"},
      {{{"A", 1}, {"B", 2}, {"C", 3}},
       {{"A", 1}, {.name = "B2", .model = 2, .music = 4, .storyOrder = 1}, {"C", 3}},
       "-2 +2 ",
       "+1 −1 ~0"},
      {{{"A", 1}, {"B", 2}, {"C", 3}}, {{"A", 1}, {"B2", 9}, {"C", 3}}, "-2 +2 ", "+1 −1 ~0"},
      // Names shared by several maps: the maps after a deleted one keep their pairs.
      {{{"", 1}, {"", 2}, {"", 3}, {"", 4}}, {{"", 2}, {"", 3}, {"", 4}}, "-1 ", "+0 −1 ~0"},
      {{{"T", 1}, {"T", 2}, {"U", 3}}, {{"T", 1}, {"T", 5}, {"T", 2}, {"U", 3}}, "+2 ", "+1 −0 ~0"},
      // D moved to the top, B renamed: the move still shows.
      {{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}},
       {{"D", 4}, {"A", 1}, {"B2", 2}, {"C", 3}},
       "↕4>1 ~2>3 ",
       "+0 −0 ~1 ↕1"},
  };
  for (const auto& c : cases) {
    const TableDiff diff = CompareTables(TableOf(c.before), TableOf(c.after));
    EXPECT_EQ(Positions(diff), c.positions) << c.positions;
    EXPECT_EQ(DiffSummary(diff, false), c.summary) << c.positions;
  }
}

TEST(CompareTables, NamesEachChangedFieldAndEachMode) {
  const TableDiff diff = CompareTables(
      TableOf({{.name = "A", .modeByte = 48}}),
      TableOf({{"A", 6, 0, /*listFlag*/ 10, /*modeByte*/ 17, /*music*/ 4, /*storyOrder*/ 2}}));
  ASSERT_EQ(diff.changed.size(), 1U);
  std::vector<int> fields;  // the modes as 10 + their index
  for (const FieldChange& f : diff.changed[0].fields) {
    fields.push_back(f.field == MapField::kModes ? 10 + static_cast<int>(f.mode)
                                                 : static_cast<int>(f.field));
  }
  // model, music, story order, list flag; 剧情 off, 盟主 on
  const auto field = [](MapField f) { return static_cast<int>(f); };
  EXPECT_EQ(fields,
            (std::vector<int>{field(MapField::kModel), field(MapField::kMusic),
                              field(MapField::kStoryOrder), field(MapField::kListFlag), 10, 15}));
}

TEST(HeaderDiffers, EveryHeaderByteButTheEntryCount) {
  const auto doc = [](std::uint8_t filler, std::uint16_t count) {
    return test::DocOf(
        test::ResBuilder().Filler(20, filler).Record({.nameBytes = "A"}).Count(count).bytes());
  };
  EXPECT_FALSE(HeaderDiffers(doc(0, 1), doc(0, 7)));
  EXPECT_TRUE(HeaderDiffers(doc(0, 1), doc(9, 1)));
  EXPECT_EQ(DiffSummary(TableDiff{}, true), "+0 −0 ~0 表头不同");
}

}  // namespace
}  // namespace tessaly
