/*
 * Runs tessaly-cli. RunCommand parses the command line with CLI11 into strings and flags that
 * several subcommands share, then calls exactly one of List, Dump, Export, Import, Restore,
 * Accept, Diff or Backups. Each command loads its files through Open, which runs OpenDocument with
 * a ScriptConfirm: it never asks a question, and it decides whether a file whose last write was
 * cut short is refused or read as it is. Each command builds its whole output in memory before
 * Emit writes it in one go. Import locks FILE before loading it, checks and applies the maps in
 * memory, and only then saves. Run turns a std::bad_alloc from any of this into a read error and
 * exit status 2.
 */
#include "commands.hpp"

#include <CLI/CLI.hpp>

#include <fstream>
#include <ostream>
#include <vector>

#include "cli/reports.hpp"
#include "interchange/json_maps.hpp"
#include "resfile/interrupted_write.hpp"
#include "resfile/loader.hpp"
#include "resfile/restore.hpp"
#include "resfile/text_path.hpp"
#include "session/messages.hpp"
#include "table/apply_maps.hpp"
#include "table/backup_list.hpp"
#include "version.hpp"

namespace tessaly::cli {
namespace {

// Larger than any map file: 65535 maps take a few MB as JSON or CSV.
constexpr std::uint64_t kMaxMapsFileBytes = std::uint64_t{64} << 20;

// How a command that only compares takes a file whose last save was cut
// short, and whether a refusal names the file (it does not name it itself).
struct OpenFor {
  // When true, ScriptConfirm::Choose answers an interrupted write with kReadOnly, so the file is
  // read as it is instead of refused; diff and backups set it.
  bool comparing = false;
  // When true, a kRefused load error is prefixed with the path. Diff sets it because it opens two
  // files and the error text alone does not say which one was refused.
  bool namePath = false;
};

// A script is never asked: a file whose last write in place was cut short
// may be half old and half new, so it is refused with the way back, except
// by diff and backups, which help find that way: they only say so and go on.
// A file another program changed since it was read is never overwritten.
class ScriptConfirm : public Confirm {
 public:
  // Keeps references to `file` and `err`, so both must outlive the confirm. That holds in Open and
  // Import, where the confirm is a local of the same scope.
  ScriptConfirm(const std::filesystem::path& file, std::ostream& err, OpenFor how)
      : file_(file), err_(err), how_(how) {}
  // Answers no to every question without printing it, so a step that needs a yes does not go on.
  [[nodiscard]] bool Ask(const Question&) override { return false; }
  [[nodiscard]] InterruptedChoice Choose(const InterruptedWrite& write) override {
    // The lines about the interrupted write go to err in both cases, so a comparing command still
    // tells the user before it goes on.
    err_ << InterruptedLines(file_, write);
    return how_.comparing ? InterruptedChoice::kReadOnly : InterruptedChoice::kStop;
  }

