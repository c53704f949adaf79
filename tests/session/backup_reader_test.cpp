// Reading the backups one at a time for the backups window: newest first,
// each with its differences in diff's words, and a reading that stops when
// told to.

#include "session/backup_reader.hpp"
#include "session/messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resfile/save.hpp"
#include "support/fixture.hpp"

namespace tessaly {
namespace {

struct Folder {
  test::TempDir dir;
  std::filesystem::path file = dir.Write("Meteor.res", test::ResBuilder()
                                                           .Filler(8)
                                                           .Record({.nameBytes = "a", .model = 1})
                                                           .Record({.nameBytes = "b", .model = 2})
                                                           .Record({.nameBytes = "c", .model = 3})
                                                           .CountFromRecords()
                                                           .bytes());
  Folder() {
    // The newer backup lacks c and has b's model 9; the older is no Meteor.res.
    (void)dir.Write(BackupName("20240501120002", 1, "Meteor.res"),
                    test::ResBuilder()
                        .Filler(8)
                        .Record({.nameBytes = "a", .model = 1})
                        .Record({.nameBytes = "b", .model = 9})
                        .CountFromRecords()
                        .bytes());
    (void)dir.Write(BackupName("20240501120001", 1, "Meteor.res"), test::Bytes{'x', 'y'});
  }
  BackupReader reader{LoadDocument(file).value(), {dir.path()}};
};

TEST(BackupReader, ReadsNewestFirstWithTheDifferencesInDiffsWords) {
  Folder folder;
  std::size_t found = 0;
  std::vector<ReadBackup> read;
  folder.reader.ReadAll([&](std::size_t count) { found = count; },
                        [&](ReadBackup backup) {
                          EXPECT_EQ(found, 2U);  // told before the first is read
                          read.push_back(std::move(backup));
                          return true;
                        });
  ASSERT_EQ(read.size(), 2U);
  EXPECT_EQ(read[0].state.file.stamp, "20240501120002");
  EXPECT_EQ(read[0].state.summary, "+1 −0 ~1");
  EXPECT_EQ(read[0].differences, "添加 第3个地图“c”\n修改 第2个地图“b”：模型 9 → 2\n+1 −0 ~1\n");
  ASSERT_TRUE(read[1].state.error.has_value());
  EXPECT_EQ(read[1].differences, BackupErrorText(*read[1].state.error));
}

TEST(BackupReader, StopsWhenTheListenerSaysSo) {
  Folder folder;
  int calls = 0;
  folder.reader.ReadAll([](std::size_t) {},
                        [&](const ReadBackup&) {
                          ++calls;
                          return false;
                        });
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tessaly
