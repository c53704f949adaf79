/*
 * Checks the map interchange layer end to end: looking up formats and encodings by name or path,
 * quoting CSV fields, writing a loaded Meteor.res document as CSV or JSON in UTF-8 or GBK, and
 * parsing such texts back into MapValues. Most tests load a binary file built by the fixture,
 * write it with WriteMaps, and then compare either the text or what ReadMaps returns, so writing
 * and reading must stay inverse of each other. The parser tests feed hand-written CSV and JSON and
 * compare whole InterchangeError values, so every field of an error is part of what is checked.
 * The last test runs CheckUtf8Maps and DecodeGbkMaps on texts whose lines disagree on encoding.
 */
#include <gtest/gtest.h>

#include <optional>

#include "interchange/csv_maps.hpp"
#include "interchange/encoding.hpp"
#include "interchange/formats.hpp"
#include "interchange/json_maps.hpp"
#include "support/fixture.hpp"

namespace tessaly {
namespace {

using tessaly::test::Gbk;
using tessaly::test::ResBuilder;
using Kind = InterchangeError::Kind;

constexpr std::string_view kHeaderRow = "id,name,model,listFlag,modes,music,storyOrder\r\n";

// Called only with digit strings the tests take as valid, so the value is taken without a check.
ModeSet Modes(std::string_view digits) { return ModeSet::FromDigits(digits).value(); }

// Each call writes the bytes into its own temporary folder under the name Meteor.res before
// loading. A failed load is recorded by EXPECT_TRUE and an empty Document is returned, so the
// caller's own checks fail instead of the test stopping here.
Document Load(const tessaly::test::Bytes& bytes) {
  tessaly::test::TempDir dir;
  auto doc = LoadDocument(dir.Write("Meteor.res", bytes));
  EXPECT_TRUE(doc.ok());
  return doc.ok() ? std::move(doc).value() : Document{};
}

// Names with CSV's special characters and a byte pair that is no GBK
// character, list flags other than 10/11 and a mode byte with the unused bit 64.
tessaly::test::Bytes TrickyFile() {
  using tessaly::test::RecordValues;
  const RecordValues records[] = {
      {.nameBytes = Gbk("青石镇"), .model = 0, .modeByte = 63},
      {.nameBytes = "North, \"gate\"", .model = 9, .listFlag = 0, .modeByte = 0},
      {.nameBytes = "two\r\nlines\rand\nmore", .model = 10, .listFlag = 7},
      {.nameBytes = "A\x81\x20"
                    "B",
       .model = 65535,
       .modeByte = 64 + 5,
       .music = 255,
       .storyOrder = 255},
      {.nameBytes = "", .model = 100},
  };
  ResBuilder b;
  for (const RecordValues& record : records) b.Record(record);
  // The header count of 7 disagrees with the five records, and writing is still expected to
  // succeed.
  return b.Count(7).bytes();
}

// Dereferenced without a check because both names are registered, as the lookup test confirms.
const MapsFormat& Csv() { return *FormatNamed("csv"); }
const MapsFormat& Json() { return *FormatNamed("json"); }

TEST(MapsFormats, FoundByNameOrExtensionInAnyCase) {
  // JSON is the first registered format, so loops over MapsFormats() try it first.
  EXPECT_EQ(&MapsFormats().front(), &Json());
  EXPECT_EQ(FormatNamed("CSV"), &Csv());
  EXPECT_EQ(FormatNamed("xml"), nullptr);
  EXPECT_EQ(*FormatOfPath("a/maps.Json"), &Json());
  EXPECT_EQ(*FormatOfPath("maps.CSV"), &Csv());
  // Only a last extension of exactly csv or json counts: a name with no extension, a bare "csv"
  // and a trailing backup suffix are all refused.
  for (const char* path : {"maps.txt", "maps", "csv", "maps.csv.bak"}) {
    const auto format = FormatOfPath(path);
    ASSERT_FALSE(format.ok()) << path;
    EXPECT_EQ(format.error().kind, Kind::kUnknownExtension) << path;
  }
  EXPECT_EQ(EncodingNamed("CP936"), Encoding::kGbk);
  EXPECT_EQ(EncodingNamed("UTF8"), Encoding::kUtf8);
  EXPECT_EQ(EncodingNamed("latin1"), std::nullopt);
}

// Only a comma, a double quote, CR or LF makes a field quoted; spaces, colons and non-ASCII text
// pass through unchanged. Each quote inside is doubled, so a lone quote becomes four characters.
TEST(CsvField, QuotesOnlyWhatRfc4180Needs) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"测试", "测试"},
      {" spaced ", " spaced "},
      {"a:b::::::c", "a:b::::::c"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\rb", "\"a\rb\""},
      {"a\nb", "\"a\nb\""},
      {"a\r\nb", "\"a\r\nb\""},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

TEST(WriteMaps, CsvInUtf8HasAMarkAndInGbkNone) {
  const Document doc = Load(TrickyFile());
  const auto utf8 = WriteMaps(doc, Csv(), Encoding::kUtf8);
  ASSERT_TRUE(utf8.ok());
  // The UTF-8 text starts with the three-byte mark EF BB BF and then the header.
  EXPECT_EQ(utf8->substr(0, 3 + kHeaderRow.size()), "\xEF\xBB\xBF" + std::string(kHeaderRow));
  // Record 2 had mode byte 0, hence modes 000000. The comma and quotes in its name force quoting,
  // with the inner quotes doubled.
  EXPECT_NE(utf8->find("\r\n2,\"North, \"\"gate\"\"\",9,0,000000,3,0\r\n"), std::string::npos);
  // List flag 7 is written as stored rather than mapped to 10 or 11. The CR, LF and CR LF in the
  // name all survive inside one quoted field.
  EXPECT_NE(utf8->find("\r\n3,\"two\r\nlines\rand\nmore\",10,7,110000,3,0\r\n"), std::string::npos);
  // Mode byte 69 is 64 + 4 + 1. Bit 64 has no digit, so only the digits for 4 and 1 are set,
  // giving 000101 with the lowest bit last.
  EXPECT_NE(utf8->find("\r\n4,A\xEF\xBF\xBD"
                       "B,65535,11,000101,255,255\r\n"),
            std::string::npos);

  // The fourth name was loaded from bytes that are no GBK character.
  const auto gbk = WriteMaps(doc, Csv(), Encoding::kGbk);
  // The write fails at the first name GBK cannot hold. The error gives that record's 1-based
  // position and its name as loaded.
  ASSERT_FALSE(gbk.ok());
  EXPECT_EQ(gbk.error(), (InterchangeError{.kind = Kind::kNameNotGbk,
                                           .position = 4,
                                           .name = "A\xEF\xBF\xBD"
                                                   "B"}));

  // A name that is valid GBK is written as its GBK bytes with no mark in front. The unset fields
  // show the fixture's defaults: list flag 11, modes 110000, music 3, story order 0.
  const Document plain = Load(ResBuilder().Record({.nameBytes = Gbk("测试"), .model = 5}).bytes());
  EXPECT_EQ(*WriteMaps(plain, Csv(), Encoding::kGbk),
            std::string(kHeaderRow) + "1," + Gbk("测试") + ",5,11,110000,3,0\r\n");
  // JSON in UTF-8 begins directly with the brace, so it carries no mark.
  EXPECT_EQ(WriteMaps(plain, Json(), Encoding::kUtf8)->substr(0, 1), "{");
}

// A round trip in each format: every record written must read back with the same id, name and
// field values, in file order.
TEST(ReadMaps, ReadsWhatWriteMapsWroteInEitherFormat) {
  const Document doc = Load(TrickyFile());
  for (const MapsFormat& format : MapsFormats()) {
    SCOPED_TRACE(format.name);
    const auto maps = ReadMaps(*WriteMaps(doc, format, Encoding::kUtf8), format, Encoding::kUtf8);
    ASSERT_TRUE(maps.ok());
    ASSERT_EQ(maps->size(), doc.table.RecordCount());
    for (std::size_t i = 0; i < maps->size(); ++i) {
      const MapEntry& e = doc.table.Records()[i];
      EXPECT_EQ((*maps)[i], (MapValues{.id = e.mapId,
                                       .name = e.name,
                                       .model = e.model,
                                       .listFlag = e.listFlag,
                                       .modes = e.modes,
                                       .music = e.music,
                                       .storyOrder = e.storyOrder}));
    }
  }
}

// All four texts describe the same two maps. The parser must therefore be indifferent to the mark,
// to CR LF, LF or CR line ends, to a missing final line end, to leading zeros, to column order and
// to extra columns.
TEST(ParseMapsCsv, AcceptsTheFormsSpreadsheetsWrite) {
  const std::vector<MapValues> expected = {
      MapValues{.id = 2,
                .name = "测试",
                .model = 5,
                .listFlag = 11,
                .modes = Modes("000101"),
                .music = 3,
                .storyOrder = 0},
      MapValues{.id = std::nullopt,
                .name = "x,y",
                .model = 7,
                .listFlag = 10,
                .modes = Modes("000000"),
                .music = 0,
                .storyOrder = 9},
  };
  // In the last case the second map's id field is empty, which gives no id. The row of seven
  // commas holds only empty fields and is skipped like the blank lines.
  const std::pair<std::string, std::string> cases[] = {
      {"with BOM, CRLF",
       "\xEF\xBB\xBFid,name,model,listFlag,modes,music,storyOrder\r\n2,测试,5,11,101,3,0\r\n"
       ",\"x,y\",7,10,0,0,9\r\n"},
      {"no BOM, LF, no final line end",
       "id,name,model,listFlag,modes,music,storyOrder\n2,测试,5,11,000101,3,0\n,\"x,y\",7,10,"
       "000000,0,9"},
      {"CR line ends, leading zeros in numbers",
       "id,name,model,listFlag,modes,music,storyOrder\r002,测试,005,11,0101,3,0\r,\"x,y\",7,10,"
       "00,000,9\r"},
      {"columns reordered, an extra column, blank and empty rows skipped",
       "note,storyOrder,music,modes,listFlag,model,name,id\r\n\r\nhello,0,3,101,11,5,测试,2\r\n"
       ",,,,,,,\r\n,9,0,0,10,7,\"x,y\",\r\n\r\n"},
  };
  for (const auto& [what, text] : cases) {
    const auto maps = ParseMapsCsv(text);
    ASSERT_TRUE(maps.ok()) << what;
    EXPECT_EQ(*maps, expected) << what;
  }
  // The id column may be left out entirely. Modes 1 is padded on the left to 000001.
  const auto noIdColumn =
      ParseMapsCsv("name,model,listFlag,modes,music,storyOrder\r\nA,1,2,1,4,5\r\n");
  ASSERT_TRUE(noIdColumn.ok());
  EXPECT_EQ(noIdColumn->at(0).id, std::nullopt);
  EXPECT_EQ(noIdColumn->at(0).modes, Modes("000001"));
}

TEST(ParseMapsCsv, MalformedTextIsRefusedWithItsPlace) {
  const std::string h(kHeaderRow);
  const auto at = [](Kind kind, std::size_t line) {
    return InterchangeError{.kind = kind, .line = line};
  };
  // id is never reported missing because its column is optional. A header split by semicolons is
  // one unknown column, so every other key is listed, in header order. GBK bytes fail the text as
  // a whole, with no line given.
  const std::pair<std::string, InterchangeError> cases[] = {
      {"", {.kind = Kind::kCsvNoHeader}},
      {"\xEF\xBB\xBF", {.kind = Kind::kCsvNoHeader}},
      {h + "1,\"open,5,11,110000,3,0\r\n", at(Kind::kCsvUnclosedQuote, 2)},
      {h + "1,A,5,11,110000,3,0\r\n2,\"B\"x,5,11,110000,3,0\r\n", at(Kind::kCsvAfterQuote, 3)},
      {h + "1,A\"B,5,11,110000,3,0\r\n", at(Kind::kCsvQuoteInField, 2)},
      {h + "1,A,5,11,110000,3\r\n",
       {.kind = Kind::kCsvFieldCount, .line = 2, .count = 6, .expected = 7}},
      {h + "1,\"two\nlines\",5,11,110000,3,0\r\n2,B,5,11\r\n",
       {.kind = Kind::kCsvFieldCount, .line = 4, .count = 4, .expected = 7}},
      {"id,name,model,modes,music\r\n",
       {.kind = Kind::kCsvMissingColumns, .keys = {"listFlag", "storyOrder"}}},
      {"id;name;model;listFlag;modes;music;storyOrder\r\n",
       {.kind = Kind::kCsvMissingColumns,
        .keys = {"name", "model", "listFlag", "modes", "music", "storyOrder"}}},
      {"name,name,model,listFlag,modes,music,storyOrder\r\n",
       {.kind = Kind::kCsvColumnTwice, .text = "name"}},
      {h + "1," + Gbk("测试") + ",5,11,110000,3,0\r\n", {.kind = Kind::kCsvNotUtf8}},
  };
  for (const auto& [text, error] : cases) {
    const auto maps = ParseMapsCsv(text);
    ASSERT_FALSE(maps.ok()) << text;
    EXPECT_EQ(maps.error(), error) << text;
  }
}

// Modes are accepted as a JSON string or a number of one to six digits, each 0 or 1, and are
// padded with zeros on the left, so 10000 becomes 010000.
TEST(ParseMaps, ModesArePaddedOrRefused) {
  const std::pair<std::string, std::string> padded[] = {
      {"\"110000\"", "110000"}, {"\"101\"", "000101"}, {"\"0\"", "000000"},  {"\"1\"", "000001"},
      {"101", "000101"},        {"0", "000000"},       {"111111", "111111"}, {"10000", "010000"},
  };
  const auto json = [](const std::string& modes) {
    return R"({"maps":[{"name":"A","model":5,"listFlag":11,"modes":)" + modes +
           R"(,"music":3,"storyOrder":0}]})";
  };
  for (const auto& [modes, digits] : padded) {
    const auto maps = ParseMapsJson(json(modes));
    ASSERT_TRUE(maps.ok()) << modes;
    EXPECT_EQ(maps->at(0).modes, Modes(digits)) << modes;
  }
  // Refused forms include seven digits, a digit other than 0 or 1, empty or lettered strings, a
  // leading space, negative or fractional numbers, booleans, null and arrays. The error keeps the
  // value as given, without its quotes, and notes whether it was a string.
  const std::pair<std::string, std::optional<std::string>> refused[] = {
      {"\"1012\"", "1012"}, {"\"1100000\"", "1100000"},
      {"\"\"", ""},         {"\"abc\"", "abc"},
      {"-1", "-1"},         {"2", "2"},
      {"1.5", "1.5"},       {"true", "true"},
      {"null", "null"},     {"[1]", "[1]"},
      {"\" 101\"", " 101"}};
  for (const auto& [modes, given] : refused) {
    const auto maps = ParseMapsJson(json(modes));
    ASSERT_FALSE(maps.ok()) << modes;
    EXPECT_EQ(maps.error().kind, Kind::kMapValue);
    // position is the map's 1-based place in the array; name is that map's own name.
    EXPECT_EQ(maps.error().table, (TableError{.kind = TableErrorKind::kModesInvalid,
                                              .field = MapField::kModes,
                                              .position = 1,
                                              .name = "A",
                                              .given = given,
                                              .givenAsText = modes.starts_with('"'),
                                              .key = "modes"}))
        << modes;
  }
}

// A leading mark is skipped, keys the reader does not use are ignored whatever their value, a null
// id means no id, and modes given as the number 0 read as 000000.
TEST(ParseMapsJson, TakesExportsDocumentAndIgnoresOtherKeys) {
  const auto maps = ParseMapsJson(
      "\xEF\xBB\xBF"
      R"({"headerEnd": null, "maps": [{"id": 4, "offset": 1, "folder": "SN99",
          "folderTextLength": 2, "name": "测试", "model": 65535, "listFlag": 255,
          "modes": "000001", "music": 255, "storyOrder": 255, "note": [1, 2]},
          {"id": null, "name": "", "model": 0, "listFlag": 0, "modes": 0, "music": 0,
          "storyOrder": 0}]})");
  ASSERT_TRUE(maps.ok());
  EXPECT_EQ(*maps, (std::vector<MapValues>{{.id = 4,
                                            .name = "测试",
                                            .model = 65535,
                                            .listFlag = 255,
                                            .modes = Modes("000001"),
                                            .music = 255,
                                            .storyOrder = 255},
                                           {.id = std::nullopt,
                                            .name = "",
                                            .model = 0,
                                            .listFlag = 0,
                                            .modes = Modes("000000"),
                                            .music = 0,
                                            .storyOrder = 0}}));
}