 private:
  // A reference to the caller's path, not a copy: see the constructor.
  const std::filesystem::path& file_;
  std::ostream& err_;
  OpenFor how_;
};

// Loads a file or reports why not; nothing is written to `out` on failure.
std::optional<Document> Open(const std::filesystem::path& file, const SaveEnvironment& env,
                             std::ostream& err, OpenFor how = {}) {
  // Built per call with the caller's OpenFor, which decides what Choose returns if OpenDocument
  // reports an interrupted write.
  ScriptConfirm confirm(file, err, how);
  auto doc = OpenDocument(env, file, confirm);
  if (!doc) {
    const OpenFailure& failure = doc.error();
    // A failure that carries no load error adds nothing to err here.
    if (!failure.load) return std::nullopt;
    // Only a refusal gets the path in front, joined by a full-width colon as the Chinese messages
    // are; other load errors print their text alone.
    if (how.namePath && failure.load->kind == LoadError::Kind::kRefused) {
      err << PathForMessage(file) << "：";
    }
    err << ErrorText(*failure.load) << '\n';
    return std::nullopt;
  }
  // Moves the Document out of the expected value rather than copying a whole table.
  return std::move(doc).value();
}

// Writes `text` to the file `output` as a save writes a file: into a new file
// beside it, flushed, then renamed over it, so that `output` is always either
// the old file or the new one, whole. A symbolic link is followed and kept;
// a pipe or a device, which cannot be replaced, is written directly.
IoStatus WriteOutputFile(const std::filesystem::path& output, const std::string& text,
                         const SaveEnvironment& env) {
  FileSystem& files = env.fs;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  // WriteNewBeside takes its content as a list of byte spans; here that is one span over `text`,
  // which must stay alive until the write returns.
  const std::span<const std::uint8_t> pieces[] = {bytes};
  // Links are resolved first so that the rename replaces the link's target and the link itself
  // stays in place.
  const auto target = files.ResolveLinks(output);
  if (!target) return Fail(target.error());
  const auto state = files.Inspect(*target);
  if (!state) return Fail(state.error());
  // A pipe or device cannot be renamed over, so it is streamed to directly. The stream is closed
  // before its state is checked, so a failure while flushing on close is caught too. Such a
  // failure carries no system code, since ofstream gives none.
  if (state->kind == PathState::Kind::kOther) {
    std::ofstream stream(*target, std::ios::binary);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.close();
    if (!stream) {
      return Fail(IoError{IoError::Code::kOther, IoProblem::kWriteFailed, {}, *target});
    }
    return {};
  }
  // A file that is there keeps its mode, owner and group.
  const auto facts =
      state->kind == PathState::Kind::kRegularFile ? files.Facts(*target) : std::nullopt;
  const auto temp = WriteNewBeside(files, *target, pieces, facts);
  if (!temp) return Fail(temp.error());
  // If the rename fails, the temporary file is removed so nothing stray is left beside the target,
  // and `output` keeps its old content.
  if (IoStatus renamed = files.Rename(temp->path, *target); !renamed) {
    files.Remove(temp->path);
    return renamed;
  }
  return {};
}

// Writes the whole output at once and reports a stream that failed.
int Emit(const std::string& text, std::ostream& out, std::ostream& err) {
  // The flush before the check makes a failed write (a closed pipe, a full disk) show up in the
  // stream state now rather than at exit. Its message goes to err and maps to exit status 3.
  out << text;
  out.flush();
  if (!out) {
    err << kOutputNotWritten << '\n';
    return kExitWriteFailed;
  }
  return kExitOk;
}

// What a failed save tells, and its exit status.
int ReportSaveFailure(const SaveFailure& failure, std::ostream& err) {
  // The failure's lines are always printed. Only kFileMissing (2) and kWrittenUnread (4) have
  // statuses of their own; every other effect, kSaved included, ends as kExitWriteFailed (3). The
  // switch lists every enumerator with no default, so a compiler can warn when a new SaveEffect is
  // added.
  err << SaveFailureLines(failure);
  switch (EffectOf(failure)) {
    case SaveEffect::kFileMissing:
      return kExitFileError;
    case SaveEffect::kWrittenUnread:
      return kExitReloadFailed;
    case SaveEffect::kSaved:
    case SaveEffect::kValueRefused:
    case SaveEffect::kDeclined:
    case SaveEffect::kNothingWritten:
    case SaveEffect::kFileDamaged:
      break;
  }
  return kExitWriteFailed;
}

constexpr const char* kDescription =
    "tessaly-cli: reads and edits the table of maps in Meteor.res of 流星蝴蝶剑.NET.\n"
    "Map names are printed and read as UTF-8; the file keeps them in GBK.";

// Shown after the command list in the top-level --help. Its exit-status table is the kExit values
// the commands in this file return.
constexpr const char* kFooter = R"(Examples:
  tessaly-cli list Meteor.res                    one line per map: 3:测试
  tessaly-cli dump --json Meteor.res             every field of every map as JSON
  tessaly-cli export --csv Meteor.res -o maps.csv
  (edit maps.csv in a text editor or a spreadsheet program; save it as CSV UTF-8)
  tessaly-cli import Meteor.res maps.csv         check maps.csv, back up and save Meteor.res
  tessaly-cli import --encoding gbk Meteor.res maps.csv
                                                 the same for a CSV saved as GBK (“CSV (逗号分隔)”)
  tessaly-cli backups Meteor.res                 the backups of Meteor.res, newest first
  tessaly-cli diff old.res Meteor.res            maps added, removed, moved and changed
  tessaly-cli restore Meteor.res BACKUP          put a backup back (Meteor.res is backed up first)
  tessaly-cli accept Meteor.res                  take Meteor.res as it is after an interrupted save

Run "tessaly-cli COMMAND --help" for the details of a command.

Exit status:
  0    success (diff: the files do not differ)
  1    diff: the files differ
  2    FILE is no Meteor.res or cannot be read, its last save was interrupted
       (the message names the backup and the restore command), or MAPS or BACKUP
       cannot be read or holds a value that cannot be stored; the message is on
       stderr, nothing is on stdout and no file was changed
  3    writing failed: FILE could not be saved (it is unchanged unless the
       message says it may be damaged), FILE was changed or replaced by another
       program since it was read, or the output could not be written
  4    FILE was saved but could not be read back
  100 and above: a mistake in the command line (CLI11's codes)
)";

// Describes both forms Dump prints: RecordString per record without --json, and DocumentJsonText
// with it.
constexpr const char* kDumpFooter =
    R"(Without --json, one line per map, its ten fields joined by "::::::":
  id, offset, model, name, folder text length, folder, list flag, modes, music, story order
  1::::::1000::::::5::::::测试::::::5::::::SN05::::::11::::::110000::::::3::::::0
With --json, one document:
  {"headerEnd": 999 (null when the file holds no map), "entryCount": the header's count,
   "extraCount": entryCount minus the maps found, "maps": [{"id", "offset", "model", "name",
   "folderTextLength", "folder", "listFlag", "modes", "music", "storyOrder"}, …]}
The list flag is 11 when the game lists the map, 10 when it does not. The modes are six
digits 0/1 for 剧情 死斗 暗杀 护城 劫镖 盟主 in this order: 110000 is 剧情 and 死斗.
)";

constexpr const char* kExportFooter = R"(JSON (the default) is the document of "dump --json".
CSV is UTF-8 with a byte-order mark (so spreadsheet programs show the Chinese names),
CRLF line ends, quotes around a field that holds a comma, a quote or a line break
(a quote inside is doubled), and the header row
  id,name,model,listFlag,modes,music,storyOrder
for instance
  1,测试,5,11,110000,3,0
  2,"Forest, north",300,10,000101,7,1
With --encoding gbk the CSV is GBK instead, without a byte-order mark, for programs that
read CSV only in the code page of a Chinese Windows; a name that GBK cannot hold is refused.
Use -o rather than ">" on Windows PowerShell, which would change the encoding.

Example:
  tessaly-cli export --csv Meteor.res -o maps.csv
)";

