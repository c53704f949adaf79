// Random sequences of show, write, add, delete, move and save on the map table,
// mirrored on a plain list kept here. After every save the reloaded file must
// hold exactly the list's maps, in its order, with its values.

#include <gtest/gtest.h>

#include "resfile/format.hpp"
#include "session/messages.hpp"
#include "support/faulty_fs.hpp"
#include "support/fixture.hpp"
#include "support/seeded_random.hpp"
#include "table/document.hpp"
#include "table/edit.hpp"

namespace tessaly {
namespace {

// One map as the test expects it, with modes as six digits in a string, so comparing it does not
// rely on the table's own mode type.
struct RefMap {
  std::uint32_t id = 0;
  std::string name;
  std::uint16_t model = 0;
  std::uint8_t listFlag = 0;
  std::string modes;
  std::uint8_t music = 0;
  std::uint8_t story = 0;
};

// The reference state: the displayed rows in order, how many records the table holds including
// deleted ones (which fixes the id the next add receives), the selected row and the edit area last
// shown.
struct Model {
  std::vector<RefMap> rows;
  std::uint32_t records = 0;
  std::optional<std::size_t> selected;
  EditArea area;
};

// Names include colons, the six-colon separator, a blank and ten Chinese characters, so record
// strings and display items meet awkward text.
const char* const kNames[] = {
    "测试", "A", "名:字", "a::::::b", "尾:", " ", "青石镇", "Ruins 2", "一二三四五六七八九十"};

class Sequence : public tessaly::test::SeededRandom {
 public:
  using SeededRandom::SeededRandom;

  // Edit-area values as a person would type them, leading zeros included.
  void Fill(EditArea& area) {
    area.name = kNames[Below(std::size(kNames))];
    // Picks 0 to limit, with limit itself reachable, and one time in five prefixes a zero, so the
    // table must read 0300 as 300.
    const auto number = [this](std::uint32_t limit) {
      std::string text = std::to_string(Below(limit + 1));
      if (Below(5) == 0) text.insert(0, "0");
      return text;
    };
    area.model = number(65535);
    area.music = number(255);
    area.story = number(255);
    area.listFlag = Coin();
    for (std::size_t k = 0; k < kModeCount; ++k) area.modes.Set(k, Coin());
  }
};

// Turns an edit area into what the table should store: numbers with leading zeros dropped, the
// list flag checkbox as 11 or 10, and the modes as digits in index order.
RefMap FromArea(const EditArea& area, std::uint32_t id) {
  RefMap m;
  m.id = id;
  m.name = area.name;
  m.model = static_cast<std::uint16_t>(std::stoul(area.model));
  m.listFlag = area.listFlag ? 11 : 10;
  for (std::size_t k = 0; k < kModeCount; ++k) m.modes += area.modes.Has(k) ? '1' : '0';
  m.music = static_cast<std::uint8_t>(std::stoul(area.music));
  m.story = static_cast<std::uint8_t>(std::stoul(area.story));
  return m;
}

// Ids must equal row + 1, which holds only right after a save renumbers the maps, so this is
// called only after saving.
void ExpectSame(const Document& doc, const Model& model, const std::string& context) {
  ASSERT_EQ(doc.table.DisplayCount(), model.rows.size()) << context;
  for (std::size_t row = 0; row < model.rows.size(); ++row) {
    const MapEntry& e = doc.table.EntryAtRow(row);
    const RefMap& m = model.rows[row];
    EXPECT_EQ(e.mapId, row + 1) << context;
    EXPECT_EQ(e.name, m.name) << context << " row " << row;
    EXPECT_EQ(e.model, m.model) << context << " row " << row;
    EXPECT_EQ(e.listFlag, m.listFlag) << context << " row " << row;
    EXPECT_EQ(e.modes.Digits(), m.modes) << context << " row " << row;
    EXPECT_EQ(e.music, m.music) << context << " row " << row;
    EXPECT_EQ(e.storyOrder, m.story) << context << " row " << row;
  }
}

class ModelBased : public ::testing::TestWithParam<unsigned> {};

TEST_P(ModelBased, SavedFileMatchesTheReferenceList) {
  Sequence seq(GetParam());
  tessaly::test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "backups");

  // A loaded file with odd list flags, which survive until a map is written.
  tessaly::test::ResBuilder builder;
  builder.Filler(200);
  Model model;
  const std::size_t initial = 3 + seq.Below(8);
  for (std::size_t i = 0; i < initial; ++i) {
    RefMap m{static_cast<std::uint32_t>(i + 1),
             kNames[i % std::size(kNames)],
             static_cast<std::uint16_t>(seq.Below(65536)),
             static_cast<std::uint8_t>(seq.Below(256)),
             "",
             static_cast<std::uint8_t>(seq.Below(256)),
             static_cast<std::uint8_t>(seq.Below(256))};
    const std::uint8_t modeByte = static_cast<std::uint8_t>(seq.Below(64));
    // The loop over 32 down to 1 writes the mode bits highest first, matching ModeSet digits,
    // where bit 32 is mode 0.
    for (int flag = 32; flag > 0; flag /= 2) m.modes += (modeByte & flag) != 0 ? '1' : '0';
    builder.Record({.nameBytes = tessaly::test::Gbk(m.name),
                    .model = m.model,
                    .listFlag = m.listFlag,
                    .modeByte = modeByte,
                    .music = m.music,
                    .storyOrder = m.story});
    model.rows.push_back(m);
  }
  model.records = static_cast<std::uint32_t>(initial);
  builder.CountFromRecords();
  const auto path = dir.Write("Meteor.res", builder.bytes());
  auto loaded = LoadDocument(path);
  ASSERT_TRUE(loaded.ok());
  Document doc = std::move(loaded).value();