// The top level must be an object whose maps key holds an array; an object under maps, a top-level
// array and a missing key all count as no maps. Positions are 1-based, so the array in second
// place is position 2. A repeated key is refused both inside a map and at the top level.
TEST(ParseMapsJson, WhatIsNoMapFileIsRefusedWithItsPlace) {
  const std::pair<std::string, InterchangeError> cases[] = {
      {R"({"maps": {}})", {.kind = Kind::kJsonNoMaps}},
      {R"([{"name": "A"}])", {.kind = Kind::kJsonNoMaps}},
      {R"({"other": 1})", {.kind = Kind::kJsonNoMaps}},
      {R"({"maps": [{}, []]})", {.kind = Kind::kJsonNotObject, .position = 2}},
      {R"({"maps": [{"name": "A", "name": "B"}]})",
       {.kind = Kind::kJsonKeyTwice, .position = 1, .text = "name"}},
      {R"({"maps": [], "maps": []})", {.kind = Kind::kJsonKeyTwice, .text = "maps"}},
      {R"({"maps": [{"note": [[[[[[1]]]]]]}]})", {.kind = Kind::kJsonTooDeep, .count = 8}},
  };
  for (const auto& [text, error] : cases) {
    const auto maps = ParseMapsJson(text);
    ASSERT_FALSE(maps.ok()) << text;
    EXPECT_EQ(maps.error(), error) << text;
  }
  // A truncated text fails as a syntax error whose text is not empty.
  const auto broken = ParseMapsJson(R"({"maps": [)");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().kind, Kind::kJsonSyntax);
  EXPECT_FALSE(broken.error().text.empty());
}