// What the help promises here is carried out by ReadMaps, ApplyMaps and SaveWithConfirm in Import.
constexpr const char* kImportFooter =
    R"(MAPS is a .json file with a "maps" array (as export writes it) or a .csv file with
the header row id,name,model,listFlag,modes,music,storyOrder (as export --csv writes
it, with or without the byte-order mark; columns in any order, other columns are
ignored). The kind is taken from the extension, .json or .csv in any case.
MAPS is read as UTF-8; with --encoding gbk as GBK (what a spreadsheet program on a
Chinese Windows writes for “CSV (逗号分隔)”), with the same rules as the names in
FILE: a byte sequence that GBK does not have is refused with its line and column.
A MAPS that is not UTF-8 but reads as GBK is refused with a hint to add --encoding gbk.
A MAPS with some lines in UTF-8 and others in GBK, or in GBK after a UTF-8 byte-order
mark, is refused with either encoding, naming the lines.

The maps of MAPS replace the whole table of FILE, in the order given: leave a map
out to delete it, move a row to move it, add a row (id empty) to add a map.
Each map needs:
  name        text that GBK can hold, at most 254 GBK bytes (may be empty)
  model       0 - 65535; the folder text (SN05, SN300 …) follows from it
  listFlag    0 - 255; 11 lists the map in the game, 10 does not
  modes       six digits 0/1 for 剧情 死斗 暗杀 护城 劫镖 盟主, e.g. 110000; fewer
              digits are padded on the left (101 is 000101), since spreadsheet
              programs drop leading zeros. In JSON a string or a number.
  music       0 - 255
  storyOrder  0 - 255
  id          optional: the map's id in FILE as list and export show it; when the
              name is unchanged the map keeps the exact name bytes it was loaded with
Other fields (offset, folder, folderTextLength in JSON) are ignored.

Every map is checked before anything is written. The first bad value is reported
with the map's position (the first map is 1; in a CSV the row after the header),
its name and the field, for instance
  maps.csv：第3个地图“测试”的模型（model）必须是0 - 65535之间的数字，而不是“70000”
