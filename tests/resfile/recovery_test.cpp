// The way back after something went wrong: which backups belong to a file,
// which records of interrupted writes count, and which folders are trusted
// with either.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "resfile/backups.hpp"
#include "resfile/interrupted_write.hpp"
#include "resfile/platform.hpp"
#include "resfile/restore.hpp"
#include "resfile/save.hpp"
#include "resfile/text_path.hpp"
#include "support/faulty_fs.hpp"
#include "support/fixture.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadFile;

const Bytes kGood = test::ResBuilder().Filler(8).Record({.nameBytes = "good"}).Count(1).bytes();

// Two installs of the game, each with its Meteor.res, saved by one program.
struct TwoInstalls {
  test::TempDir dir;
  fs::path program = dir.Folder("program");
  fs::path user = dir.path() / "user";
  fs::path first = Install("game1");
  fs::path second = Install("game2");
  test::FixedClock clock{2024, 5, 1, 12, 0, 0};
  fs::path Install(const std::string& folder) {
    (void)dir.Folder(folder);
    return dir.Write(folder + "/Meteor.res", kGood);
  }
  SaveEnvironment Env(FileSystem& files = RealFileSystem()) {
    return SaveEnvironment{files, clock, program, user};
  }
};

TEST(BackupOrigin, EachFileListsItsOwnBackupsAndThoseOfUnknownOriginApart) {
  TwoInstalls s;
  const Bytes content = test::ResBuilder().Filler(8).bytes();
  const auto a = WriteWithBackup(s.Env(), s.first, content);
  const auto b = WriteWithBackup(s.Env(), s.second, content);
  ASSERT_TRUE(a.ok() && b.ok());
  const auto restored = RestoreBackup(s.Env(), s.first, a->backupPath);
  ASSERT_TRUE(restored.ok()) << static_cast<int>(restored.error().kind);
  // A backup copied in by hand has no line in the index.
  const fs::path copied = s.program / PathFromUtf8("[20200101000000备份]Meteor.res");
  fs::copy_file(s.first, copied);

  const auto found = FindBackups(s.first, {s.program, s.user});
  ASSERT_EQ(found.size(), 3U);
  EXPECT_EQ(found[0].path, restored->backupPath);
  EXPECT_EQ(found[0].madeBy, BackupMaker::kRestore);
  EXPECT_EQ(found[1].path, a->backupPath);
  EXPECT_EQ(found[1].madeBy, BackupMaker::kSave);
  EXPECT_TRUE(found[1].knownOrigin);
  EXPECT_EQ(found[2].path, copied);
  EXPECT_FALSE(found[2].knownOrigin);
  const auto other = FindBackups(s.second, {s.program, s.user});
  ASSERT_EQ(other.size(), 2U);
  EXPECT_EQ(other[0].path, b->backupPath);
  EXPECT_EQ(OriginOfBackup(b->backupPath)->file, OriginPath(s.second));
}

#ifndef _WIN32
// The record of an interrupted write leads to good bytes whatever follows:
// another write cut short (a restore killed half way) keeps naming them, a
// file put back by hand clears it, and accepting the file removes it.
TEST(InterruptedWrite, RecordAlwaysLeadsToGoodBytes) {
  TwoInstalls s;
  const SaveEnvironment env = s.Env();
  ASSERT_TRUE(test::LeaveInterruptedWrite(env, s.first));
  const auto first = FindInterruptedWrite(env, s.first);
  ASSERT_TRUE(first);
  EXPECT_EQ(ReadFile(first->backup), kGood);
  ASSERT_TRUE(test::LeaveInterruptedWrite(env, s.first));
  const auto second = FindInterruptedWrite(env, s.first);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->backup, first->backup);
  EXPECT_TRUE(fs::exists(second->record));

  // The good bytes copied back over the file itself (the same file, not a new one).
  std::ofstream(s.first, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(kGood.data()),
             static_cast<std::streamsize>(kGood.size()));
  EXPECT_FALSE(FindInterruptedWrite(env, s.first));
  EXPECT_FALSE(fs::exists(second->record));

  ASSERT_TRUE(test::LeaveInterruptedWrite(env, s.first));
  const auto third = FindInterruptedWrite(env, s.first);
  ASSERT_TRUE(third);
  fs::remove(third->backup);
  const auto gone = FindInterruptedWrite(env, s.first);
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->backupExists);
  AcceptInterruptedWrite(env, *gone);
  EXPECT_FALSE(FindInterruptedWrite(env, s.first));
}

