// The words of the table's errors: the design's texts word for word, and a
// field error in the edit area and for a map of a list.

#include "session/messages.hpp"

#include <gtest/gtest.h>

#include "support/fixture.hpp"
#include "table/table_diff.hpp"

namespace tessaly {
namespace {

TEST(ErrorText, EditAreaTextsAndMapsOfAList) {
  using K = TableErrorKind;
  struct Case {
    TableError error;
    const char* text;
  };
  const Case cases[] = {
      {{.kind = K::kNameEmpty}, "地图名不能为空"},
      {{.kind = K::kModelEmpty}, "模型不能为空"},
      {{.kind = K::kMusicEmpty}, "音乐不能为空"},
      {{.kind = K::kStoryEmpty}, "剧情排列不能为空"},
      {{.kind = K::kNotInRange, .field = MapField::kModel, .count = 65535},
       "模型必须是0 - 65535之间的数字"},
      {{.kind = K::kNameTooLong, .field = MapField::kName, .count = 255},
       "地图名有255个GBK字节，最多254个，无法保存"},
      {{.kind = K::kNameNotGbk, .field = MapField::kName, .position = 2, .name = "北门😀"},
       "第2个地图“北门😀”的名称含有GBK无法表示的字符，无法保存"},
      {{.kind = K::kNameHasControl, .field = MapField::kName, .position = 12},
       "第12个地图的名称含有控制字符（如换行），无法保存"},
      {{.kind = K::kModesInvalid, .field = MapField::kModes, .position = 1, .given = "1000000"},
       "第1个地图的模式必须是六位0或1（依次为剧情、死斗、暗杀、护城、劫镖、盟主，例如110000），"
       "而不是“1000000”"},
      {{.kind = K::kCountOutOfRange, .count = -1}, "条目数-1超出0 - 65535，无法保存！"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.error), c.text);
}

// Past its limit of lines about maps, DiffText counts the maps it leaves out
// and still ends with the header line and the summary.
TEST(DiffText, CountsTheMapsPastItsLimit) {
  const test::TempDir dir;
  // Every map with a name and a model of its own: none is like another.
  std::uint16_t model = 0;
  const auto load = [&](const char* name, std::initializer_list<const char*> maps, int filler) {
    test::ResBuilder builder;
    builder.Filler(static_cast<std::size_t>(filler));
    for (const char* map : maps) builder.Record({.nameBytes = map, .model = ++model});
    return LoadDocument(dir.Write(name, builder.CountFromRecords().bytes())).value();
  };
  const Document before = load("old.res", {"a", "b"}, 8);
  const Document after = load("new.res", {"c", "d", "e"}, 9);
  const TableDiff diff = CompareTables(before.table, after.table);
  const std::string lines =
      "删除 第1个地图“a”\n删除 第2个地图“b”\n添加 第1个地图“c”\n添加 第2个地图“d”\n";
  const std::string last = "添加 第3个地图“e”\n";
  const std::string end = "表头不同（第一个地图之前除条目数以外的字节）\n+3 −2 ~0 表头不同\n";
  const struct {
    std::size_t limit;
    std::string text;
  } cases[] = {
      {kAllDiffLines, lines + last + end},
      {5, lines + last + end},
      {4, lines + "……另有1个地图的差异没有列出\n" + end},
      {0, "……另有5个地图的差异没有列出\n" + end},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DiffText(before, after, diff, HeaderDiffers(before, after), c.limit), c.text)
        << c.limit;
  }
}

}  // namespace
}  // namespace tessaly
