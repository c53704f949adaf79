/*
 * Runs tessaly-cli in-process through CliTest and checks its exit status, stdout and stderr byte
 * for byte. The sample from SampleFile is listed, dumped and exported in every form. Files that
 * are empty, too short, wrongly cased, missing or folders are refused by every command with
 * kExitFileError and nothing on stdout. Export to a file, import under the folder lock and restore
 * are checked for what they leave on disk: the input's bytes, the backup folders and the folder
 * listing after a failed write. Messages quoting a very long name with control characters must
 * stay short and free of those characters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cli_support.hpp"
#include "interchange/formats.hpp"
#include "resfile/format.hpp"
#include "resfile/loader.hpp"
#include "resfile/text_path.hpp"
#include "session/messages.hpp"
#include "version.hpp"

namespace tessaly::cli {
namespace {

using namespace tessaly::cli::test;
using tessaly::test::ResBuilder;

// The expected JSON of SampleFile. extraCount is entryCount minus the records: 5 − 3 = 2. Each
// offset is the previous one plus that record's length, so the first record takes 1075 − 1000 = 75
// bytes and the second takes 1157 − 1075 = 82. Record 3, built by NameLengthZeroRecord, comes out
// with an empty name and the same listFlag, modes and music as record 1, which also uses the
// builder's defaults.
constexpr std::string_view kSampleJson = R"({
  "headerEnd": 999,
  "entryCount": 5,
  "extraCount": 2,
  "maps": [
    {
      "id": 1,
      "offset": 1000,
      "model": 5,
      "name": "测试",
      "folderTextLength": 5,
      "folder": "SN05",
      "listFlag": 11,
      "modes": "110000",
      "music": 3,
      "storyOrder": 0
    },
    {
      "id": 2,
      "offset": 1075,
      "model": 300,
      "name": "a:b::::::c",
      "folderTextLength": 6,
      "folder": "SN300",
      "listFlag": 10,
      "modes": "000101",
      "music": 7,
      "storyOrder": 1
    },
    {
      "id": 3,
      "offset": 1157,
      "model": 7,
      "name": "",
      "folderTextLength": 5,
      "folder": "SN07",
      "listFlag": 11,
      "modes": "110000",
      "music": 3,
      "storyOrder": 0
    }
  ]
}
)";

class CommandsTest : public CliTest {};

// Each case gives the whole of stdout. dump joins fields with six colons and prints names as they
// are, so the name a:b::::::c appears verbatim and the third line, with an empty name, shows
// twelve colons in a row. modes is the mode byte as six 0/1 digits, for example modeByte 5 prints
// 000101. export without --csv prints the same text as dump --json, and the CSV form has its own
// leading bytes and CRLF row ends.
TEST_F(CommandsTest, ListDumpAndJsonOfTheSampleAreExact) {
  const std::string file = Utf8Path(dir_.Write("Meteor.res", SampleFile()));
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"list", file}, "1:测试\n2:a:b::::::c\n3:\n"},
      {{"dump", file},
       "1::::::1000::::::5::::::测试::::::5::::::SN05::::::11::::::110000::::::3::::::0\n"
       "2::::::1075::::::300::::::a:b::::::c::::::6::::::SN300::::::10::::::000101::::::7::::::1\n"
       "3::::::1157::::::7::::::::::::5::::::SN07::::::11::::::110000::::::3::::::0\n"},
      {{"--version"}, std::string("tessaly-cli ") + tessaly::kVersion + "\n"},
      {{"dump", "--json", file}, std::string(kSampleJson)},
      {{"export", file}, std::string(kSampleJson)},
      {{"export", "--csv", file},
       "\xEF\xBB\xBFid,name,model,listFlag,modes,music,storyOrder\r\n"
       "1,测试,5,11,110000,3,0\r\n"
       "2,a:b::::::c,300,10,000101,7,1\r\n"
       "3,,7,11,110000,3,0\r\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, kExitOk) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    // Every successful command, --version included, writes nothing to stderr.
    EXPECT_EQ(run.err, "") << c.args[0];
  }
}

// Filler(100, 7) and Count(3) make a file with an entry count but no records. headerEnd, which the
// first record defines, becomes null, and extraCount is the whole count: 3 − 0 = 3. list and dump
// then print nothing, and CSV export prints only its header line.
TEST_F(CommandsTest, FileWithoutRecordsHasNullHeaderEndAndNoMaps) {
  const std::string file =
      Utf8Path(dir_.Write("Meteor.res", ResBuilder().Filler(100, 7).Count(3).bytes()));
  const CliRun json = Cli({"dump", "--json", file});
  EXPECT_EQ(json.status, kExitOk);
  EXPECT_EQ(json.out,
            "{\n  \"headerEnd\": null,\n  \"entryCount\": 3,\n  \"extraCount\": 3,\n"
            "  \"maps\": []\n}\n");
  for (const char* command : {"list", "dump"}) {
    const CliRun run = Cli({command, file});
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Cli({"export", "--csv", file}).out,
            "\xEF\xBB\xBFid,name,model,listFlag,modes,music,storyOrder\r\n");
}

// Three files are refused for their content with exactly kWrongFileMessage and a newline. The
// other two cannot be read at all, so their message must name them. Every command, import
// included, must give kExitFileError, leave a regular file byte-identical and make no backup.
TEST_F(CommandsTest, RefusedOrUnreadableFileGivesStatusTwoAndOnlyStderr) {
  const Bytes magic(kMagic.begin(), kMagic.end());
  // The magic in lower case, padded with zero bytes to 200. The file is long enough and differs
  // from a valid start only in letter case.
  std::string lower(kMagic);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  lower.resize(200, '\0');
  // A valid CSV of an empty table, so that import fails because of the res file and not because of
  // its maps argument.
  const std::string maps = Utf8Path(dir_.Write(
      "maps.csv", AsBytes(*WriteMaps(Document{}, *FormatNamed("csv"), Encoding::kUtf8))));
  // A folder with a res file's name, which must be refused as unreadable.
  std::filesystem::create_directories(dir_.path() / "folder.res");

  const struct {
    std::string name;
    std::string path;
    std::string expectedErr;  // the whole of stderr, or a part of it when it names a path
    bool exact;
  } files[] = {
      {"empty", Utf8Path(dir_.Write("empty.res", {})), std::string(kWrongFileMessage) + "\n", true},
      {"36 bytes", Utf8Path(dir_.Write("short.res", Bytes(magic.begin(), magic.end() - 1))),
       std::string(kWrongFileMessage) + "\n", true},
      {"lower case", Utf8Path(dir_.Write("lower.res", AsBytes(lower))),
       std::string(kWrongFileMessage) + "\n", true},
      {"missing", Utf8Path(dir_.path() / "nothing.res"), "无法读取文件", false},
      {"folder", Utf8Path(dir_.path() / "folder.res"), "无法读取文件", false},
  };
  for (const auto& f : files) {
    // Missing files and folders have no bytes to compare, so only regular files are read before
    // the commands and after them.
    const bool regular = std::filesystem::is_regular_file(f.path);
    const Bytes before = regular ? tessaly::test::ReadFile(f.path) : Bytes{};
    const std::vector<std::vector<std::string>> commands = {{"list", f.path},
                                                            {"dump", f.path},
                                                            {"dump", "--json", f.path},
                                                            {"export", f.path},
                                                            {"export", "--csv", f.path},
                                                            {"import", f.path, maps}};
    for (const auto& args : commands) {
      const CliRun run = Cli(args);
      EXPECT_EQ(run.status, kExitFileError) << f.name << " " << args[0];
      EXPECT_EQ(run.out, "") << f.name << " " << args[0];
      if (f.exact) {
        EXPECT_EQ(run.err, f.expectedErr) << f.name << " " << args[0];
      } else {
        EXPECT_NE(run.err.find(f.expectedErr), std::string::npos) << run.err;
        // The message names the file (a long path is shortened in its middle).
        const std::string name = f.path.substr(f.path.find_last_of("/\\") + 1);
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
      }
    }
    if (regular) {
      EXPECT_EQ(tessaly::test::ReadFile(f.path), before) << f.name;
    }
  }
  // No refusal may leave a file in either backup folder.
  EXPECT_TRUE(env_.Backups().empty());
}

// On Windows CLI11 would take "/x" for an option by default.
TEST_F(CommandsTest, APathStartingWithASlashIsAFileArgument) {
  // An absolute path into a folder that does not exist. A read error here shows that the path
  // reached the loader as a file and was not parsed as an option.
  const std::string path = "/no-such-folder-of-tessaly/Meteor.res";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", path}, {"dump", "--json", path}, {"export", path}}) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, kExitFileError) << args[0] << ": " << run.err;
    EXPECT_NE(run.err.find("无法读取文件"), std::string::npos) << run.err;
  }
}

// Export with -o writes exactly what it prints without -o. An output path equal to the input is
// refused with the input untouched, and a missing output folder gives kExitWriteFailed.
TEST_F(CommandsTest, ExportToFileWritesTheSameBytesAndNeverOverwritesTheInput) {
  const auto res = dir_.Write("Meteor.res", SampleFile());
  const auto csvPath = dir_.path() / "out.csv";
  const CliRun run = Cli({"export", "--csv", Utf8Path(res), "-o", Utf8Path(csvPath)});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(AsText(tessaly::test::ReadFile(csvPath)), Cli({"export", "--csv", Utf8Path(res)}).out);

  // Exporting onto its own input is refused, and the sample keeps its bytes.
  const CliRun self = Cli({"export", Utf8Path(res), "-o", Utf8Path(res)});
  EXPECT_EQ(self.status, kExitFileError);
  EXPECT_EQ(tessaly::test::ReadFile(res), SampleFile());

  const CliRun noFolder =
      Cli({"export", Utf8Path(res), "-o", Utf8Path(dir_.path() / "no" / "such" / "x.json")});
  EXPECT_EQ(noFolder.status, kExitWriteFailed);
  EXPECT_NE(noFolder.err.find("无法写入文件"), std::string::npos);

  // Written as a save writes: a write that fails leaves the old output whole
  // and nothing beside it.
  const auto written = tessaly::test::ReadFile(csvPath);
  const auto names = tessaly::test::ListFolder(dir_.path());
  using tessaly::test::FsStep;
  // FaultyFileSystem fails one step at a time: first the write of the new file, then the rename
  // over the old one. The failed runs ask for GBK, whose bytes differ from the UTF-8 CSV already
  // in place. An unchanged csvPath therefore shows that nothing replaced it, and an unchanged
  // folder listing shows that no file was left beside it.
  for (const FsStep step : {FsStep::kWriteNew, FsStep::kRename}) {
    tessaly::test::FaultyFileSystem failing;
    failing.FailStep(step);
    const SaveEnvironment env = env_.Get();
    const CliRun failed =
        RunCli({"export", "--csv", "--encoding", "gbk", Utf8Path(res), "-o", Utf8Path(csvPath)},
               {failing, env.clock, env.programFolder, env.userBackupFolder});
    EXPECT_EQ(failed.status, kExitWriteFailed) << tessaly::test::StepName(step);
    EXPECT_EQ(tessaly::test::ReadFile(csvPath), written);
    EXPECT_EQ(tessaly::test::ListFolder(dir_.path()), names);
  }
}

// import locks FILE before it loads it: what a save holding the lock wrote
// meanwhile is what import loads, backs up and builds on. A file that then
// changes before the save is not written.
TEST_F(CommandsTest, ImportLoadsUnderTheLockAndRefusesAFileChangedSince) {
  const auto res = dir_.Write("Meteor.res", SampleFile());
  const auto maps = dir_.Write("maps.json", AsBytes(Cli({"export", Utf8Path(res)}).out));
  const Bytes other = ResBuilder().Filler(500, 7).Record({.nameBytes = "x"}).Count(1).bytes();
  // The test holds the folder lock itself, so the importer started next must wait for it before it
  // loads the file.
  auto lock = RealFileSystem().LockFolder(dir_.path(), env_.UserFolder());
  ASSERT_TRUE(lock.ok());
  CliRun run;
  std::thread importer([&] { run = Cli({"import", Utf8Path(res), Utf8Path(maps)}); });
  // Gives the importer time to start and block on the lock, so that the file is replaced while it
  // waits. What the importer then loads is `other`.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  (void)dir_.Write("Meteor.res", other);
  // Releasing the lock lets the import go on.
  lock->reset();
  importer.join();
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const Bytes saved = tessaly::test::ReadFile(res);
  // Bytes 54 to 554, a span of 500 like Filler(500, 7), match `other`. This shows the import built
  // on what it loaded under the lock and not on the sample that was there when it started.
  EXPECT_EQ(Bytes(saved.begin() + 54, saved.begin() + 554),
            Bytes(other.begin() + 54, other.begin() + 554));
  ASSERT_EQ(env_.Backups().size(), 1U);
  // The single backup holds `other`, the file as it was loaded under the lock.
  EXPECT_EQ(tessaly::test::ReadFile(env_.Backups().front()), other);

  tessaly::test::FaultyFileSystem changing;
  // This file system reports the target as changed since it was read, so the save must stop before
  // it writes.
  changing.ReportChanged();
  const SaveEnvironment env = env_.Get();
  const CliRun refused = RunCli({"import", Utf8Path(res), Utf8Path(maps)},
                                {changing, env.clock, env.programFolder, env.userBackupFolder});
  // The refusal names the kChangedSinceRead reason. The file keeps the bytes of the first import,
  // and no second backup appears.
  EXPECT_EQ(refused.status, kExitWriteFailed);
  const std::string changed = ReasonText(IoError{.problem = IoProblem::kChangedSinceRead});
  EXPECT_NE(refused.err.find(changed), std::string::npos) << refused.err;
  EXPECT_EQ(tessaly::test::ReadFile(res), saved);
  EXPECT_EQ(env_.Backups().size(), 1U);
}

// Five restore calls with bad arguments are each refused with kExitFileError and a message part
// naming the problem. Only then does a valid restore run and have its output checked.
TEST_F(CommandsTest, RestorePutsABackupBackAfterBackingUpTheFile) {
  const auto res = dir_.Write("Meteor.res", SampleFile());
  const Bytes old = ResBuilder().Filler(20).Record({.nameBytes = "old"}).Count(1).bytes();
  const std::string good = Utf8Path(dir_.Write("old.res", old));
  // Filler with no records: restoring it would leave no maps, which needs --allow-empty.
  const std::string empty = Utf8Path(dir_.Write("empty.res", ResBuilder().Filler(20).bytes()));
  // A file named as a backup is named. Passing it where the target belongs is refused with a usage
  // hint.
  const std::string backupNamed = Utf8Path(dir_.Write("[20240101000000备份]Meteor.res", old));
  // Each refusal leaves every file as it was and names what is wrong.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } refusals[] = {
      {{"restore", Utf8Path(res), Utf8Path(dir_.Write("text.res", AsBytes("not a res")))},
       "不能用来恢复"},
      {{"restore", backupNamed, Utf8Path(res)}, "应为：tessaly-cli restore"},
      {{"restore", Utf8Path(res), empty}, "--allow-empty"},
      {{"restore", Utf8Path(dir_.Write("notes.txt", AsBytes("my notes"))), good},
       "不是Meteor.res文件"},
      {{"restore", Utf8Path(dir_.Folder("folder.res")), good}, "是一个文件夹"},
  };
  for (const auto& refusal : refusals) {
    const CliRun run = Cli(refusal.args);
    EXPECT_EQ(run.status, kExitFileError) << refusal.args[1];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(refusal.says), std::string::npos) << run.err;
  }
  // After all the refusals there is no backup, and both the target and the backup-named file keep
  // their bytes.
  EXPECT_TRUE(env_.Backups().empty());
  EXPECT_EQ(tessaly::test::ReadFile(res), SampleFile());
  EXPECT_EQ(tessaly::test::ReadFile(PathFromUtf8(backupNamed)), old);

  const CliRun run = Cli({"restore", Utf8Path(res), good});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The output is a success line, then the written path, then the backup path up to the next
  // newline. That backup must hold the sample the restore replaced.
  const std::string written = "恢复成功！\n已写入：" + Utf8Path(res) + "\n备份：";
  ASSERT_EQ(run.out.substr(0, written.size()), written);
  const std::size_t end = run.out.find('\n', written.size());
  EXPECT_EQ(
      tessaly::test::ReadFile(PathFromUtf8(run.out.substr(written.size(), end - written.size()))),
      SampleFile());
  // The output ends with " → 1", and `old` has one record.
  EXPECT_TRUE(run.out.ends_with(" → 1\n")) << run.out;
  EXPECT_EQ(tessaly::test::ReadFile(res), old);
  // The file without records is accepted once --allow-empty is given.
  EXPECT_EQ(Cli({"restore", "--allow-empty", Utf8Path(res), empty}).status, kExitOk);
}

// A hostile name is quoted short, its control characters as escapes.
TEST_F(CommandsTest, MessagesQuoteAHostileNameShortAndEscaped) {
  // Two million characters followed by a carriage return and an escape sequence. It is used as a
  // missing res file, as a missing maps file, and as a maps file next to a real res file.
  const std::string name = std::string(2000000, 'n') + "\r\x1B[2J.json";
  const std::string res = Utf8Path(dir_.Write("Meteor.res", SampleFile()));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", name}, {"import", name, name}, {"import", res, name}}) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, kExitFileError) << args[0];
    // The name is quoted cut short, so the whole message is under 400 bytes with no raw carriage
    // return or escape byte left in it.
    EXPECT_LT(run.err.size(), 400U) << args[0];
    EXPECT_EQ(run.err.find_first_of("\r\x1B"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tessaly::cli