  tessaly::test::FixedClock clock(2026, 12, 7, 10, 0, 0);
  // Both backup folders point at the one directory created above.
  const SaveEnvironment env{RealFileSystem(), clock, dir.path() / "backups",
                            dir.path() / "backups"};
  int saves = 0;
  for (int step = 0; step < 400; ++step) {
    const std::string context =
        "seed " + std::to_string(GetParam()) + " step " + std::to_string(step);
    // Case 6 saves, and 7 falls to the default, which checks the display items.
    switch (seq.Below(8)) {
      case 0:  // show
        if (!model.rows.empty()) {
          model.selected = seq.Below(model.rows.size());
          // The shown id text must match the reference id, which after deletes and moves can
          // differ from the row number.
          model.area = ShowEntry(doc.table.EntryAtRow(*model.selected));
          ASSERT_EQ(model.area.mapIdText, std::to_string(model.rows[*model.selected].id))
              << context;
        }
        break;
      case 1:  // write
        if (model.selected) {
          seq.Fill(model.area);
          ASSERT_TRUE(WriteEntry(doc.table, model.area).ok()) << context;
          model.rows[*model.selected] = FromArea(model.area, model.rows[*model.selected].id);
        }
        break;
      case 2: {  // add
        // The add starts from a copy so the shown edit area is left unchanged; the new map takes
        // the id one past the record count, since deleted records still count.
        EditArea area = model.area;
        seq.Fill(area);
        const auto added = AddEntry(doc.table, area, doc.extraCount);
        ASSERT_TRUE(added.ok()) << context;
        ASSERT_EQ(added.value(), model.records + 1) << context;
        model.rows.push_back(FromArea(area, ++model.records));
        break;
      }
      case 3:  // delete
        // DeleteRow reports whether it removed a row, so with no selection it must return false;
        // the selection is cleared either way.
        EXPECT_EQ(DeleteRow(doc.table, model.selected), model.selected.has_value()) << context;
        if (model.selected)
          model.rows.erase(model.rows.begin() + static_cast<std::ptrdiff_t>(*model.selected));
        model.selected.reset();
        break;
      case 4:  // move up
        // MoveUp returns the row the map went to, or nothing if it did not move; the reference
        // swaps that row with the one below and shows the moved map.
        if (const auto to = MoveUp(doc.table, model.selected)) {
          std::swap(model.rows[*to], model.rows[*to + 1]);
          model.selected = to;
          model.area = ShowEntry(doc.table.EntryAtRow(*to));
        }
        break;
      case 5:  // move down
        if (const auto to = MoveDown(doc.table, model.selected)) {
          std::swap(model.rows[*to], model.rows[*to - 1]);
          model.selected = to;
          model.area = ShowEntry(doc.table.EntryAtRow(*to));
        }
        break;
      // A save renumbers the maps by row and leaves only shown maps as records, so reference ids
      // become 1 to n and records becomes n; both the table in memory and a fresh load of the file
      // must then match.
      case 6: {  // save and reload
        const auto saved = SaveDocument(doc, env);
        ASSERT_TRUE(saved.ok()) << context << ": " << ErrorText(saved.error());
        ++saves;
        for (std::size_t i = 0; i < model.rows.size(); ++i) {
          model.rows[i].id = static_cast<std::uint32_t>(i + 1);
        }
        model.records = static_cast<std::uint32_t>(model.rows.size());
        model.selected.reset();
        ExpectSame(doc, model, context);
        auto fromDisk = LoadDocument(path);
        ASSERT_TRUE(fromDisk.ok()) << context;
        ExpectSame(fromDisk.value(), model, context + " (from disk)");
        break;
      }
      default:  // the list as shown
        // Checks each display item as id:name against the reference, without saving.
        ASSERT_EQ(doc.table.DisplayCount(), model.rows.size()) << context;
        for (std::size_t row = 0; row < model.rows.size(); ++row) {
          ASSERT_EQ(doc.table.DisplayItemAt(row),
                    std::to_string(model.rows[row].id) + ":" + model.rows[row].name)
              << context;
        }
        break;
    }
  }
  // With one chance in eight per step over 400 steps about 50 saves are expected, so more than 10
  // shows the save path was actually exercised.
  EXPECT_GT(saves, 10);
}

// Fixed seeds make each run repeatable, and every failure message names its seed and step.
INSTANTIATE_TEST_SUITE_P(FixedSeeds, ModelBased, ::testing::Values(1U, 2U, 3U, 42U, 2026U, 31337U));

}  // namespace
}  // namespace tessaly
