/*
 * Checks the texts for errors met while reading or writing map files as CSV or JSON, and the
 * import and export commands' own sentences. Each InterchangeError case fills only the fields its
 * message uses. The format pointers from FormatNamed choose between the CSV and JSON wording.
 */
#include <gtest/gtest.h>

#include "interchange/formats.hpp"
#include "session/messages.hpp"

namespace tessaly {
namespace {

using Kind = InterchangeError::Kind;

TEST(InterchangeErrorText, EachKindInWords) {
  const MapsFormat* csv = FormatNamed("csv");
  const MapsFormat* json = FormatNamed("json");
  const struct {
    InterchangeError error;
    std::string text;
  } cases[] = {
      {{.kind = Kind::kUnknownExtension}, "地图文件的扩展名必须是 .json 或 .csv"},
      {{.kind = Kind::kMixedEncodings,
        .format = csv,
        .utf8Lines = {{3, 4, 6}, 4},
        .gbkLines = {{2}, 1}},
       "CSV文件混用了两种编码：第3、4、6行等是UTF-"
       "8，第2行是GBK；请把整个文件用同一种编码保存后再导入"
       "（表格程序中另存为“CSV UTF-8”格式即可）"},
      {{.kind = Kind::kMixedEncodings, .format = json, .utf8Lines = {{3}, 1}, .gbkLines = {{2}, 1}},
       "JSON文件混用了两种编码：第3行是UTF-8，第2行是GBK；请把整个文件用同一种编码保存后再导入"},
      {{.kind = Kind::kMarkBeforeGbk, .format = csv, .line = 3},
       "CSV文件以UTF-8的字节顺序标记开头，但其中的文字是GBK编码（第3行）；请把文件另存为UTF-8"
       "（表格程序中的“CSV UTF-8”格式），或去掉开头的字节顺序标记后加上 --encoding gbk 再导入"},
      {{.kind = Kind::kMarkBeforeGbk, .format = json, .line = 1},
       "JSON文件以UTF-8的字节顺序标记开头，但其中的文字是GBK编码（第1行）；请把文件另存为UTF-8"
       "，或去掉开头的字节顺序标记后加上 --encoding gbk 再导入"},
      {{.kind = Kind::kMarkedUtf8, .format = csv},
       "CSV文件以UTF-8的字节顺序标记开头，是UTF-8编码；请去掉 --encoding gbk"},
      {{.kind = Kind::kNotGbk, .format = csv, .line = 2, .column = 4, .bytes = "\x81\x20"},
       "CSV第2行第4个字符：字节 81 20 不是GBK字符（按 --encoding gbk 读取）"},
      {{.kind = Kind::kLooksLikeGbk, .format = csv},
       "CSV文件不是UTF-8编码，但可以按GBK读取（表格程序的“CSV (逗号分隔)”格式就是GBK）；请加上 "
       "--encoding gbk 再导入"},
      {{.kind = Kind::kLooksLikeGbk, .format = json},
       "JSON文件不是UTF-8编码，但可以按GBK读取；请加上 --encoding gbk 再导入"},
      {{.kind = Kind::kNameNotGbk, .position = 1, .name = "A\xEF\xBF\xBD"},
       "第1个地图“A\xEF\xBF\xBD”的名称含有GBK无法表示的字符，无法写成GBK；请不加 --encoding "
       "gbk，写成UTF-8"},
      {{.kind = Kind::kJsonSyntax, .text = "syntax error at line 1"},
       "JSON格式错误：syntax error at line 1"},
      {{.kind = Kind::kJsonNoMaps}, "JSON文档必须是带有“maps”数组的对象，如 export 所写"},
      {{.kind = Kind::kJsonNotObject, .position = 2}, "第2个地图必须是JSON对象（{…}）"},
      {{.kind = Kind::kJsonTooDeep, .count = 8}, "JSON嵌套超过8层，不是地图文件"},
      {{.kind = Kind::kJsonKeyTwice, .position = 2, .text = "model"},
       "第2个地图中的键“model”出现了两次"},
      {{.kind = Kind::kJsonKeyTwice, .text = "maps"}, "JSON对象中的键“maps”出现了两次"},
      {{.kind = Kind::kCsvNotUtf8},
       "CSV文件不是UTF-8编码；请在表格程序中另存为“CSV UTF-8”格式，或用 export --csv 生成"},
      {{.kind = Kind::kCsvUnclosedQuote, .line = 2}, "CSV第2行：引号没有结束（缺少配对的\"）"},
      {{.kind = Kind::kCsvAfterQuote, .line = 3}, "CSV第3行：结束引号后面只能是逗号或换行"},
      {{.kind = Kind::kCsvQuoteInField, .line = 2},
       "CSV第2行：不在引号中的字段里有引号（含引号的字段要整个放在引号中，其中的引号写成两个\"\""
       "）"},
      {{.kind = Kind::kCsvNoHeader},
       "CSV文件缺少标题行（id,name,model,listFlag,modes,music,storyOrder）"},
      {{.kind = Kind::kCsvColumnTwice, .text = "name"}, "CSV标题行中的列“name”出现了两次"},
      {{.kind = Kind::kCsvMissingColumns, .keys = {"listFlag", "storyOrder"}},
       "CSV标题行缺少列：listFlag, storyOrder（标题行应为 "
       "id,name,model,listFlag,modes,music,storyOrder）"},
      {{.kind = Kind::kCsvFieldCount, .line = 4, .count = 6, .expected = 7},
       "CSV第4行有6个字段，而标题行有7个"},
      {{.kind = Kind::kMapValue, .table = {.kind = TableErrorKind::kTooManyMaps}},
       "地图超过65535个，无法保存"},
  };
  // Every kind goes through the same ErrorText overload.
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.error), c.text);
}

// AboutMapsFile puts the file name before the sentence chosen by its second argument.
// OutputNotWrittenText puts the reason it is given after the quoted file name.
TEST(InterchangeErrorText, TheCommandsSentences) {
  EXPECT_EQ(AboutMapsFile("maps.csv", kImportDeletesAll),
            "maps.csv：没有任何地图，导入会删除全部地图；确实要这样做时请加上 --allow-empty");
  EXPECT_EQ(OutputIsInputText("Meteor.res"), "输出文件“Meteor.res”就是要读取的文件，不会覆盖它");
  EXPECT_EQ(OutputNotWrittenText("out.csv", "磁盘已满"), "无法写入文件“out.csv”：磁盘已满");
}

}  // namespace
}  // namespace tessaly