// A record counts only for the file whose path it names: a new file that got
// the number (device and inode) of a recorded one is not refused.
TEST(InterruptedWrite, RecordOfAnotherPathDoesNotApply) {
  TwoInstalls s;
  struct stat st {};
  ASSERT_EQ(::stat(s.first.c_str(), &st), 0);
  fs::create_directories(s.user);
  const fs::path backup = s.dir.Write("older.res", Bytes{1, 2, 3});
  const auto record = [&](const fs::path& named) {
    std::ofstream(s.user / ("tessaly-interrupted-" + std::to_string(st.st_dev) + "-" +
                            std::to_string(st.st_ino) + ".txt"))
        << "title\nfile=" << named.string() << "\nbackup=" << backup.string() << "\nprocess=0 0\n";
  };
  record(s.dir.path() / "gone" / "Other.res");
  EXPECT_FALSE(FindInterruptedWrite(s.Env(), s.first));
  record(s.second);
  EXPECT_FALSE(FindInterruptedWrite(s.Env(), s.first));
  record(s.first);
  EXPECT_TRUE(FindInterruptedWrite(s.Env(), s.first));
  // The same record in a folder other users may write is not trusted.
  fs::permissions(s.user, fs::perms(0777), fs::perm_options::replace);
  EXPECT_FALSE(FindInterruptedWrite(s.Env(), s.first));
}

TEST(PrivateFolders, OnlyTheUsersOwnFoldersAreTrusted) {
  const test::TempDir dir;
  const struct {
    fs::perms mode;
    bool strict;
    bool trusted;
  } cases[] = {
      {fs::perms(0700), true, true},   {fs::perms(0755), false, true},
      {fs::perms(0755), true, false},  {fs::perms(0775), false, false},
      {fs::perms(0777), false, false}, {fs::perms(0733), false, false},
  };
  const fs::path folder = dir.Folder("f");
  for (const auto& c : cases) {
    fs::permissions(folder, c.mode, fs::perm_options::replace);
    EXPECT_EQ(platform::IsPrivateFolder(folder, c.strict), c.trusted)
        << static_cast<int>(c.mode) << " strict " << c.strict;
  }
  // Made private from the first missing folder down.
  const fs::path made = dir.path() / "a" / "b";
  ASSERT_TRUE(platform::CreatePrivateFolder(made).ok());
  EXPECT_EQ(fs::status(dir.path() / "a").permissions(), fs::perms(0700));
  EXPECT_FALSE(platform::CreatePrivateFolder(folder).ok());  // 0733 from the last case
  if (::geteuid() != 0) return;
  // Another user's folder and files, however closed, are not this user's.
  fs::permissions(folder, fs::perms(0700), fs::perm_options::replace);
  const fs::path file = dir.Write("f/record.txt", Bytes{'x'});
  EXPECT_TRUE(platform::ReadOwnFile(file, 100));
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(platform::ReadOwnFile(file, 100));
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(platform::IsPrivateFolder(folder));
}

// A save whose program folder others may write puts the backup in the user's
// folder; when that one is not the user's own either, it is refused.
TEST(PrivateFolders, BackupsGoOnlyWhereNobodyElseWrites) {
  TwoInstalls s;
  fs::permissions(s.program, fs::perms(0777), fs::perm_options::replace);
  const Bytes content = test::ResBuilder().Filler(9).bytes();
  const auto saved = WriteWithBackup(s.Env(), s.first, content);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->backupPath.parent_path(), s.user);
  EXPECT_EQ(fs::status(s.user).permissions(), fs::perms(0700));
  fs::permissions(s.user, fs::perms(0777), fs::perm_options::replace);
  const auto refused = WriteWithBackup(s.Env(), s.second, content);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().step, SaveStep::kBackupFolder);
  ASSERT_TRUE(refused.error().firstTry && refused.error().error);
  EXPECT_EQ(refused.error().firstTry->problem, IoProblem::kNotPrivate);
  EXPECT_EQ(refused.error().error->problem, IoProblem::kNotPrivate);
  EXPECT_EQ(ReadFile(s.second), kGood);
}

// Without a home the user's folders lie in a folder of the user's own, and
// a runtime folder that others may enter holds no locks.
TEST(PrivateFolders, NoHomeAndSharedRuntimeFolderAreNeverShared) {
  const test::TempDir dir;
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto home = keep("HOME");
  const auto data = keep("XDG_DATA_HOME");
  const auto runtime = keep("XDG_RUNTIME_DIR");
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  fs::permissions(dir.path(), fs::perms(0777), fs::perm_options::replace);
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  EXPECT_EQ(platform::UserBackupFolder(), platform::PrivateTempFolder() / "backups");
  EXPECT_NE(platform::PrivateTempFolder().filename().string().find(std::to_string(::geteuid())),
            std::string::npos);
  EXPECT_TRUE(DefaultSaveEnvironment().lockFolder.empty());
  fs::permissions(dir.path(), fs::perms(0700), fs::perm_options::replace);
  EXPECT_EQ(DefaultSaveEnvironment().lockFolder, dir.path() / "tessaly");
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  restore("HOME", home);
  restore("XDG_DATA_HOME", data);
  restore("XDG_RUNTIME_DIR", runtime);
}
#endif

}  // namespace
}  // namespace tessaly
