/*
 * Tests the map table: how a loaded record becomes a MapEntry with its display item and its
 * six-colon record string, how ids are looked up by text, and how removing a row hides a map while
 * keeping it among the records. Other tests cover the notifications a listener receives for each
 * change, and loading a built file into both lists in file order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries.hpp"
#include "table/document.hpp"
#include "table/map_table.hpp"

namespace tessaly {
namespace {

using test::DisplayItems;
using test::Gbk;
using test::LoadedValues;
using test::RecordOf;
using test::RecordStrings;
using test::ResBuilder;
using test::TableOf;
using Strings = std::vector<std::string>;

TEST(MapTable, WorkedExampleRecordStringAndDisplayItem) {
  // The record string holds id, offset, model, name, folder text length, folder text, list flag,
  // mode digits, music and story order; model 5 gives folder SN05 with length 5, and mode byte 48
  // gives 110000.
  const MapEntry entry = EntryFromRecord(
      RecordOf({.name = "测试", .model = 5, .offset = 1234, .listFlag = 11, .modeByte = 48}), 3);
  EXPECT_EQ(DisplayItem(entry), "3:测试");
  EXPECT_EQ(RecordString(entry),
            "3::::::1234::::::5::::::测试::::::5::::::SN05::::::11::::::110000::::::3::::::0");
}

TEST(MapTable, LoadedValuesBecomeTheFieldsAsTheyAre) {
  struct Case {
    LoadedValues values;
    const char* recordString;
  };
  // Values are kept as loaded, even list flags of 0 or 12, but mode bits above 63 are dropped (64
  // gives 000000, 176 gives 110000), and the folder follows the model: 65535 gives SN65535 with
  // length 8.
  const Case cases[] = {
      {{.name = "A", .model = 0, .listFlag = 0, .modeByte = 0},
       "1::::::0::::::0::::::A::::::5::::::SN00::::::0::::::000000::::::3::::::0"},
      {{.name = "B", .model = 7, .listFlag = 10, .modeByte = 5, .music = 255, .storyOrder = 255},
       "1::::::0::::::7::::::B::::::5::::::SN07::::::10::::::000101::::::255::::::255"},
      {{.name = "C", .model = 300, .listFlag = 12, .modeByte = 63},
       "1::::::0::::::300::::::C::::::6::::::SN300::::::12::::::111111::::::3::::::0"},
      {{.name = "D", .model = 65535, .modeByte = 64},
       "1::::::0::::::65535::::::D::::::8::::::SN65535::::::11::::::000000::::::3::::::0"},
      {{.name = "E", .model = 12, .modeByte = 128 + 48},
       "1::::::0::::::12::::::E::::::5::::::SN12::::::11::::::110000::::::3::::::0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordString(EntryFromRecord(RecordOf(c.values), 1)), c.recordString);
  }
}

TEST(MapTable, NamesWithColonsKeepEveryField) {
  // Names containing single colons or the separator itself must leave every other field in place
  // and must not change the id read back from the display item.
  for (const std::string name : {"a:b", "::::::", "x:", ":", "a::::::b::::::c", "测:试"}) {
    SCOPED_TRACE(name);
    const MapEntry entry =
        EntryFromRecord(RecordOf({.name = name, .model = 300, .music = 7, .storyOrder = 9}), 12);
    EXPECT_EQ(DisplayItem(entry), "12:" + name);
    EXPECT_EQ(MapIdOfItem(DisplayItem(entry)), "12");
    EXPECT_EQ(entry.name, name);
    EXPECT_EQ(entry.model, 300);
    EXPECT_EQ(entry.music, 7);
    EXPECT_EQ(entry.storyOrder, 9);
    EXPECT_EQ(RecordString(entry), "12::::::0::::::300::::::" + name +
                                       "::::::6::::::SN300::::::11::::::110000::::::7::::::9");
  }
}

TEST(MapTable, EmptyNameGivesAnItemEndingAfterTheColon) {
  const MapEntry entry = EntryFromRecord(RecordOf({.name = "", .model = 7}), 7);
  EXPECT_EQ(DisplayItem(entry), "7:");
  EXPECT_EQ(MapIdOfItem("7:"), "7");
  // MapIdOfItem takes the text before the first colon only, so 12:a:b gives 12.
  EXPECT_EQ(MapIdOfItem("12:a:b"), "12");
}

TEST(MapTable, FindByIdTextComparesAsText) {
  const MapTable table = TableOf({"A", "B", "C"});
  // Lookup matches the id's decimal text exactly: 03, padded or signed 3, 3.0, 0 and ids beyond
  // the table all find nothing.
  const std::pair<const char*, int> cases[] = {{"3", 3},  {"1", 1},   {"03", 0}, {" 3", 0},
                                               {"3 ", 0}, {"+3", 0},  {"0", 0},  {"4", 0},
                                               {"", 0},   {"3.0", 0}, {"-1", 0}, {"4294967297", 0}};
  for (const auto& [text, id] : cases) {
    const MapEntry* found = table.FindByIdText(text);
    EXPECT_EQ(found == nullptr ? 0 : static_cast<int>(found->mapId), id) << "'" << text << "'";
  }
}

TEST(MapTable, DeletedEntryStaysInTheRecordListAndCounts) {
  MapTable table = TableOf({"A", "B", "C"});
  // Removing row 1 hides map 2 from the display rows only: the record list still holds it, so
  // RecordCount stays 3, NextMapId stays 4 and FindByIdText still finds B, while RowOfId has no
  // row for it.
  table.RemoveRow(1);
  EXPECT_EQ(DisplayItems(table), (Strings{"1:A", "3:C"}));
  EXPECT_EQ(table.EntryAtRow(1).mapId, 3U);
  EXPECT_EQ(table.RecordCount(), 3U);
  EXPECT_EQ(table.NextMapId(), 4U);
  EXPECT_EQ(table.RowOfId(3), 1U);
  EXPECT_FALSE(table.RowOfId(2));
  ASSERT_NE(table.FindByIdText("2"), nullptr);
  EXPECT_EQ(table.FindByIdText("2")->name, "B");
}

// Writes down every notification, "+2" before an insert at row 2, "-1" before
// removing row 1, "~0" before swapping rows 0 and 1, ")" after each of them,
// "*3" for a changed row 3 and "[ ]" around a reset.
class RecordingListener final : public MapTableListener {
 public:
  // Collects notifications in the order they arrive, so tests compare the whole sequence as one
  // string.
  std::string log;
  void BeforeInsert(std::size_t row) override { log += "+" + std::to_string(row); }
  void AfterInsert() override { log += ")"; }
  void BeforeRemove(std::size_t row) override { log += "-" + std::to_string(row); }
  void AfterRemove() override { log += ")"; }
  void BeforeSwap(std::size_t upper) override { log += "~" + std::to_string(upper); }
  void AfterSwap() override { log += ")"; }
  void RowChanged(std::size_t row) override { log += "*" + std::to_string(row); }
  void BeforeReset() override { log += "["; }
  void AfterReset() override { log += "]"; }
};

TEST(MapTable, TellsItsListenerOfEveryChangeOfTheDisplayList) {
  MapTable table = TableOf({"A", "B", "C"});
  RecordingListener listener;
  table.SetListener(&listener);
  const auto entryOf = [&](std::uint32_t id, std::string name) {
    MapEntry entry = table.Records()[id - 1];
    entry.name = std::move(name);
    return entry;
  };
  table.RemoveRow(1);                                         // 1 3
  table.Replace(entryOf(3, "C2"));                            // shown at row 1
  table.Replace(entryOf(2, "B2"));                            // not shown: no row changes
  // InsertRow takes a row and a map id, showing the hidden map 2 again at the top.
  table.InsertRow(0, 2);                                      // 2 1 3
  table.SwapWithNext(1);                                      // 2 3 1
  table.Append(EntryFromRecord(RecordOf({.name = "D"}), 4));  // 2 3 1 4
  table.RemoveLastRecord();                                   // 2 3 1
  // In turn: -1) for the removal, *1 for map 3 shown at row 1, nothing for hidden map 2, +0) for
  // the insert, ~1) for swapping rows 1 and 2, +3) for the append and -3) for removing that last
  // record.
  EXPECT_EQ(listener.log, "-1)*1+0)~1)+3)-3)");
  EXPECT_EQ(DisplayItems(table), (Strings{"2:B2", "3:C2", "1:A"}));
  EXPECT_EQ(table.RecordCount(), 3U);

  // A new value in the same table object is a reset; the listener stays with
  // the object, and copies have none.
  listener.log.clear();
  // The first [] comes from this assignment and the second from Clear; the copy's RemoveRow adds
  // nothing.
  table = TableOf({"X"});
  MapTable copy = table;
  copy.RemoveRow(0);
  table.Clear();
  EXPECT_EQ(listener.log, "[][]");
  // The listener is declared after the table and so destroyed first; clearing it here leaves the
  // table without a pointer to it.
  table.SetListener(nullptr);
}

TEST(LoadDocument, FillsBothListsInFileOrder) {
  test::TempDir dir;
  const auto path = dir.Write(
      "Meteor.res", ResBuilder()
                        .Filler(946)
                        .Record({.nameBytes = Gbk("测试"), .model = 5})
                        .Record({.nameBytes = "AB", .model = 7, .listFlag = 0, .folder = "SX99"})
                        .Record({.nameBytes = "", .model = 300, .modeByte = 5})
                        .Count(5)
                        .bytes());
  const auto doc = LoadDocument(path);
  ASSERT_TRUE(doc.ok());
  // Records start right after headerEnd: the first at 1000, the second 75 bytes later and the
  // third 73 after that, each size growing with the record's name bytes.
  EXPECT_EQ(doc->headerEnd, 999U);
  EXPECT_EQ(doc->entryCount, 5);
  // The file's count is 5 while three records are found; the difference of 2 is kept as
  // extraCount.
  EXPECT_EQ(doc->extraCount, 2);
  EXPECT_EQ(DisplayItems(doc->table), (Strings{"1:测试", "2:AB", "3:"}));
  // The stored folder text SX99 is not read: the folder follows the model.
  EXPECT_EQ(
      RecordStrings(doc->table),
      (Strings{"1::::::1000::::::5::::::测试::::::5::::::SN05::::::11::::::110000::::::3::::::0",
               "2::::::1075::::::7::::::AB::::::5::::::SN07::::::0::::::110000::::::3::::::0",
               "3::::::1148::::::300::::::::::::6::::::SN300::::::11::::::000101::::::3::::::0"}));
}

}  // namespace
}  // namespace tessaly