and the command ends with exit status 2, leaving every file as it was.

Saving first copies FILE to a new backup named "[yyyymmddhhnnss备份]" + file name
("[yyyymmddhhnnss-2备份]" … for further saves in the same second) in the folder of
tessaly-cli, or, when that folder cannot take it, in $XDG_DATA_HOME/tessaly/backups
(~/.local/share/tessaly/backups; on Windows %LOCALAPPDATA%\tessaly\backups). The new
content goes to a temporary file beside FILE, which then replaces FILE. On success
two lines are printed:
  修改成功！
  备份：<path of the backup>

FILE is locked against other Tessaly saves before it is read, and must still be
the file that was read when it is written: one changed or replaced by another
program meanwhile is not written (exit status 3).

Example:
  tessaly-cli export --csv Meteor.res -o maps.csv
  (change a name in maps.csv)
  tessaly-cli import Meteor.res maps.csv
)";

constexpr const char* kRestoreFooter =
    R"(BACKUP must load as a Meteor.res. Its bytes are written to FILE by the same
safe save as import's: FILE is first copied to a new backup. On success four
lines name the file written, that backup, and the map count before and after:
  恢复成功！
  已写入：<FILE>
  备份：<path of the backup of FILE>
  地图：30 → 28
A restore also ends the refusal of a FILE whose last save was interrupted.
Refused, with nothing written (exit status 2):
  - FILE is a backup of BACKUP's file while BACKUP is no backup: the two paths
    are the wrong way round (the message prints them the right way round);
  - BACKUP holds no map while FILE has maps (unless --allow-empty);
  - FILE is no Meteor.res, unless its last save was interrupted; FILE is a
    folder, a pipe or a device.

Example (the names as the refusal prints them):
  tessaly-cli restore Meteor.res "/…/[20261207140509备份]Meteor.res"
)";

constexpr const char* kAcceptFooter =
    R"(When a save that wrote into FILE itself was interrupted, a record in the user's
backup folder ($XDG_DATA_HOME/tessaly/backups, ~/.local/share/tessaly/backups; on
Windows %LOCALAPPDATA%\tessaly\backups) names FILE and the backup of its last good
bytes, and every command refuses FILE until it is restored or accepted. accept
removes the record: FILE is used as it is from then on. The backup stays.
A FILE that holds its backup's bytes again (copied back by hand) needs no accept.

Example:
  tessaly-cli accept Meteor.res
)";

constexpr const char* kDiffFooter =
    R"(Compares the tables of maps: a map is matched by its name where that name is
unique in both files; between such maps, the others pair in order with maps of the
other file that are alike (the same name and model, or one of the two and most
other fields), so a map renamed beside an added or deleted one is one change. One
line per difference, from OLD to NEW, then a summary: maps added, removed and
changed, moved when any were, and
"表头不同" when the header bytes before the first map differ (the entry count aside):
  删除 第2个地图“北门”
  添加 第5个地图“新图”
  移动 第1个地图“测试” → 第3个
  修改 第3个地图“青石镇”：模型 5 → 6，模式“剧情” 是 → 否
  +1 −1 ~1 ↕1
or "相同" alone. --json prints the same as one document.
Exit status: 0 the files do not differ, 1 they differ, 2 a file cannot be read.
)";

constexpr const char* kBackupsFooter =
    R"(Lists the backups that saving made of FILE: the files named "[yyyymmddhhnnss备份]"
or "[yyyymmddhhnnss-k备份]" + the name of FILE (shortened where saving shortened it) in
the folder of tessaly-cli and in the user's backup folder, newest first. Each line
holds the time of the save, "恢复前" for a backup that a restore made, the size, the
map count and how FILE differs from the backup now (maps added, removed, changed, as
diff BACKUP FILE counts them), then the path:
  2024-05-01 12:00:05  1232 字节  3 个地图  +1 −0 ~1  /games/[20240501120005备份]Meteor.res
A backup that does not load says why instead. --json prints the same as one document.
Each backup folder keeps an index (tessaly-backups.txt) of the file each backup was
made from: backups of another file of the same name (another install of the game)
are not listed; backups the index does not know (older ones, copies) follow under a
line of their own. Only folders that belong to the user and that no one else may
write are searched.
)";

}  // namespace