// How each reading takes a text whose lines do not agree on one encoding.
TEST(MapsEncoding, LinesInTwoEncodingsOrAMarkBeforeGbkAreRefusedEitherWay) {
  const std::string h(kHeaderRow);
  const std::string utf8 = "1,测试,5,11,110000,3,0\r\n";
  const std::string gbk = "2," + Gbk("测试") + ",5,11,110000,3,0\r\n";
  // "尾" in GBK is CE B2, which is also UTF-8 (β): the line shows neither.
  const std::string both = "3," + Gbk("尾") + ",5,11,110000,3,0\r\n";
  const std::string ascii = "4,A,5,11,110000,3,0\r\n";
  // Placed in front of whole texts to show how the mark changes each reading.
  const std::string mark(kUtf8Mark);
  const auto mixed = [](const MapsFormat& format, LineList inUtf8, LineList inGbk) {
    return InterchangeError{.kind = Kind::kMixedEncodings,
                            .format = &format,
                            .utf8Lines = std::move(inUtf8),
                            .gbkLines = std::move(inGbk)};
  };
  const InterchangeError markBeforeGbk{.kind = Kind::kMarkBeforeGbk, .format = &Csv(), .line = 3};
  const struct {
    const char* label;
    const MapsFormat& format;
    std::string bytes;
    std::optional<InterchangeError> asUtf8;  // nothing: read on
    std::optional<InterchangeError> asGbk;
  } cases[] = {
      {"UTF-8 then GBK", Csv(), h + utf8 + gbk, mixed(Csv(), {{2}, 1}, {{3}, 1}),
       mixed(Csv(), {{2}, 1}, {{3}, 1})},
      {"three lines of each named at most", Csv(), h + gbk + utf8 + utf8 + ascii + utf8 + utf8,
       mixed(Csv(), {{3, 4, 6}, 4}, {{2}, 1}), mixed(Csv(), {{3, 4, 6}, 4}, {{2}, 1})},
      {"JSON", Json(), "{\"maps\": [\n\"" + Gbk("测试") + "\",\n\"测试\"]}",
       mixed(Json(), {{3}, 1}, {{2}, 1}), mixed(Json(), {{3}, 1}, {{2}, 1})},
      {"GBK that reads as two-byte UTF-8 is no UTF-8 line", Csv(), h + both + gbk,
       InterchangeError{.kind = Kind::kLooksLikeGbk, .format = &Csv()}, std::nullopt},
      {"mark before GBK", Csv(), mark + h + ascii + gbk, markBeforeGbk, markBeforeGbk},
      {"mark before lines in two encodings", Csv(), mark + h + utf8 + gbk,
       mixed(Csv(), {{2}, 1}, {{3}, 1}), mixed(Csv(), {{2}, 1}, {{3}, 1})},
      {"mark before UTF-8 read as GBK", Csv(), mark + h + utf8, std::nullopt,
       InterchangeError{.kind = Kind::kMarkedUtf8, .format = &Csv()}},
  };
  // In the case that uses "both", that line counts for neither encoding. The UTF-8 reading
  // therefore sees only GBK and refuses the whole text as looking like GBK, while the GBK reading
  // accepts it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto asUtf8 = CheckUtf8Maps(c.bytes, c.format);
    // The reading must succeed exactly when no error is expected; the error itself is compared
    // only when both agree there is one.
    EXPECT_EQ(asUtf8.ok(), !c.asUtf8);
    if (!asUtf8.ok() && c.asUtf8) {
      EXPECT_EQ(asUtf8.error(), *c.asUtf8);
    }
    const auto asGbk = DecodeGbkMaps(c.bytes, c.format);
    EXPECT_EQ(asGbk.ok(), !c.asGbk);
    if (!asGbk.ok() && c.asGbk) {
      EXPECT_EQ(asGbk.error(), *c.asGbk);
    }
  }

  // A byte pair that is no GBK character is reported with its line, its column and the raw bytes.
  const auto notGbk = DecodeGbkMaps(h + "1,\xB2\xE2\x81\x20,5,11,1,1,1\r\n", Csv());
  ASSERT_FALSE(notGbk.ok());
  EXPECT_EQ(
      notGbk.error(),
      (InterchangeError{
          .kind = Kind::kNotGbk, .format = &Csv(), .line = 2, .column = 4, .bytes = "\x81\x20"}));
}

}  // namespace
}  // namespace tessaly
