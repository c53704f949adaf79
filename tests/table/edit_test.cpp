/*
 * Tests the edit operations on a MapTable: showing an entry in an EditArea, resetting the area
 * from the table, writing and adding entries from it, deleting and moving rows, and capping typed
 * digits. Tables come from the TableOf and RecordOf helpers, and results are checked as display
 * items ("id:name") and as record strings whose fields are joined by "::::::". The display list
 * and the record list are kept apart: delete and move change only the display order, while write
 * and add change records. WriteEntry and ResetArea find their entry by the area's map id text, not
 * by a row.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "entries.hpp"
#include "session/messages.hpp"
#include "table/edit.hpp"
#include "table/map_table.hpp"

namespace tessaly {
namespace {

using test::DisplayItems;
using test::RecordOf;
using test::RecordStrings;
using test::TableOf;
using Strings = std::vector<std::string>;

// Record string of the third ExampleTable entry. Set against the write test below, the fields read
// as map id, offset, model, name, folder length, folder, list flag, mode digits, music and story.
constexpr const char* kExample =
    "3::::::1234::::::5::::::测试::::::5::::::SN05::::::11::::::110000::::::3::::::0";

// Three loaded entries, the third the worked example at offset 1234.
MapTable ExampleTable() {
  // TableOf gives these two entries map ids 1 and 2, so the appended entry takes id 3 from
  // EntryFromRecord's second argument.
  MapTable table = TableOf({"甲", "乙"});
  table.Append(EntryFromRecord(RecordOf({.name = "测试", .model = 5, .offset = 1234}), 3));
  return table;
}

// mapIdText starts empty, so a test that writes must set it; with empty text WriteEntry finds no
// entry. The default list flag and modes give "11" and "110000" in a written record, as the model
// test expects.
EditArea Area(std::string name, std::string model, std::string music, std::string story,
              bool listFlag = true, ModeSet modes = {true, true}) {
  return EditArea{.mapIdText = "",
                  .name = std::move(name),
                  .model = std::move(model),
                  .music = std::move(music),
                  .story = std::move(story),
                  .listFlag = listFlag,
                  .modes = modes};
}

// --- Show and Reset ---------------------------------------------------------

TEST(ShowEntry, WorkedExampleFillsTheEditArea) {
  // Row 2 holds map id 3; the assert pins the record so a failure below points at ShowEntry and
  // not at the table setup.
  const MapTable table = ExampleTable();
  ASSERT_EQ(RecordString(table.EntryAtRow(2)), kExample);
  const EditArea area = ShowEntry(table.EntryAtRow(2));
  EXPECT_EQ(area, (EditArea{.mapIdText = "3",
                            .name = "测试",
                            .model = "5",
                            .music = "3",
                            .story = "0",
                            .listFlag = true,
                            .modes = {true, true, false, false, false, false}}));
}

TEST(ShowEntry, ListFlagShowsSetFor11Only) {
  // Neighbours of 11 and the byte maximum all show as unset; the loop puts 11 last and checks it
  // the same way.
  for (const int flag : {0, 10, 12, 255, 11}) {
    const EditArea area = ShowEntry(
        EntryFromRecord(RecordOf({.name = "A", .listFlag = static_cast<std::uint8_t>(flag)}), 1));
    EXPECT_EQ(area.listFlag, flag == 11) << flag;
  }
}

// ResetArea rereads the table entry named by mapIdText, so the unwritten name, music and modes are
// dropped and the last write comes back.
TEST(ResetArea, ShowsTheLastWriteEvenAfterAMove) {
  MapTable table = ExampleTable();
  EditArea area = ShowEntry(table.EntryAtRow(2));
  area.name = "新图";
  area.model = "12";
  ASSERT_TRUE(WriteEntry(table, area).ok());
  const EditArea written = area;
  area.name = "unwritten";
  area.music = "99";
  area.modes = {};
  EXPECT_EQ(ResetArea(table, area), written);

  // The move changes the entry's row but not its map id, so the lookup in the next ResetArea still
  // finds it.
  ASSERT_EQ(MoveUp(table, 2), 1U);  // the entry now stands at row 1
  EXPECT_EQ(ResetArea(table, area), written);
}

TEST(ResetArea, KeepsTheMapIdTextAndFindsNothingForOtherTexts) {
  const MapTable table = ExampleTable();
  // The id text must match exactly: "03" and " 3" do not find id 3, and "0" and "4" name no entry,
  // so ResetArea gives back no area.
  for (const char* id : {"", "03", "4", "0", " 3"}) {
    EditArea area = Area("x", "1", "1", "1");
    area.mapIdText = id;
    EXPECT_FALSE(ResetArea(table, area)) << id;
  }
}

// --- Write --------------------------------------------------------------------

TEST(WriteEntry, WorkedExample) {
  // Model "12" gives folder SN12 with length 5, an unset list flag gives 10, and modes {true,
  // false…} give 100000. The record count stays 3 because the write replaces the record in place.
  MapTable table = ExampleTable();
  EditArea area = ShowEntry(table.EntryAtRow(2));
  area.name = "新图";
  area.model = "12";
  area.listFlag = false;
  area.modes = {true, false, false, false, false, false};
  area.music = "7";
  area.story = "2";
  ASSERT_TRUE(WriteEntry(table, area).ok());
  EXPECT_EQ(DisplayItems(table), (Strings{"1:甲", "2:乙", "3:新图"}));
  EXPECT_EQ(RecordString(table.Records()[2]),
            "3::::::1234::::::12::::::新图::::::5::::::SN12::::::10::::::100000::::::7::::::2");
  EXPECT_EQ(table.RecordCount(), 3U);
}

// The folder is "SN" plus the model with at least two digits, and leading zeros typed in the model
// are dropped. In every case the length field is one more than the folder's characters: SN100 has
// five and gives 6.
TEST(WriteEntry, ModelTextGivesModelFolderAndLength) {
  struct Case {
    const char* typed;
    const char* fields;  // fields 2 to 5 of the record string
  };
  const Case cases[] = {
      {"007", "7::::::N::::::5::::::SN07"},    {"0", "0::::::N::::::5::::::SN00"},
      {"9", "9::::::N::::::5::::::SN09"},      {"10", "10::::::N::::::5::::::SN10"},
      {"100", "100::::::N::::::6::::::SN100"}, {"65535", "65535::::::N::::::8::::::SN65535"},
      {"00012", "12::::::N::::::5::::::SN12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    MapTable table = TableOf({"A"});
    EditArea area = Area("N", c.typed, "1", "2");
    area.mapIdText = "1";
    ASSERT_TRUE(WriteEntry(table, area).ok());
    // Records made by TableOf sit at offset 1000, which the write keeps.
    EXPECT_EQ(RecordString(table.Records()[0]),
              std::string("1::::::1000::::::") + c.fields + "::::::11::::::110000::::::1::::::2");
  }
}

// Refusals come in this order: empty name, model, music, story, then range checks on model, music
// and story, then the name's content. Each case is run through WriteEntry and AddEntry, which must
// give the same error and leave every record and the display count as they were.
TEST(WriteEntry, ValidatesInOrderAndChangesNothingOnRefusal) {
  using K = TableErrorKind;
  struct Case {
    EditArea area;
    TableError error;
  };
  const auto empty = [](K kind) { return TableError{.kind = kind}; };
  const auto range = [](MapField field, std::int64_t limit) {
    return TableError{.kind = K::kNotInRange, .field = field, .count = limit};
  };
  const Case cases[] = {
      {Area("", "", "", ""), empty(K::kNameEmpty)},
      {Area("", "5", "3", "0"), empty(K::kNameEmpty)},
      {Area("A", "", "", ""), empty(K::kModelEmpty)},
      {Area("A", "", "3", "0"), empty(K::kModelEmpty)},
      {Area("A", "5", "", ""), empty(K::kMusicEmpty)},
      {Area("A", "5", "3", ""), empty(K::kStoryEmpty)},
      // Numbers the input rules would never let through: refused, never wrapped.
      {Area("A", "65536", "3", "0"), range(MapField::kModel, 65535)},
      {Area("\x01", "1a", "3", "0"), range(MapField::kModel, 65535)},
      {Area("A", "5", "256", "0"), range(MapField::kMusic, 255)},
      {Area("A", "5", "3", "-1"), range(MapField::kStoryOrder, 255)},
      // The name is checked last.
      {Area("\x01", "5", "3", "0"), {.kind = K::kNameHasControl, .field = MapField::kName}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ErrorText(c.error));
    MapTable table = ExampleTable();
    const Strings before = RecordStrings(table);
    EditArea area = c.area;
    // Id 3 points the write at the example entry, so a write that got through would show in the
    // record strings.
    area.mapIdText = "3";
    const auto written = WriteEntry(table, area);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), c.error);
    EXPECT_EQ(RecordStrings(table), before);
    // AddEntry validates the same area and fails with the same error.
    const auto added = AddEntry(table, area, 0);
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error(), c.error);
    EXPECT_EQ(RecordStrings(table), before);
    EXPECT_EQ(table.DisplayCount(), 3U);
  }
}

TEST(WriteEntry, NameOfOneSpaceIsStoredAsIs) {
  MapTable table = TableOf({"A"});
  // A single space is not an empty name and is stored without trimming.
  EditArea area = Area(" ", "5", "3", "0");
  area.mapIdText = "1";
  ASSERT_TRUE(WriteEntry(table, area).ok());
  EXPECT_EQ(table.Records()[0].name, " ");
  EXPECT_EQ(DisplayItems(table), Strings{"1: "});
}

TEST(WriteEntry, UnchangedEntryStillRebuildsListFlagAndModes) {
  for (const bool check : {false, true}) {
    MapTable table;
    // List flag 12 and mode byte 69 are values ShowEntry does not keep exactly, so even an
    // unedited write rebuilds them: the flag as 10 or 11 from the check box and the modes as six
    // digits.
    table.Append(EntryFromRecord(RecordOf({.name = "A", .listFlag = 12, .modeByte = 64 + 5}), 1));
    EditArea area = ShowEntry(table.Records()[0]);
    EXPECT_FALSE(area.listFlag);
    area.listFlag = check;
    ASSERT_TRUE(WriteEntry(table, area).ok());
    EXPECT_EQ(table.Records()[0].listFlag, check ? 11 : 10);
    EXPECT_EQ(table.Records()[0].modes.Digits(), "000101");
  }
}

TEST(WriteEntry, MovedEntryIsFoundByItsMapId) {
  MapTable table = TableOf({"A", "B", "C"});
  // MoveDown swaps only the display rows; record 0 is still A at offset 1000, which the write
  // below must update through id 1.
  ASSERT_EQ(MoveDown(table, 0), 1U);  // 2:B, 1:A, 3:C
  EditArea area = ShowEntry(table.EntryAtRow(1));
  EXPECT_EQ(area.mapIdText, "1");
  area.name = "Z";
  ASSERT_TRUE(WriteEntry(table, area).ok());
  EXPECT_EQ(DisplayItems(table), (Strings{"2:B", "1:Z", "3:C"}));
  EXPECT_EQ(table.Records()[0].name, "Z");
  EXPECT_EQ(table.Records()[0].recordPos, 1000U);
}

TEST(WriteEntry, UnknownMapIdChangesNothing) {
  // An id text that names no entry is not an error: WriteEntry returns ok and leaves every record
  // alone.
  for (const char* id : {"", "4", "03"}) {
    MapTable table = ExampleTable();
    const Strings before = RecordStrings(table);
    EditArea area = Area("X", "1", "1", "1");
    area.mapIdText = id;
    EXPECT_TRUE(WriteEntry(table, area).ok()) << id;
    EXPECT_EQ(RecordStrings(table), before) << id;
  }
}

// Leading zeros, and a folder length no file writes, are nothing to write.
TEST(HasUnwrittenEdits, WhenWriteWouldChangeOrRefuseTheRecord) {
  MapRecord odd = RecordOf({.name = "A", .model = 7});
  // A folder length that differs from what a write would produce does not count as an edit on its
  // own.
  odd.folderLength = 9;
  MapTable table;
  table.Append(EntryFromRecord(odd, 1));
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"A", "007", false}, {"B", "7", true}, {"A", "", true}, {"A", "8", true}};
  for (const auto& [name, model, unwritten] : cases) {
    EditArea area = Area(name, model, "3", "0");
    area.mapIdText = "1";
    EXPECT_EQ(HasUnwrittenEdits(table, area), unwritten) << name << model;
  }
}

TEST(WriteEntry, UnchangedLoadedNameKeepsItsBytesEvenWhenGbkCannotRewriteThem) {
  // A name loaded with a pair that is no GBK character shows U+FFFD; writing
  // the entry with that name unchanged must work and keep the loaded bytes.
  MapRecord record = RecordOf({.name = "A"});
  // 0x80 followed by 'A' is not a GBK character, so the shown name carries the replacement
  // character U+FFFD.
  record.nameBytes = "A\x80\x41";
  record.name = "A\xEF\xBF\xBD";
  MapTable table;
  table.Append(EntryFromRecord(record, 1));
  EditArea area = ShowEntry(table.Records()[0]);
  area.model = "12";
  const auto written = WriteEntry(table, area);
  ASSERT_TRUE(written.ok()) << ErrorText(written.error());
  EXPECT_EQ(table.Records()[0].model, 12);
  EXPECT_EQ(table.Records()[0].loadedNameBytes, std::string("A\x80\x41"));

  // A new entry with that name has no bytes to fall back on.
  EXPECT_FALSE(AddEntry(table, area, 0).ok());
  area.name = "B";
  ASSERT_TRUE(WriteEntry(table, area).ok());
  // Once the name is changed, the loaded bytes are dropped and the name is encoded afresh.
  EXPECT_FALSE(table.Records()[0].loadedNameBytes);
}

// Write and Add refuse a name as NameBytes does (map_values_test holds the
// rule's cases) and change nothing then.
TEST(WriteEntry, NameRuleAppliesToWriteAndAdd) {
  struct Case {
    std::string name;
    std::optional<TableErrorKind> refusal;
  };
  const Case cases[] = {
      {std::string(254, 'a'), std::nullopt},
      {std::string(255, 'a'), TableErrorKind::kNameTooLong},
      {"\xF0\x9F\x98\x80", TableErrorKind::kNameNotGbk},
      {"a\nb", TableErrorKind::kNameHasControl},
      {"a:b::::::c:", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    MapTable table = TableOf({"A"});
    EditArea area = Area(c.name, "5", "3", "0");
    area.mapIdText = "1";
    const auto written = WriteEntry(table, area);
    const auto added = AddEntry(table, area, 0);
    // On success both the write and the add ran, so record 0 holds the new name and a second
    // record was appended.
    EXPECT_EQ(table.Records()[0].name, c.refusal ? "A" : c.name);
    EXPECT_EQ(table.RecordCount(), c.refusal ? 1U : 2U);
    ASSERT_EQ(written.ok(), !c.refusal);
    ASSERT_EQ(added.ok(), !c.refusal);
    if (c.refusal) {
      EXPECT_EQ(written.error().kind, *c.refusal);
      EXPECT_EQ(written.error(), added.error());
    }
  }
}

// --- Add ------------------------------------------------------------------------

TEST(AddEntry, WorkedExample) {
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("M" + std::to_string(i));
  MapTable table = TableOf(names);
  // With 20 records the new map id is 21; the entry is appended at the end of the display list
  // with offset 0.
  const auto id = AddEntry(table, Area("测试", "5", "3", "0"), 0);
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(*id, 21U);
  EXPECT_EQ(table.DisplayItemAt(20), "21:测试");
  EXPECT_EQ(RecordString(table.Records()[20]),
            "21::::::0::::::5::::::测试::::::5::::::SN05::::::11::::::110000::::::3::::::0");
}

TEST(AddEntry, IdsCountDeletedEntriesAndStartAtOneWhenEmpty) {
  MapTable empty;
  EXPECT_EQ(AddEntry(empty, Area("A", "1", "1", "1"), 0).value(), 1U);
  EXPECT_EQ(AddEntry(empty, Area("A", "1", "1", "1"), 0).value(), 2U);
  // An empty table starts at id 1, and the second add gets 2 because the first one added a record.
  EXPECT_EQ(RecordString(empty.Records()[0]).substr(0, 9), "1::::::0:");

  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("M" + std::to_string(i));
  MapTable table = TableOf(names);
  EXPECT_TRUE(DeleteRow(table, 1));
  // After the first delete, row 1 holds map id 3, so deleting row 1 twice removes ids 2 and 3.
  EXPECT_TRUE(DeleteRow(table, 1));  // map ids 2 and 3
  EXPECT_EQ(table.DisplayCount(), 18U);
  // Deleted entries stay in the record list, so the next id is still record count plus one: 20 + 1
  // = 21.
  EXPECT_EQ(AddEntry(table, Area("N", "1", "1", "1"), 0).value(), 21U);
  EXPECT_EQ(table.DisplayItemAt(18), "21:N");

  // Every row deleted: the next id is still one above the record list.
  while (table.DisplayCount() > 0) ASSERT_TRUE(DeleteRow(table, 0));
  EXPECT_EQ(AddEntry(table, Area("N", "1", "1", "1"), 0).value(), 22U);
}

TEST(AddEntry, LeavesTheSelectedEntryAndTheAreaAlone) {
  MapTable table = ExampleTable();
  EditArea area = ShowEntry(table.EntryAtRow(2));
  const EditArea before = area;
  // AddEntry does not change the area, so its mapIdText still names entry 3.
  ASSERT_TRUE(AddEntry(table, area, 0).ok());
  EXPECT_EQ(area, before);
  // Write right after Add changes the entry of DiTu_ID, not the new one.
  area.name = "W";
  ASSERT_TRUE(WriteEntry(table, area).ok());
  EXPECT_EQ(DisplayItems(table), (Strings{"1:甲", "2:乙", "3:W", "4:测试"}));
}

TEST(AddEntry, RefusedWhenTheEntryCountWouldPass65535) {
  struct Case {
    std::int64_t extra;
    bool ok;
  };
  // The third argument is added to the display count: 2 + 1 + 65532 = 65535 is allowed and 65533
  // is not; a negative value only lowers the total.
  const Case cases[] = {{65532, true}, {65533, false}, {70000, false}, {-5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    MapTable table = TableOf({"A", "B"});
    const auto added = AddEntry(table, Area("C", "1", "1", "1"), c.extra);
    EXPECT_EQ(added.ok(), c.ok);
    EXPECT_EQ(table.RecordCount(), c.ok ? 3U : 2U);
    EXPECT_EQ(table.DisplayCount(), c.ok ? 3U : 2U);
  }
  // Deleted rows do not count towards the entry count, only the display list.
  MapTable table = TableOf({"A", "B"});
  ASSERT_TRUE(DeleteRow(table, 0));
  // After the delete the display count is 1, so 1 + 1 + 65533 = 65535 is allowed even though two
  // records exist.
  EXPECT_TRUE(AddEntry(table, Area("C", "1", "1", "1"), 65533).ok());
}

// --- Delete and move ----------------------------------------------------------

TEST(DeleteRow, NeedsASelectedRow) {
  // A missing row or a row past the end deletes nothing and returns false; a delete never removes
  // a record.
  const std::pair<std::optional<std::size_t>, Strings> cases[] = {
      {std::nullopt, {"1:A", "2:B", "3:C"}},
      {3, {"1:A", "2:B", "3:C"}},
      {0, {"2:B", "3:C"}},
      {2, {"1:A", "2:B"}},
  };
  for (const auto& [row, items] : cases) {
    MapTable table = TableOf({"A", "B", "C"});
    EXPECT_EQ(DeleteRow(table, row), row.has_value() && *row < 3);
    EXPECT_EQ(DisplayItems(table), items);
    EXPECT_EQ(table.RecordCount(), 3U);
  }
}

TEST(Move, UpAndDownSwapNeighboursAndReturnTheNewRow) {
  struct Case {
    const char* label;
    bool up;
    std::optional<std::size_t> row;
    std::optional<std::size_t> selected;
    Strings items;
  };
  // Each move swaps the row with its neighbour and returns the row the entry now has, or nothing
  // when no move happened, including at the list's first or last row.
  const Case cases[] = {
      {"B up", true, 1, 0, {"2:B", "1:A", "3:C"}},
      {"C up", true, 2, 1, {"1:A", "3:C", "2:B"}},
      {"first up", true, 0, std::nullopt, {"1:A", "2:B", "3:C"}},
      {"nothing selected up", true, std::nullopt, std::nullopt, {"1:A", "2:B", "3:C"}},
      {"row past the end up", true, 3, std::nullopt, {"1:A", "2:B", "3:C"}},
      {"A down", false, 0, 1, {"2:B", "1:A", "3:C"}},
      {"last down", false, 2, std::nullopt, {"1:A", "2:B", "3:C"}},
      {"nothing selected down", false, std::nullopt, std::nullopt, {"1:A", "2:B", "3:C"}},
      {"row past the end down", false, 5, std::nullopt, {"1:A", "2:B", "3:C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MapTable table = TableOf({"A", "B", "C"});
    const auto selected = c.up ? MoveUp(table, c.row) : MoveDown(table, c.row);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(DisplayItems(table), c.items);
    // Moves reorder only the display; the record strings stay those of a fresh table.
    EXPECT_EQ(RecordStrings(table), RecordStrings(TableOf({"A", "B", "C"})));
  }
  // With one row or none there is no neighbour to swap with in either direction.
  MapTable one = TableOf({"A"});
  EXPECT_FALSE(MoveUp(one, 0));
  EXPECT_FALSE(MoveDown(one, 0));
  MapTable none;
  EXPECT_FALSE(MoveUp(none, 0));
  EXPECT_FALSE(MoveDown(none, 0));
}

TEST(Move, UpThenDownRestoresTheOrderAndIdsNeverChange) {
  MapTable table = TableOf({"A", "B", "C", "D"});
  // D moves from row 3 to row 1 in two steps, keeping map id 4 throughout.
  auto row = MoveUp(table, 3);
  ASSERT_EQ(row, 2U);
  row = MoveUp(table, *row);
  ASSERT_EQ(row, 1U);
  EXPECT_EQ(DisplayItems(table), (Strings{"1:A", "4:D", "2:B", "3:C"}));
  EXPECT_EQ(ShowEntry(table.EntryAtRow(*row)).mapIdText, "4");
  // Two moves down bring D back to row 3 and the original order.
  row = MoveDown(table, *row);
  row = MoveDown(table, *row);
  EXPECT_EQ(row, 3U);
  EXPECT_EQ(DisplayItems(table), (Strings{"1:A", "2:B", "3:C", "4:D"}));
}

// --- The upper-limit rule of the number fields ----------------------------------

TEST(ClampDigits, KeepsDigitsAndCapsAtTheLimit) {
  struct Case {
    const char* text;
    std::uint32_t limit;
    const char* result;
  };
  // Everything but ASCII digits is dropped, including '-' and full-width digits. The digit value
  // is capped at the limit, so even a value past any integer type gives the limit, while a value
  // within it keeps its text, leading zeros included.
  const Case cases[] = {
      {"256", 255, "255"},
      {"255", 255, "255"},
      {"25", 255, "25"},
      {"12ab3", 255, "123"},
      {"12ab3", 65535, "123"},
      {"007", 255, "007"},
      {"", 255, ""},
      {"abc", 255, ""},
      {"65536", 65535, "65535"},
      {"65535", 65535, "65535"},
      {"0000000000000000000001", 255, "0000000000000000000001"},
      {"99999999999999999999999", 65535, "65535"},
      {"-5", 255, "5"},
      {"１２", 255, ""},  // full-width digits are no digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampDigits(c.text, c.limit), c.result) << c.text << " / " << c.limit;
  }
}

}  // namespace
}  // namespace tessaly