// Lines follow display order (DisplayItemAt). Nothing reaches `out` when the open fails, because
// the text is emitted only after the loop.
int List(const std::filesystem::path& file, const SaveEnvironment& env, std::ostream& out,
         std::ostream& err) {
  const auto doc = Open(file, env, err);
  if (!doc) return kExitFileError;
  std::string text;
  for (std::size_t row = 0; row < doc->table.DisplayCount(); ++row) {
    text += doc->table.DisplayItemAt(row);
    text += '\n';
  }
  return Emit(text, out, err);
}

int Dump(const std::filesystem::path& file, bool json, const SaveEnvironment& env,
         std::ostream& out, std::ostream& err) {
  const auto doc = Open(file, env, err);
  if (!doc) return kExitFileError;
  // Unlike List, the text form walks Records() rather than the display rows.
  if (json) return Emit(DocumentJsonText(*doc), out, err);
  std::string text;
  for (const MapEntry& entry : doc->table.Records()) {
    text += RecordString(entry);
    text += '\n';
  }
  return Emit(text, out, err);
}

int Export(const std::filesystem::path& file, const MapsFormat& format,
           const std::optional<std::filesystem::path>& output, const SaveEnvironment& env,
           std::ostream& out, std::ostream& err, Encoding encoding) {
  const auto doc = Open(file, env, err);
  if (!doc) return kExitFileError;
  const auto text = WriteMaps(*doc, format, encoding);
  if (!text) {
    err << ErrorText(text.error()) << '\n';
    return kExitFileError;
  }
  // Without -o, the export goes to stdout.
  if (!output) return Emit(*text, out, err);

  std::error_code ec;
  // The error_code overload does not throw. When `output` does not exist yet, `equivalent` sets
  // `ec` and returns false, so the export goes on. It refuses only when -o names FILE itself,
  // which would otherwise be replaced by JSON or CSV.
  if (std::filesystem::equivalent(file, *output, ec)) {
    err << OutputIsInputText(*output) << '\n';
    return kExitFileError;
  }
  // On failure two lines are printed: the reason, then the detail of the same error.
  if (const auto written = WriteOutputFile(*output, *text, env); !written) {
    err << OutputNotWrittenText(*output, ReasonText(written.error())) << '\n'
        << DetailText(written.error()) << '\n';
    return kExitWriteFailed;
  }
  return kExitOk;
}

