/*
 * Checks that export and import carry every value of a res file through CSV and JSON unchanged,
 * and that import refuses bad map files before writing. Round trips compare the imported file with
 * what SaveDocument writes for the unchanged table. Other tests cover the printed backup path,
 * backups made in the same second, --allow-empty, and a long list of refusals, each of which must
 * leave the res file byte-identical with no backup. TempDir and TestEnvironment give each test its
 * own folder and backup folders under a fixed clock.
 */
#include <gtest/gtest.h>

#include "cli_support.hpp"
#include "interchange/formats.hpp"
#include "resfile/text_path.hpp"

namespace tessaly::cli {
namespace {

using namespace tessaly::cli::test;
using tessaly::test::Gbk;
using tessaly::test::ReadFile;
using tessaly::test::ResBuilder;

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Loads through LoadDocument. On failure it records a failed expectation and returns an empty
// Document, so the caller can go on.
Document Load(const std::filesystem::path& path) {
  auto doc = LoadDocument(path);
  EXPECT_TRUE(doc.ok());
  return doc.ok() ? std::move(doc).value() : Document{};
}

// A file with every kind of value a round trip must carry: names with CSV's
// special characters and with a byte pair that is no GBK character, N = 0,
// list flags other than 10/11, a mode byte with the unused bit 64, an entry
// count above the records, and data after the last record.
Bytes TrickyFile() {
  ResBuilder b;
  b.Filler(300, 0xAA);
  b.Record({.nameBytes = Gbk("青石镇"), .model = 0, .listFlag = 11, .modeByte = 63});
  b.Record({.nameBytes = "North, \"gate\"", .model = 9, .listFlag = 0, .modeByte = 0});
  b.Record({.nameBytes = "two\r\nlines\rand\nmore", .model = 10, .listFlag = 7});
  b.Record({.nameBytes = "A\x81\x20"
                         "B",
            .model = 65535,
            .modeByte = 64 + 5,
            .music = 255,
            .storyOrder = 255});
  b.Raw(NameLengthZeroRecord(99));
  b.Record({.nameBytes = "", .model = 100});
  b.Record({.nameBytes = ":::::::", .model = 1234, .listFlag = 10});
  // An entry count of 9 for the seven records built here, leaving 2 extra.
  b.Count(9);
  b.Raw("trailing bytes");
  return b.bytes();
}

// Export, then import of the unchanged text, must save exactly what saving the
// unchanged table saves.
TEST(RoundTrip, ExportThenImportIsByteIdenticalToSavingTheUnchangedTable) {
  // Both formats are run over four files: the tricky one, the sample, one with filler only, and
  // one with only an entry count.
  for (const bool csv : {true, false}) {
    for (const Bytes& original : {TrickyFile(), SampleFile(), ResBuilder().Filler(10).bytes(),
                                  ResBuilder().Count(1).bytes()}) {
      TempDir dir;
      TestEnvironment env;
      // What the editor's save of the unchanged table writes, on a copy.
      Document editor = Load(dir.Write("editor.res", original));
      // The reference is what saving the unchanged table writes, made on a separate copy. Its
      // backups are deleted so that the later count sees only the import's backup.
      ASSERT_TRUE(SaveDocument(editor, env.Get()).ok());
      const Bytes expected = ReadFile(dir.path() / "editor.res");
      for (const auto& b : env.Backups()) std::filesystem::remove(b);

      const auto res = dir.Write("Meteor.res", original);
      // The extensions are in mixed case, and import must still read them as CSV and JSON.
      const auto mapsPath = dir.path() / (csv ? "maps.CSV" : "maps.Json");
      std::vector<std::string> exportArgs = {"export", Utf8Path(res), "-o", Utf8Path(mapsPath)};
      if (csv) exportArgs.push_back("--csv");
      ASSERT_EQ(RunCli(exportArgs, env.Get()).status, kExitOk);
      const CliRun run = RunCli({"import", Utf8Path(res), Utf8Path(mapsPath)}, env.Get());
      ASSERT_EQ(run.status, kExitOk) << run.err;
      // Import must write exactly the reference bytes and leave one backup, which holds the
      // original.
      EXPECT_EQ(ReadFile(res), expected) << (csv ? "csv" : "json");
      ASSERT_EQ(env.Backups().size(), 1U);
      EXPECT_EQ(ReadFile(env.Backups()[0]), original);
    }
  }
}

// A name whose bytes have no GBK form survives an import only when its row carries the id of the
// loaded map.
TEST(RoundTrip, LoadedNameBytesSurviveOnlyThroughTheirId) {
  TempDir dir;
  TestEnvironment env;
  const Bytes original = ResBuilder()
                             .Record({.nameBytes = "A\x81\x20"
                                                   "B",
                                      .model = 5})
                             .CountFromRecords()
                             .bytes();
  const auto res = dir.Write("Meteor.res", original);

  // Without the id the name is new text, and U+FFFD has no GBK form.
  const auto noId = dir.Write("noid.csv", AsBytes("name,model,listFlag,modes,music,storyOrder\r\n"
                                                  "A\xEF\xBF\xBD"
                                                  "B,5,11,110000,3,0\r\n"));
  // Without an id the import is refused, and the file keeps its bytes.
  const CliRun refused = RunCli({"import", Utf8Path(res), Utf8Path(noId)}, env.Get());
  EXPECT_EQ(refused.status, kExitFileError);
  EXPECT_NE(refused.err.find("第1个地图“A\xEF\xBF\xBD"
                             "B”的名称含有GBK无法表示的字符"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(res), original);

  // WriteMaps of the loaded document writes the id column. Import then takes each name's loaded
  // bytes by id and saves the file unchanged.
  const auto withId =
      dir.Write("maps.csv", AsBytes(*WriteMaps(Load(res), *FormatNamed("csv"), Encoding::kUtf8)));
  const CliRun kept = RunCli({"import", Utf8Path(res), Utf8Path(withId)}, env.Get());
  ASSERT_EQ(kept.status, kExitOk) << kept.err;
  EXPECT_EQ(ReadFile(res), original);
}

// Exports the sample, changes the first name to one that needs CSV quoting, imports it back, and
// checks the reported backup path.
TEST(Import, PrintsTheBackupPathAndTheWorkedExampleComesOut) {
  TempDir dir;
  TestEnvironment env;
  const auto res = dir.Write("Meteor.res", SampleFile());
  const auto csvPath = dir.path() / "maps.csv";

  ASSERT_EQ(RunCli({"export", "--csv", Utf8Path(res), "-o", Utf8Path(csvPath)}, env.Get()).status,
            kExitOk);
  std::string csv = AsText(ReadFile(csvPath));
  const std::string old = "\r\n1,测试,";
  // The new name becomes a quoted field holding a comma and a space.
  csv.replace(csv.find(old), old.size(), "\r\n1,\"测试, 新\",");
  dir.Write("maps.csv", AsBytes(csv));

  const CliRun run = RunCli({"import", Utf8Path(res), Utf8Path(csvPath)}, env.Get());
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The backup's name carries the fixed clock's time stamp, and the output gives its full path.
  const auto backup = env.ProgramFolder() / PathFromUtf8("[20240501120000备份]Meteor.res");
  EXPECT_EQ(run.out, "修改成功！\n备份：" + Utf8Path(backup) + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(backup), SampleFile());
  EXPECT_EQ(RunCli({"list", Utf8Path(res)}, env.Get()).out, "1:测试, 新\n2:a:b::::::c\n3:\n");

  // A second import in the same second gets a backup of its own.
  const CliRun again = RunCli({"import", Utf8Path(res), Utf8Path(csvPath)}, env.Get());
  ASSERT_EQ(again.status, kExitOk) << again.err;
  // The -2 suffix tells it apart from the first backup, which has the same time stamp.
  EXPECT_NE(again.out.find("[20240501120000-2备份]Meteor.res"), std::string::npos) << again.out;
}

// A MAPS without maps would delete every map: refused unless asked for.
TEST(Import, AnEmptyListDeletesEverythingOnlyWithAllowEmpty) {
  // A CSV with only its header and a blank line, and a JSON with an empty maps array.
  const std::pair<const char*, const char*> files[] = {
      {"maps.csv", "\xEF\xBB\xBFid,name,model,listFlag,modes,music,storyOrder\r\n\r\n"},
      {"maps.json", R"({"maps": []})"}};
  for (const auto& [name, text] : files) {
    TempDir dir;
    TestEnvironment env;
    const auto res = dir.Write("Meteor.res", SampleFile());
    const auto maps = dir.Write(name, AsBytes(text));
    // Without --allow-empty the import is refused: the file stays as it was and no backup is made.
    const CliRun refused = RunCli({"import", Utf8Path(res), Utf8Path(maps)}, env.Get());
    EXPECT_EQ(refused.status, kExitFileError) << name;
    EXPECT_NE(refused.err.find("--allow-empty"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(res), SampleFile()) << name;
    EXPECT_TRUE(env.Backups().empty()) << name;

    // With --allow-empty every map is deleted and one backup is kept.
    const CliRun allowed =
        RunCli({"import", "--allow-empty", Utf8Path(res), Utf8Path(maps)}, env.Get());
    ASSERT_EQ(allowed.status, kExitOk) << allowed.err;
    EXPECT_EQ(RunCli({"list", Utf8Path(res)}, env.Get()).out, "") << name;
    EXPECT_EQ(env.Backups().size(), 1U) << name;
  }
}

// Every refusal: a message naming the map and the field, status 2, nothing on
// stdout, the file byte-identical and no backup made.
TEST(Import, InvalidValuesAreRefusedBeforeTheDiskIsTouched) {
  // Builds a JSON with a valid first map and the given second one, so each error must name map 2.
  const auto json = [](const std::string& second) {
    return R"({"maps": [{"name": "甲", "model": 1, "listFlag": 11, "modes": "110000",)"
           R"( "music": 0, "storyOrder": 0}, )" +
           second + "]}";
  };
  const std::string ok = R"("music": 3, "storyOrder": 0)";
  // A CSV header and a valid first row. Each CSV case appends a second row to it.
  const std::string h = "id,name,model,listFlag,modes,music,storyOrder\r\n1,甲,1,11,110000,0,0\r\n";
  // Each `part` is a piece of the expected message. The cases cover missing fields and values out
  // of range. They cover wrong JSON types such as 5.0, true or text where a number belongs, and a
  // leading space or -0 in CSV. They cover names over 254 GBK bytes, an id of 0, malformed JSON or
  // CSV, and a wrong extension. Hostile input includes 100000 nested brackets, a repeated key, a
  // 5000-character value quoted as its first 40 characters with an ellipsis, and 65536 rows after
  // 100000 blank lines.
  const struct {
    std::string file;
    std::string text;
    std::string part;
  } cases[] = {
      {"m.json", json(R"({"name": "北门", "listFlag": 11, "modes": "1", )" + ok + "}"),
       "第2个地图“北门”缺少模型（model）"},
      {"m.json",
       json(R"({"name": "北门", "model": 70000, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "第2个地图“北门”的模型（model）必须是0 - 65535之间的数字，而不是“70000”"},
      {"m.json",
       json(R"({"name": "北门", "model": "5", "listFlag": 11, "modes": "1", )" + ok + "}"),
       "第2个地图“北门”的模型（model）必须是0 - 65535之间的数字，而不是文本“5”"},
      {"m.json",
       json(R"({"name": "北门", "model": 5.0, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "的模型（model）必须是0 - 65535之间的数字，而不是“5.0”"},
      {"m.json", json(R"({"name": "北门", "model": -1, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "的模型（model）必须是0 - 65535之间的数字，而不是“-1”"},
      {"m.json", json(R"({"name": "北门", "model": 5, "listFlag": 256, "modes": "1", )" + ok + "}"),
       "第2个地图“北门”的列表标志（listFlag）必须是0 - 255之间的数字，而不是“256”"},
      {"m.json", json(R"({"name": "北门", "model": 5, "modes": "1", )" + ok + "}"),
       "第2个地图“北门”缺少列表标志（listFlag）"},
      {"m.json", json(R"({"name": "北门", "model": 5, "listFlag": 11, )" + ok + "}"),
       "第2个地图“北门”缺少模式（modes）"},
      {"m.json", json(R"({"name": "北门", "model": 5, "listFlag": 11, "modes": "2", )" + ok + "}"),
       "第2个地图“北门”的模式（modes）必须是六位0或1"},
      {"m.json",
       json(
           R"({"name": "北门", "model": 5, "listFlag": 11, "modes": "1", "music": 300, "storyOrder": 0})"),
       "第2个地图“北门”的音乐（music）必须是0 - 255之间的数字，而不是“300”"},
      {"m.json",
       json(
           R"({"name": "北门", "model": 5, "listFlag": 11, "modes": "1", "music": 3, "storyOrder": true})"),
       "第2个地图“北门”的剧情排列（storyOrder）必须是0 - 255之间的数字，而不是“true”"},
      {"m.json", json(R"({"name": "北门", "model": 5, "listFlag": 11, "modes": "1", "music": 3})"),
       "第2个地图“北门”缺少剧情排列（storyOrder）"},
      {"m.json", json(R"({"model": 5, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "第2个地图缺少名称（name）"},
      {"m.json", json(R"({"name": 12, "model": 5, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "第2个地图的名称（name）必须是文本，而不是“12”"},
      {"m.json", json(R"({"name": "北门😀", "model": 5, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "第2个地图“北门😀”的名称含有GBK无法表示的字符"},
      {"m.json",
       json(R"({"name": ")" + std::string(255, 'x') +
            R"(", "model": 5, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "的名称有255个GBK字节，最多254个"},
      {"m.json",
       json(R"({"id": 0, "name": "北门", "model": 5, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "第2个地图“北门”的编号（id）必须是1 - 4294967295之间的数字或留空，而不是“0”"},
      {"m.json",
       json(R"({"id": "1", "name": "北门", "model": 5, "listFlag": 11, "modes": "1", )" + ok + "}"),
       "的编号（id）必须是1 - 4294967295之间的数字或留空，而不是文本“1”"},
      {"m.json", json("[]"), "第2个地图必须是JSON对象"},
      {"m.json", R"({"maps": {}})", "JSON文档必须是带有“maps”数组的对象"},
      {"m.json", R"([{"name": "A"}])", "JSON文档必须是带有“maps”数组的对象"},
      {"m.json", R"({"maps": [)", "JSON格式错误"},
      {"m.json", "{\"maps\": [{\"name\": \"\xFF\xFF\"}]}", "JSON格式错误"},
      {"m.csv", h + "2,北门,abc,11,1,3,0\r\n",
       "第2个地图“北门”的模型（model）必须是0 - 65535之间的数字，而不是“abc”"},
      {"m.csv", h + "2,北门,,11,1,3,0\r\n", "第2个地图“北门”缺少模型（model）"},
      {"m.csv", h + "2,北门, 5,11,1,3,0\r\n", "而不是“ 5”"},
      {"m.csv", h + "2,北门,5,11,,3,0\r\n", "第2个地图“北门”缺少模式（modes）"},
      {"m.csv", h + "2,北门,5,11,1,3,-0\r\n", "第2个地图“北门”的剧情排列（storyOrder）"},
      {"m.csv", h + "x,北门,5,11,1,3,0\r\n", "第2个地图“北门”的编号（id）"},
      {"m.csv", h + "2,\"北门,5,11,1,3,0\r\n", "CSV第3行：引号没有结束"},
      {"m.txt", h, "扩展名必须是 .json 或 .csv"},
      // Hostile files: refused with a short message, never a crash.
      {"m.json",
       json(R"({"name": "北门", "model": )" + std::string(100000, '[') + std::string(100000, ']') +
            "}"),
       "JSON嵌套超过8层"},
      {"m.json",
       json(R"({"name": "北门", "model": 70000, "listFlag": 11, "model": 1, "modes": "1", )" + ok +
            "}"),
       "第2个地图中的键“model”出现了两次"},
      {"m.json",
       json(R"({"name": "北门", "model": ")" + std::string(5000, 'x') +
            R"(", "listFlag": 11, "modes": "1", )" + ok + "}"),
       "而不是文本“" + std::string(40, 'x') + "…”"},
      {"m.csv", h + Repeat("\r\n", 100000) + Repeat("2,北门,5,11,1,3,0\r\n", 65536),
       "地图超过65535个，无法保存"},
  };
  TempDir dir;
  TestEnvironment env;
  const Bytes original = SampleFile();
  const auto res = dir.Write("Meteor.res", original);
  // All cases reuse one res file, so a write by any case would show up in the later byte
  // comparisons.
  for (const auto& c : cases) {
    const auto maps = dir.Write(c.file, AsBytes(c.text));
    const CliRun run = RunCli({"import", Utf8Path(res), Utf8Path(maps)}, env.Get());
    EXPECT_EQ(run.status, kExitFileError) << c.part;
    EXPECT_EQ(run.out, "") << c.part;
    // The message must begin with the maps path followed by a full-width colon.
    EXPECT_EQ(run.err.find(Utf8Path(maps) + "："), 0U) << run.err;
    EXPECT_NE(run.err.find(c.part), std::string::npos)
        << "expected: " << c.part << "\ngot: " << run.err;
    // The message stays under 400 bytes even for the 5000-character value and the deeply nested
    // input.
    EXPECT_LT(run.err.size(), 400U) << c.part;
    EXPECT_EQ(ReadFile(res), original) << c.part;
  }
  // Larger than any map file: refused before it is read.
  const auto huge = dir.Write("huge.json", AsBytes("{}"));
  // Grows the file to (64 << 20) + 1 = 67108865 bytes, so that its size alone gets it refused
  // before any byte is read.
  std::filesystem::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
  const CliRun tooLarge = RunCli({"import", Utf8Path(res), Utf8Path(huge)}, env.Get());
  EXPECT_EQ(tooLarge.status, kExitFileError);
  EXPECT_NE(tooLarge.err.find("文件太大"), std::string::npos) << tooLarge.err;

  // A maps file that does not exist gives a read error.
  const CliRun missing =
      RunCli({"import", Utf8Path(res), Utf8Path(dir.path() / "none.csv")}, env.Get());
  EXPECT_EQ(missing.status, kExitFileError);
  EXPECT_NE(missing.err.find("无法读取文件"), std::string::npos);
  EXPECT_EQ(ReadFile(res), original);
  // Neither the cases, the huge file nor the missing file made a backup.
  EXPECT_TRUE(env.Backups().empty());
}

}  // namespace
}  // namespace tessaly::cli
