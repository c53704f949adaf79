#include <gtest/gtest.h>

#include "cli_support.hpp"

namespace tessaly::cli {
namespace {

using namespace tessaly::cli::test;
using tessaly::test::Gbk;

class EncodingTest : public CliTest {};

// The sample as a spreadsheet program on a Chinese Windows saves it: GBK, no mark.
const std::string kGbkCsv = "id,name,model,listFlag,modes,music,storyOrder\r\n1," + Gbk("测试") +
                            ",5,11,110000,3,0\r\n2,a:b::::::c,300,10,000101,7,1\r\n"
                            "3,,7,11,110000,3,0\r\n";

TEST_F(EncodingTest, GbkExportAndImportGiveTheBytesOfUtf8) {
  const std::string sample = Write("Meteor.res", SampleFile());
  const CliRun exported = Cli({"export", "--csv", "--encoding", "gbk", sample});
  EXPECT_EQ(exported.status, kExitOk);
  EXPECT_EQ(exported.out, kGbkCsv);

  const std::string viaUtf8 = Write("utf8.res", SampleFile());
  const std::string viaGbk = Write("gbk.res", SampleFile());
  ASSERT_EQ(
      Cli({"import", viaUtf8, Write("maps.csv", AsBytes(Cli({"export", "--csv", sample}).out))})
          .status,
      kExitOk);
  ASSERT_EQ(Cli({"import", "--encoding", "GBK", viaGbk, Write("gbk.csv", AsBytes(kGbkCsv))}).status,
            kExitOk);
  EXPECT_EQ(tessaly::test::ReadFile(viaGbk), tessaly::test::ReadFile(viaUtf8));

  const std::string json = R"({"maps": [{"name": ")" + Gbk("新图") +
                           R"(", "model": 1, "listFlag": 11, "modes": 1, "music": 1,
                           "storyOrder": 1}]})";
  ASSERT_EQ(Cli({"import", "--encoding", "gbk", viaGbk, Write("gbk.json", AsBytes(json))}).status,
            kExitOk);
  EXPECT_EQ(Cli({"list", viaGbk}).out, "1:新图\n");
}

TEST_F(EncodingTest, WhatCannotBeReadOrWrittenIsRefusedWithWhereAndHow) {
  const std::string file = Write("Meteor.res", SampleFile());
  const std::string header = "id,name,model,listFlag,modes,music,storyOrder\r\n";
  const struct {
    std::vector<std::string> args;
    std::string maps;
    std::string message;
  } cases[] = {
      {{}, kGbkCsv, "CSV文件不是UTF-8编码，但可以按GBK读取"},
      {{"--encoding", "gbk"},
       header + "1,\xB2\xE2\x81\x20,5,11,1,1,1\r\n",
       "CSV第2行第4个字符：字节 81 20 不是GBK字符"},
      {{"--encoding", "gbk"}, std::string(kUtf8Bom) + header, "请去掉 --encoding gbk"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(file);
    args.push_back(Write("maps.csv", AsBytes(c.maps)));
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, kExitFileError) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(tessaly::test::ReadFile(file), SampleFile());

  // A name whose loaded bytes are no GBK character cannot be written as GBK.
  const std::string odd =
      Write("odd.res", tessaly::test::ResBuilder().Record({.nameBytes = "\x80\x41"}).bytes());
  const CliRun run = Cli({"export", "--csv", "--encoding", "gbk", odd});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_NE(run.err.find("第1个地图“\xEF\xBF\xBD”的名称含有GBK无法表示的字符"), std::string::npos)
      << run.err;
}

// How each reading takes a text whose lines do not agree on one encoding.
// kAccepted: read on (by the parsers, or decoded from GBK).
TEST(MapsEncoding, LinesInTwoEncodingsOrAMarkBeforeGbkAreRefusedEitherWay) {
  const std::string kAccepted;
  const std::string h = "id,name,model,listFlag,modes,music,storyOrder\r\n";
  const std::string utf8 = "1,测试,5,11,110000,3,0\r\n";
  const std::string gbk = "2," + Gbk("测试") + ",5,11,110000,3,0\r\n";
  // "尾" in GBK is CE B2, which is also UTF-8 (β): the line shows neither.
  const std::string both = "3," + Gbk("尾") + ",5,11,110000,3,0\r\n";
  const std::string ascii = "4,A,5,11,110000,3,0\r\n";
  const struct {
    const char* label;
    bool csv;
    std::string bytes;
    std::string asUtf8;  // a part of the message, or kAccepted
    std::string asGbk;
  } cases[] = {
      {"UTF-8 then GBK", true, h + utf8 + gbk, "CSV文件混用了两种编码：第2行是UTF-8，第3行是GBK；",
       "CSV文件混用了两种编码：第2行是UTF-8，第3行是GBK；"},
      {"three lines of each named at most", true, h + gbk + utf8 + utf8 + ascii + utf8 + utf8,
       "第3、4、6行等是UTF-8，第2行是GBK", "第3、4、6行等是UTF-8，第2行是GBK"},
      {"JSON", false, "{\"maps\": [\n\"" + Gbk("测试") + "\",\n\"测试\"]}",
       "JSON文件混用了两种编码：第3行是UTF-8，第2行是GBK", "JSON文件混用了两种编码"},
      {"GBK that reads as two-byte UTF-8 is no UTF-8 line", true, h + both + gbk,
       "请加上 --encoding gbk", kAccepted},
      {"mark before GBK", true, std::string(kUtf8Bom) + h + ascii + gbk,
       "CSV文件以UTF-8的字节顺序标记开头，但其中的文字是GBK编码（第3行）",
       "CSV文件以UTF-8的字节顺序标记开头，但其中的文字是GBK编码（第3行）"},
      {"mark before lines in two encodings", true, std::string(kUtf8Bom) + h + utf8 + gbk,
       "混用了两种编码", "混用了两种编码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto asUtf8 = CheckUtf8Maps(c.bytes, c.csv);
    EXPECT_EQ(asUtf8.ok(), c.asUtf8.empty());
    if (!asUtf8.ok()) {
      EXPECT_NE(asUtf8.error().message.find(c.asUtf8), std::string::npos) << asUtf8.error().message;
    }
    const auto asGbk = DecodeGbkMaps(c.bytes, c.csv);
    EXPECT_EQ(asGbk.ok(), c.asGbk.empty());
    if (!asGbk.ok()) {
      EXPECT_NE(asGbk.error().message.find(c.asGbk), std::string::npos) << asGbk.error().message;
    }
  }
}

}  // namespace
}  // namespace tessaly::cli
