/*
 * Tests LoadResFile and ScanResBytes on Meteor.res images built by the fixture. LoadResFile
 * accepts a file only when it starts with the exact magic, reads it whole and scans it.
 * ScanResBytes looks for records only from offset 54, past the magic and a two-byte little-endian
 * entry count at 52 and 53. A record starts with marker 5 and holds the name length N at +8, the
 * name and a zero byte, the folder length L at +12+N, and a folder text beginning with 'S' at
 * +16+N; it spans N + L + 65 bytes. The scan reports each record's offset and fields, the offset
 * just before the first record as headerEnd, and the header count minus the records found as
 * extraCount.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "resfile/format.hpp"
#include "resfile/loader.hpp"
#include "support/fixture.hpp"

namespace tessaly {
namespace {

using test::Bytes;
using test::Gbk;
using test::RecordBytes;
using test::RecordValues;
using test::ResBuilder;
using test::TempDir;

// kMagic has 37 bytes; this copy is the smallest file LoadResFile accepts.
Bytes MagicBytes() { return Bytes(kMagic.begin(), kMagic.end()); }

// A record with the name length byte N = 0: the N = 1 image without the
// terminating zero byte, so L sits at p + 12 and the folder text at p + 16.
Bytes RecordWithNameLengthZero(RecordValues values) {
  // Clearing the name gives the N = 1 image, whose only name byte is the zero at 12. Erasing that
  // byte moves L to 12 and the folder text to 16, and setting byte 8 to 0 makes N agree. The
  // record is then L + 65 bytes, which is 70 for model 7.
  values.nameBytes.clear();
  Bytes rec = RecordBytes(values);
  rec.erase(rec.begin() + 12);
  rec[8] = 0;
  return rec;
}

// Every value the scan found, as one text, so two scans compare in one line.
std::string Describe(const ScanResult& scan) {
  // headerEnd prints as none when no record was found.
  std::string s = "headerEnd=" + (scan.headerEnd ? std::to_string(*scan.headerEnd) : "none") +
                  " count=" + std::to_string(scan.entryCount) +
                  " extra=" + std::to_string(scan.extraCount);
  for (const MapRecord& r : scan.records) {
    s += "\n@" + std::to_string(r.offset) + " model=" + std::to_string(r.model) +
         " N=" + std::to_string(r.nameLength) + " name=" + r.name +
         " L=" + std::to_string(r.folderLength) + " flag=" + std::to_string(r.listFlag) +
         " mode=" + std::to_string(r.modeByte) + " music=" + std::to_string(r.music) +
         " story=" + std::to_string(r.storyOrder);
  }
  return s;
}

// Record offsets count from the start of the file, header included.
std::vector<std::uint64_t> Offsets(const ScanResult& scan) {
  std::vector<std::uint64_t> offsets;
  for (const MapRecord& r : scan.records) offsets.push_back(r.offset);
  return offsets;
}

// --- Refusals and read failures -------------------------------------------

struct AcceptCase {
  const char* label;
  Bytes bytes;
  bool accepted;
};

// The magic is compared byte for byte at offset 0, case included. 37 matching bytes are enough,
// while 54 zero bytes, as long as a full header, are refused.
TEST(LoadResFile, RefusesWhatIsNotMeteorRes) {
  Bytes lower = MagicBytes();
  // Lowers every letter of the magic so that only case differs.
  for (auto& b : lower) b = static_cast<std::uint8_t>(std::tolower(b));
  Bytes lastDiffers = MagicBytes();
  lastDiffers.back() = '1';
  Bytes shifted = MagicBytes();
  shifted.insert(shifted.begin(), ' ');
  const AcceptCase cases[] = {
      {"empty file", {}, false},
      {"36 bytes of the magic", Bytes(kMagic.begin(), kMagic.end() - 1), false},
      {"37 bytes, exactly the magic", MagicBytes(), true},
      {"magic in lower case", lower, false},
      {"last magic byte differs", lastDiffers, false},
      {"magic after a blank", shifted, false},
      {"54 zero bytes", Bytes(54, 0), false},
      {"header and a record", ResBuilder().Record({.nameBytes = "A"}).bytes(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const auto loaded = LoadResFile(dir.Write("Meteor.res", c.bytes));
    ASSERT_EQ(loaded.ok(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(loaded.error().kind, LoadError::Kind::kRefused);
    }
  }
}

// A file too large to hold in memory is refused by its first bytes, without
// a buffer for the whole file being asked for.
TEST(LoadResFile, RefusesAHugeFileWithoutTheMagicByItsStart) {
  TempDir dir;
  const std::filesystem::path path =
      dir.Write("Meteor.res", Bytes(kMagic.begin(), kMagic.end() - 1));
  std::error_code ec;
  // The file keeps its 36 matching bytes at the start and grows to 1 TiB. Where the file system
  // cannot do this, the test is skipped rather than failed.
  std::filesystem::resize_file(path, std::uintmax_t{1} << 40, ec);  // sparse: takes no disk space
  if (ec) GTEST_SKIP() << "no sparse file of 1 TiB here: " << ec.message();
  const auto loaded = LoadResFile(path);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().kind, LoadError::Kind::kRefused);
}

// With no bytes at 52 and 53 the count reads as 0, so the extra count is 0 too.
TEST(LoadResFile, MagicAloneIsAFileWithoutRecords) {
  TempDir dir;
  const auto loaded = LoadResFile(dir.Write("Meteor.res", MagicBytes()));
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->bytes, MagicBytes());
  EXPECT_FALSE(loaded->scan.headerEnd);
  EXPECT_TRUE(loaded->scan.records.empty());
  EXPECT_EQ(loaded->scan.entryCount, 0);
  EXPECT_EQ(loaded->scan.extraCount, 0);
}

// A missing file with a non-ASCII name and a folder both fail as system read errors. The error
// keeps the path as given and the errno code, which for the folder differs by platform.
TEST(LoadResFile, UnreadablePathIsAReadFailureNamingTheFile) {
  TempDir dir;
  const std::filesystem::path missing = dir.path() / u8"不存在的Meteor.res";
  const std::filesystem::path folder = dir.Folder("文件夹.res");
#ifdef _WIN32
  constexpr int kFolderCode = EACCES;  // the C runtime's word for a folder opened as a file
#else
  constexpr int kFolderCode = EISDIR;
#endif
  const std::pair<std::filesystem::path, int> cases[] = {{missing, ENOENT}, {folder, kFolderCode}};
  for (const auto& [path, code] : cases) {
    SCOPED_TRACE(code);
    const auto loaded = LoadResFile(path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().kind, LoadError::Kind::kReadFailed);
    EXPECT_EQ(loaded.error().read.path, path);
    EXPECT_EQ(loaded.error().read.problem, ReadError::Problem::kSystem);
    EXPECT_EQ(loaded.error().read.system, ErrnoCode(code));
  }
}

// --- Where records are and what they hold ---------------------------------

TEST(ScanResBytes, FirstRecordAt1000GivesHeaderEnd999AndOwnOffsets) {
  // The filler makes the header 1000 bytes long, so the first record sits at 1000 and headerEnd,
  // the last header byte, is 999.
  const Bytes file = ResBuilder()
                         .Filler(1000 - kHeaderMinimum, 0x41)
                         .Record({.nameBytes = Gbk("测试"), .model = 5})
                         .Record({.nameBytes = "AB", .model = 300})
                         .Record({.nameBytes = "", .model = 7})
                         .CountFromRecords()
                         .bytes();
  const ScanResult scan = ScanResBytes(file);
  ASSERT_EQ(scan.headerEnd, 999U);
  // 1075 is 1000 + 75 for the four-byte GBK name (N 5, L 5); 1149 is 1075 + 74 for AB with model
  // 300 (N 6 would be wrong: N 3, L 6).
  EXPECT_EQ(Offsets(scan), (std::vector<std::uint64_t>{1000, 1075, 1149}));
  // name holds the decoded text, so the GBK bytes compare equal to the literal; nameBytes keeps
  // the raw bytes.
  EXPECT_EQ(scan.records[0].name, "测试");
  EXPECT_EQ(scan.records[1].name, "AB");
  EXPECT_EQ(scan.records[2].name, "");
  // CountFromRecords writes 3, so nothing is extra.
  EXPECT_EQ(scan.extraCount, 0);
}

// A record at 54, directly after the count, makes headerEnd 53.
TEST(ScanResBytes, RecordRightAfterTheCountIsFound) {
  const ScanResult scan = ScanResBytes(ResBuilder().Record({.nameBytes = "A"}).bytes());
  EXPECT_EQ(scan.headerEnd, 53U);
  EXPECT_EQ(Offsets(scan), std::vector<std::uint64_t>{54});
}

TEST(ScanResBytes, ReadsEveryFieldAtItsOffsetForEveryNameAndFolderLength) {
  const RecordValues recordValues[] = {
      {.nameBytes = "", .model = 0, .listFlag = 10, .modeByte = 0, .music = 0, .storyOrder = 0},
      {.nameBytes = "A", .model = 9, .listFlag = 11, .modeByte = 1, .music = 1, .storyOrder = 2},
      {.nameBytes = Gbk("测试"), .model = 12, .listFlag = 0, .modeByte = 63, .music = 200},
      {.nameBytes = "AB",
       .model = 300,
       .listFlag = 255,
       .modeByte = 5,
       .music = 9,
       .storyOrder = 4},
      {.nameBytes = std::string(254, 'x'),
       .model = 65535,
       .modeByte = 32,
       .music = 255,
       .storyOrder = 255},
      {.nameBytes = "Q", .model = 0x1234, .modeByte = 64, .storyOrder = 7},
      {.nameBytes = "R", .model = 77, .modeByte = 128, .music = 4},
  };
  ResBuilder builder;
  for (const auto& values : recordValues) builder.Record(values);
  const ScanResult scan = ScanResBytes(builder.bytes());
  ASSERT_EQ(scan.records.size(), std::size(recordValues));
  // Records follow each other with no gap, so each offset is the previous one plus the previous
  // image's size.
  std::uint64_t offset = kHeaderMinimum;
  for (std::size_t i = 0; i < std::size(recordValues); ++i) {
    SCOPED_TRACE(i);
    const RecordValues& s = recordValues[i];
    const MapRecord& r = scan.records[i];
    EXPECT_EQ(r.offset, offset);
    EXPECT_EQ(r.model, s.model);
    // N counts the name's terminating zero byte, so the 254-byte name gives N = 255.
    EXPECT_EQ(r.nameLength, s.nameBytes.size() + 1);
    EXPECT_EQ(r.nameBytes, s.nameBytes);
    // L counts the folder text and its zero byte: model 300 gives SN300 and L 6.
    EXPECT_EQ(r.folderLength, FolderText(s.model).size() + 1);
    EXPECT_EQ(r.listFlag, s.listFlag);
    // Mode bytes with bit 64 or bit 128 set are kept as stored.
    EXPECT_EQ(r.modeByte, s.modeByte);
    EXPECT_EQ(r.music, s.music);
    EXPECT_EQ(r.storyOrder, s.storyOrder);
    offset += RecordBytes(s).size();
  }
}

// A name length of 0 and a name length of 1 both give an empty name. The N = 0 record is one byte
// shorter, so the second record starts at 54 + 70.
TEST(ScanResBytes, NameLengthZeroAndOneAreMapsWithEmptyNames) {
  const Bytes file = ResBuilder()
                         .Raw(RecordWithNameLengthZero({.model = 7, .music = 8, .storyOrder = 9}))
                         .Record({.nameBytes = "", .model = 9, .music = 1})
                         .bytes();
  const ScanResult scan = ScanResBytes(file);
  ASSERT_EQ(scan.records.size(), 2U);
  const MapRecord& n0 = scan.records[0];
  EXPECT_EQ(n0.nameLength, 0);
  EXPECT_EQ(n0.name, "");
  EXPECT_EQ(n0.nameBytes, "");
  EXPECT_EQ(n0.folderLength, 5);
  EXPECT_EQ(n0.model, 7);
  EXPECT_EQ(n0.music, 8);
  EXPECT_EQ(n0.storyOrder, 9);
  const MapRecord& n1 = scan.records[1];
  EXPECT_EQ(n1.offset, kHeaderMinimum + 70);  // an N = 0 record is L + 65 bytes
  EXPECT_EQ(n1.nameLength, 1);
  EXPECT_EQ(n1.name, "");
  EXPECT_EQ(n1.model, 9);
}

// Past the 'S', the folder text is taken at whatever length L gives, so SX99, a lone S and SN0700
// all pass. Any other first byte, lower-case s included, means there is no record.
TEST(ScanResBytes, OnlyTheFolderTextsFirstByteMatters) {
  struct Case {
    const char* folder;
    bool isRecord;
  };
  const Case cases[] = {
      {"SX99", true}, {"S", true}, {"SN0700", true}, {"TN07", false}, {"sN07", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const ScanResult scan = ScanResBytes(
        ResBuilder().Record({.nameBytes = "A", .model = 7, .folder = c.folder}).bytes());
    ASSERT_EQ(scan.records.size(), c.isRecord ? 1U : 0U);
    if (c.isRecord) {
      EXPECT_EQ(scan.records[0].model, 7);
      EXPECT_EQ(scan.records[0].folderLength, std::string(c.folder).size() + 1);
    }
  }
}

// --- The entry count --------------------------------------------------------

TEST(ScanResBytes, ExtraCountIsTheHeaderCountMinusRecordsFound) {
  // extraCount is signed: the header count minus the records found, negative when more records are
  // found than counted. 0x8001 stays 32769, so the count is read as unsigned.
  struct Case {
    std::uint16_t count;
    int records;
    std::int64_t extra;
  };
  const Case cases[] = {
      {30, 28, 2}, {28, 30, -2}, {0, 3, -3}, {0x8001, 1, 0x8000}, {65535, 0, 65535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ResBuilder builder;
    for (int i = 0; i < c.records; ++i) builder.Record({.nameBytes = "M"});
    const ScanResult scan = ScanResBytes(builder.Count(c.count).bytes());
    EXPECT_EQ(scan.entryCount, c.count);
    EXPECT_EQ(scan.records.size(), static_cast<std::size_t>(c.records));
    EXPECT_EQ(scan.extraCount, c.extra);
  }
}

// The count's low byte is at 52 and its high byte at 53. A 53-byte file yields only the low byte,
// 0xFF, and shorter files yield 0. With no records, the extra count equals the count.
TEST(ScanResBytes, CountBytesMissingFromAShortFileReadAsZero) {
  const std::pair<std::size_t, std::uint16_t> cases[] = {
      {37, 0}, {52, 0}, {53, 0xFF}, {54, 0xFFFF}};
  for (const auto& [size, count] : cases) {
    SCOPED_TRACE(size);
    Bytes file = MagicBytes();
    file.resize(size, 0xFF);
    TempDir dir;
    const auto loaded = LoadResFile(dir.Write("Meteor.res", file));
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->scan.entryCount, count);
    EXPECT_EQ(loaded->scan.extraCount, count);
    EXPECT_TRUE(loaded->scan.records.empty());
  }
}

// The 300 filler bytes hold no marker, so the scan finds nothing and the whole count of 12 is
// extra.
TEST(ScanResBytes, FileWithoutRecordsHasNoHeaderEndAndExtraCountIsTheCount) {
  const ScanResult scan = ScanResBytes(ResBuilder().Filler(300, 0x41).Count(12).bytes());
  EXPECT_FALSE(scan.headerEnd);
  EXPECT_TRUE(scan.records.empty());
  EXPECT_EQ(scan.extraCount, 12);
}

// --- Traps: reads past the end, phantom records, the header ------------------

// Each file is copied into a buffer of exactly its size, so AddressSanitizer
// reports any read past the data.
TEST(ScanResBytes, NeverReadsPastTheEnd) {
  // one is 72 bytes (N 2, L 5), so a record following it starts at 126.
  const Bytes one = RecordBytes({.nameBytes = "A"});
  const Bytes two = RecordBytes({.nameBytes = "BB", .model = 300});
  struct Case {
    const char* label;
    Bytes tail;  // after the 54-byte header
    std::vector<std::uint64_t> offsets;
  };
  auto concat = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Bytes lastStory5 = RecordBytes({.nameBytes = "A", .storyOrder = 5});
  Bytes lastMusic5 = RecordBytes({.nameBytes = "A", .music = 5});
  const std::uint64_t second = kHeaderMinimum + one.size();
  // A candidate needs its marker, N, L, 'S' and every byte up to its story order at +N+L+53 inside
  // the data; a marker whose later fields fall past the end is dropped without reading there. Cut
  // 11 bytes short of 74, the record still ends at its story order and counts; cut 12 short, it
  // does not.
  const Case cases[] = {
      {"last map has story order 5", concat(one, lastStory5), {54, second}},
      {"last map has music 5", concat(one, lastMusic5), {54, second}},
      {"a lone 5 as the last byte", concat(one, Bytes{5}), {54}},
      {"5 with its N the last byte", concat(one, Bytes{5, 0, 0, 0, 0, 0, 0, 0, 9}), {54}},
      {"5 with N = 0 and 'S' missing",
       concat(one, Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}),
       {54}},
      // A last record counts while its story order is inside the file.
      {"record cut by one byte", concat(one, Bytes(two.begin(), two.end() - 1)), {54, second}},
      {"record ending at its story order",
       concat(one, Bytes(two.begin(), two.end() - 11)),
       {54, second}},
      {"record cut before its story order", concat(one, Bytes(two.begin(), two.end() - 12)), {54}},
      {"record cut after its folder text", concat(one, Bytes(two.begin(), two.begin() + 25)), {54}},
      {"record cut inside its tail", concat(one, Bytes(two.begin(), two.end() - 30)), {54}},
      {"only record cut by one byte", Bytes(two.begin(), two.end() - 1), {54}},
      {"header ends with a 5", Bytes{0x41, 0x41, 5}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes file = ResBuilder().Raw(c.tail).bytes();
    // A heap array of exactly file.size() bytes leaves no slack after the data, unlike a vector
    // with spare capacity.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), exact.get());
    const ScanResult scan = ScanResBytes(std::span<const std::uint8_t>(exact.get(), file.size()));
    EXPECT_EQ(Offsets(scan), c.offsets);
  }
}

// A story order equal to the marker value must not disturb a normal load from disk.
TEST(ScanResBytes, LastMapWithStoryOrder5LoadsNormallyFromDisk) {
  const Bytes file =
      ResBuilder().Record({.nameBytes = "A", .storyOrder = 5}).CountFromRecords().bytes();
  TempDir dir;
  const auto loaded = LoadResFile(dir.Write("Meteor.res", file));
  ASSERT_TRUE(loaded.ok());
  ASSERT_EQ(loaded->scan.records.size(), 1U);
  EXPECT_EQ(loaded->scan.records[0].storyOrder, 5);
  EXPECT_EQ(loaded->scan.extraCount, 0);
}

TEST(ScanResBytes, NoPhantomRecordInsideAnAcceptedRecord) {
  // Story order 5, then a record whose model has the low byte 83 ('S'): the 5
  // with a zero N byte behind it and the 'S' at +16 would pass the record test.
  for (const std::uint16_t model : {std::uint16_t{83}, std::uint16_t{0x0153}}) {
    SCOPED_TRACE(model);
    const RecordValues story5 = {.nameBytes = "A", .storyOrder = 5};
    const Bytes first = RecordBytes(story5);
    const Bytes file = ResBuilder()
                           .Record(story5)
                           .Record({.nameBytes = "B", .model = model})
                           .CountFromRecords()
                           .bytes();
    // The phantom sits on the first record's story order byte: 54 + 53 + N 2 + L 5 = 114.
    const std::size_t phantom = kHeaderMinimum + 53 + 2 + 5;
    ASSERT_TRUE(RecordLengthAt(file, phantom)) << "the bytes must tempt a naive scan";
    const ScanResult scan = ScanResBytes(file);
    // The scan resumes after each accepted record instead of testing every byte, so the second
    // record is found at 54 + 72 and nothing is found inside the first.
    EXPECT_EQ(Offsets(scan), (std::vector<std::uint64_t>{54, 54 + first.size()}));
    EXPECT_EQ(scan.extraCount, 0);
  }
}

TEST(ScanResBytes, NeverLooksForRecordsInsideTheFirst54Bytes) {
  // A candidate at offset 40: marker, N = 0 at 48, L = the count's low byte 2 at
  // 52, 'S' at 56; it would be a whole record if the scan began at 0.
  Bytes file = MagicBytes();
  // The zero bytes satisfy the rest of the record test at 40; the 2 at byte 52 is also the entry
  // count's low byte.
  file.resize(130, 0);
  file[40] = kMarker;
  file[52] = 2;
  file[56] = kFolderFirstByte;
  ASSERT_TRUE(RecordLengthAt(file, 40));
  const ScanResult scan = ScanResBytes(file);
  EXPECT_TRUE(scan.records.empty());
  EXPECT_FALSE(scan.headerEnd);
  // The count still comes from bytes 52 and 53 even though the scan finds no record.
  EXPECT_EQ(scan.entryCount, 2);
}

// Loading is repeatable: two loads return the bytes exactly as written and the same scan, down to
// every field of every record.
TEST(LoadResFile, LoadingTwiceGivesTheSameResult) {
  const Bytes file = ResBuilder()
                         .Filler(200, 0x33)
                         .Record({.nameBytes = Gbk("测试"), .storyOrder = 5})
                         .Record({.nameBytes = "AB", .model = 83, .modeByte = 64})
                         .Record({.nameBytes = "\xB2", .model = 0})
                         .Count(7)
                         .bytes();
  TempDir dir;
  const auto path = dir.Write("Meteor.res", file);
  const auto a = LoadResFile(path);
  const auto b = LoadResFile(path);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->bytes, file);
  EXPECT_EQ(a->bytes, b->bytes);
  EXPECT_EQ(Describe(a->scan), Describe(b->scan));
  EXPECT_EQ(a->scan.records.size(), 3U);
}

}  // namespace
}  // namespace tessaly