int Import(const std::filesystem::path& file, const std::filesystem::path& maps,
           const SaveEnvironment& env, std::ostream& out, std::ostream& err, bool allowEmpty,
           Encoding encoding) {
  // Locked before it is loaded, so that loading, checking and saving are one
  // step against other Tessaly processes. A file that cannot be read is
  // reported by the load; one that appeared meanwhile is locked by the save.
  auto lock = LockForSave(env, file);
  auto doc = Open(file, env, err);
  if (!doc) return kExitFileError;
  // The lock result is checked only after Open, so a FILE that cannot be read gets the load's
  // message and not the lock's.
  if (!lock && lock.error().kind != SaveFailure::Kind::kSourceMissing) {
    return ReportSaveFailure(lock.error(), err);
  }

  // The kind is taken from the extension before the maps file is read, so an unknown extension
  // costs no read.
  const auto format = FormatOfPath(maps);
  if (!format) {
    err << AboutMapsFile(maps, ErrorText(format.error())) << '\n';
    return kExitFileError;
  }
  // 65535 maps take a few MB in either form; a larger file is no map file,
  // and is refused before it is read.
  const auto bytes = ReadWholeFile(maps, kMaxMapsFileBytes);
  if (!bytes) {
    err << ErrorText(bytes.error()) << '\n';
    return kExitFileError;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const auto parsed = ReadMaps(text, **format, encoding);
  if (!parsed) {
    err << AboutMapsFile(maps, ErrorText(parsed.error())) << '\n';
    return kExitFileError;
  }
  // An empty list that would delete maps is most often a spreadsheet saved
  // without its rows.
  if (parsed->empty() && doc->table.DisplayCount() > 0 && !allowEmpty) {
    err << AboutMapsFile(maps, kImportDeletesAll) << '\n';
    return kExitFileError;
  }
  // ApplyMaps changes only the Document in memory; a refusal here leaves every file on disk as it
  // was.
  if (const auto applied = ApplyMaps(*doc, *parsed); !applied) {
    err << AboutMapsFile(maps, ErrorText(applied.error())) << '\n';
    return kExitFileError;
  }

  // A default OpenFor, so an interrupted write found at save time means stop, not read.
  ScriptConfirm confirm(file, err, {});
  // Hands over the lock taken before loading; it is null only when locking failed with
  // kSourceMissing, and then the save takes the lock itself.
  const auto saved =
      SaveWithConfirm(*doc, env, confirm, SaveOptions{.lock = lock ? &*lock : nullptr});
  if (!saved.written()) {
    // A TableError is a value the file cannot store, found before anything is written, hence
    // status 2. Any other error is a SaveFailure.
    if (const auto* invalid = std::get_if<TableError>(&*saved.error)) {
      err << ErrorText(*invalid) << '\n';
      return kExitFileError;
    }
    return ReportSaveFailure(std::get<SaveFailure>(*saved.error), err);
  }
  // The file was written but could not be read back: ReportSaveFailure maps kWrittenUnread to
  // status 4.
  if (saved.effect == SaveEffect::kWrittenUnread) {
    return ReportSaveFailure(std::get<SaveFailure>(*saved.error), err);
  }
  // The file is saved whatever happens to the report of it.
  (void)Emit(SavedLines(*saved.report), out, err);
  return kExitOk;
}

int Restore(const std::filesystem::path& file, const std::filesystem::path& backup,
            const SaveEnvironment& env, std::ostream& out, std::ostream& err, bool allowEmpty) {
  // Everything Restore does, the backup of FILE included, happens inside RestoreBackup; this
  // function only reports.
  const auto restored = RestoreBackup(env, file, backup, RestoreOptions{.allowEmpty = allowEmpty});
  if (!restored) {
    const RestoreFailure& failure = restored.error();
    // A failure with a save part is reported as a save failure, with its exit status. Any other
    // failure is a refusal: both paths are passed so the message can name them, and the status is
    // 2.
    if (failure.save) return ReportSaveFailure(*failure.save, err);
    err << RestoreRefusalLines(failure, file, backup);
    return kExitFileError;
  }
  // The file is restored whatever happens to the report of it.
  (void)Emit(RestoredLines(*restored), out, err);
  return kExitOk;
}

// Takes no err stream: both the nothing-to-accept line and the accepted lines go to `out`, and the
// status is 0 in both cases unless writing the output fails.
int Accept(const std::filesystem::path& file, const SaveEnvironment& env, std::ostream& out) {
  const auto interrupted = FindInterruptedWrite(env, file);
  if (!interrupted) return Emit(NothingToAcceptLine(file), out, out);
  // Removes the record of the interrupted write; the backup it names is kept.
  AcceptInterruptedWrite(env, *interrupted);
  return Emit(AcceptedLines(file, *interrupted), out, out);
}

int Diff(const std::filesystem::path& oldFile, const std::filesystem::path& newFile, bool json,
         const SaveEnvironment& env, std::ostream& out, std::ostream& err) {
  // Both files are read even after an interrupted save, and a refusal names the file it concerns,
  // since two files are open.
  const OpenFor how{.comparing = true, .namePath = true};
  // OLD is opened first: a failure there returns before NEW is read.
  const auto before = Open(oldFile, env, err, how);
  if (!before) return kExitFileError;
  const auto after = Open(newFile, env, err, how);
  if (!after) return kExitFileError;
  const TableDiff diff = CompareTables(before->table, after->table);
  const bool header = HeaderDiffers(*before, *after);
  const std::string text =
      json ? DiffJson(*before, *after, diff, header)
                     .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                 '\n'
           : DiffText(*before, *after, diff, header);
  // A failure to write the output takes precedence over the differ status.
  if (const int status = Emit(text, out, err); status != kExitOk) return status;
  // Status 0 needs both equal tables and equal headers; a header difference alone gives
  // kExitDiffer (1).
  return diff.Equal() && !header ? kExitOk : kExitDiffer;
}

int Backups(const std::filesystem::path& file, bool json, const SaveEnvironment& env,
            std::ostream& out, std::ostream& err) {
  // Only `comparing`: an interrupted FILE is still listed against its backups, and the refusal is
  // not prefixed with the path.
  const auto doc = Open(file, env, err, OpenFor{.comparing = true});
  if (!doc) return kExitFileError;
  const auto folders = BackupFolders(env);
  const auto backups = BackupsOf(*doc, env);
  if (json) {
    return Emit(BackupsJson(*doc, folders, backups)
                        .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                    '\n',
                out, err);
  }
  // Only the text form prints this line, to err, while `out` still gets whatever BackupsText
  // returns for an empty list. The JSON form returns before this point.
  if (backups.empty()) {
    err << NoBackupsLine(file, folders);
  }
  return Emit(BackupsText(backups), out, err);
}

namespace {

// Parses the command line and runs the command; `file` and `mapsFile` keep
// the paths given, for a message should memory run out.
int RunCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
               const SaveEnvironment& env, std::string& file, std::string& mapsFile) {
  // The first argument is the --help description; the second is the program name shown in usage
  // lines.
  CLI::App app{kDescription, "tessaly-cli"};
  // CLI11 takes "/x" for an option on Windows by default; a path such as
  // /Games/Meteor.res must stay a file argument. Subcommands inherit this.
  app.allow_windows_style_options(false);
  app.footer(kFooter);
  // Exactly one subcommand must be given; CLI11 reports anything else as a parse error.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("tessaly-cli ") + kVersion,
                       "Print the version and exit");
  // These variables are bound by several subcommands at once (json by dump, diff and backups).
  // That works because only one subcommand is parsed per run.
  std::string outputFile;
  bool json = false;
  bool csv = false;

  auto* list =
      app.add_subcommand("list", "Print one line per map: its id, ':' and its name (3:测试)");
  // An empty type_name keeps CLI11 from printing a type after the argument in the help.
  list->add_option("FILE", file, "The Meteor.res file to read")->type_name("")->required();
  list->footer("Example:\n  tessaly-cli list Meteor.res\n");

  auto* dump = app.add_subcommand("dump", "Print every field of every map, as text or JSON");
  dump->add_option("FILE", file, "The Meteor.res file to read")->type_name("")->required();
  dump->add_flag("--json", json, "Print one JSON document instead (names in UTF-8)");
  dump->footer(kDumpFooter);

  auto* exportCmd = app.add_subcommand(
      "export", "Write the maps as JSON or CSV, to edit them in another program");
  exportCmd->add_option("FILE", file, "The Meteor.res file to read")->type_name("")->required();
  exportCmd->add_flag("--csv", csv, "Write CSV instead of JSON");
  exportCmd->add_option("-o,--output", outputFile, "Write to this file instead of stdout")
      ->type_name("PATH");
  exportCmd->footer(kExportFooter);

  auto* importCmd = app.add_subcommand(
      "import", "Replace the maps of FILE with those of a JSON or CSV file, and save FILE");
  importCmd->add_option("FILE", file, "The Meteor.res file to change")->type_name("")->required();
  importCmd->add_option("MAPS", mapsFile, "The maps: a .json or .csv file as export writes it")
      ->type_name("")
      ->required();
  bool allowEmpty = false;
  importCmd->add_flag("--allow-empty", allowEmpty,
                      "Accept a MAPS without any map, which deletes every map of FILE");
  importCmd->footer(kImportFooter);

  std::string backupFile;
  auto* restoreCmd =
      app.add_subcommand("restore", "Write a backup back to FILE, after a backup of FILE itself");
  restoreCmd->add_option("FILE", file, "The Meteor.res file to restore")->type_name("")->required();
  restoreCmd->add_option("BACKUP", backupFile, "The backup to put back (a Meteor.res)")
      ->type_name("")
      ->required();
  restoreCmd->add_flag("--allow-empty", allowEmpty,
                       "Accept a BACKUP without any map, which deletes every map of FILE");
  restoreCmd->footer(kRestoreFooter);

  auto* acceptCmd = app.add_subcommand(
      "accept", "Take FILE as it is after an interrupted save: it is no longer refused");
  acceptCmd->add_option("FILE", file, "The Meteor.res whose interrupted save to accept")
      ->type_name("")
      ->required();
  acceptCmd->footer(kAcceptFooter);

  // utf-8 or gbk (cp936 and utf8 too), in any case.
  std::string encodingName = "utf-8";
  // The accepted names come from kEncodingNames. IsMember with ignore_case, used as a transform,
  // replaces the value given with the listed spelling, so EncodingNamed receives a known name.
  std::vector<std::string> knownEncodings;
  for (const EncodingName& known : kEncodingNames) knownEncodings.emplace_back(known.name);
  const auto encodingNames = CLI::IsMember(knownEncodings, CLI::ignore_case);
  importCmd
      ->add_option("--encoding", encodingName,
                   "The encoding of MAPS: utf-8 (the default) or gbk, as a spreadsheet program on "
                   "a Chinese Windows saves \"CSV (逗号分隔)\"")
      ->transform(encodingNames)
      ->type_name("ENCODING");
  // The same encodingName serves export; needs(--csv) makes CLI11 reject --encoding without --csv.
  exportCmd
      ->add_option("--encoding", encodingName,
                   "With --csv: utf-8 (the default, with a byte-order mark) or gbk (no mark)")
      ->transform(encodingNames)
      ->type_name("ENCODING")
      ->needs(exportCmd->get_option("--csv"));

  std::string newFile;
  auto* diffCmd = app.add_subcommand(
      "diff", "Print the differences of the maps of two files: added, removed, moved, changed");
  // OLD is bound to `file`, so `path` below is the old file for diff.
  diffCmd->add_option("OLD", file, "The older Meteor.res")->type_name("")->required();
  diffCmd->add_option("NEW", newFile, "The newer Meteor.res")->type_name("")->required();
  diffCmd->add_flag("--json", json, "Print one JSON document instead");
  diffCmd->footer(kDiffFooter);

  auto* backupsCmd = app.add_subcommand(
      "backups", "List the backups of FILE, newest first, with how each differs from FILE now");
  backupsCmd->add_option("FILE", file, "The Meteor.res whose backups to list")
      ->type_name("")
      ->required();
  backupsCmd->add_flag("--json", json, "Print one JSON document instead");
  backupsCmd->footer(kBackupsFooter);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help, version or the parse error to out or err. It returns 0 for help and
    // version, and CLI11's own codes for errors.
    return app.exit(e, out, err);
  }
  // EncodingNamed maps the accepted name to an Encoding; value_or falls back to UTF-8 for a name
  // it does not know.
  const Encoding encoding = EncodingNamed(encodingName).value_or(Encoding::kUtf8);
  // Arguments are taken as UTF-8 text and turned into native paths by PathFromUtf8.
  const std::filesystem::path path = PathFromUtf8(file);
  if (*list) return List(path, env, out, err);
  if (*dump) return Dump(path, json, env, out, err);
  if (*exportCmd) {
    std::optional<std::filesystem::path> output;
    if (!outputFile.empty()) output = PathFromUtf8(outputFile);
    // Without --csv, the first of MapsFormats is used, which the export help calls the JSON
    // default.
    return Export(path, csv ? *FormatNamed("csv") : MapsFormats().front(), output, env, out, err,
                  encoding);
  }
  if (*importCmd) {
    return Import(path, PathFromUtf8(mapsFile), env, out, err, allowEmpty, encoding);
  }
  if (*restoreCmd) return Restore(path, PathFromUtf8(backupFile), env, out, err, allowEmpty);
  if (*acceptCmd) return Accept(path, env, out);
  if (*diffCmd) return Diff(path, PathFromUtf8(newFile), json, env, out, err);
  if (*backupsCmd) return Backups(path, json, env, out, err);
  return kExitOk;
}

}  // namespace

// `file` and `mapsFile` live outside the try so that the catch can still name a path after
// RunCommand has unwound.
int Run(int argc, char** argv, std::ostream& out, std::ostream& err, const SaveEnvironment& env) {
  std::string file;
  std::string mapsFile;
  try {
    return RunCommand(argc, argv, out, err, env, file, mapsFile);
  } catch (const std::bad_alloc&) {
    // Whatever ran out of memory, no file was written: a save plans the
    // whole new file before it touches the disk, and what runs after the
    // write reports a lack of memory itself.
    const std::string& culprit = mapsFile.empty() ? file : mapsFile;
    err << ErrorText(ReadError{.path = PathFromUtf8(culprit),
                               .problem = ReadError::Problem::kOutOfMemory})
        << '\n';
    // Reported as a file error (2), in line with the comment above that no file was written.
    return kExitFileError;
  }
}

// Uses the default environment for a real run; the other overload lets a caller pass its own
// SaveEnvironment, as the benchmarks do.
int Run(int argc, char** argv, std::ostream& out, std::ostream& err) {
  return Run(argc, argv, out, err, DefaultSaveEnvironment());
}

}  // namespace tessaly::cli
