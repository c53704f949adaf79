#include "backups.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "file_system.hpp"
#include "platform.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

constexpr std::string_view kIndexTitle =
    "Tessaly: the file each backup in this folder was made from (name, maker, file)";
// Far more than a lifetime of saves takes (a line is a few hundred bytes).
constexpr std::size_t kMaxIndexBytes = std::size_t{64} << 20;

std::string_view MakerWord(BackupMaker maker) {
  switch (maker) {
    case BackupMaker::kSave:
      return "save";
    case BackupMaker::kRestore:
      return "restore";
    case BackupMaker::kUnknown:
      break;
  }
  return "unknown";
}

BackupMaker MakerOf(std::string_view word) {
  if (word == "save") return BackupMaker::kSave;
  if (word == "restore") return BackupMaker::kRestore;
  return BackupMaker::kUnknown;
}

// The index of `folder`, by backup name; empty when there is none, or when
// the folder or the index is not the user's own (anyone could have written it).
std::unordered_map<std::string, BackupOrigin> ReadIndex(const fs::path& folder) {
  std::unordered_map<std::string, BackupOrigin> index;
  if (!platform::IsPrivateFolder(folder)) return index;
  const auto text = platform::ReadOwnFile(folder / PathFromUtf8(kBackupIndexName), kMaxIndexBytes);
  if (!text) return index;
  std::string_view rest(*text);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);  // saved again by a Windows editor
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    // A line cut short by a crash, or the title, has fewer fields.
    if (second == std::string_view::npos) continue;
    // A later line of the same name (a backup deleted and its name used
    // again) replaces an earlier one.
    index[platform::FileNameKey(UnescapeLineText(line.substr(0, first)))] =
        BackupOrigin{PathFromUtf8(UnescapeLineText(line.substr(second + 1))),
                     MakerOf(line.substr(first + 1, second - first - 1))};
  }
  return index;
}

bool SameOrigin(const fs::path& a, const fs::path& b) {
  return platform::FileNameKey(PathToUtf8(a)) == platform::FileNameKey(PathToUtf8(b));
}

}  // namespace

std::string EscapeLineText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F && c != '%') {
      out += c;
      continue;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xFU];
  }
  return out;
}

std::string UnescapeLineText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned byte = 0;
    const char* hex = text.data() + i + 1;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(hex, hex + 2, byte, 16).ptr == hex + 2) {
      out += static_cast<char>(byte);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

fs::path OriginPath(const fs::path& file) {
  std::error_code ec;
  fs::path resolved = fs::canonical(file, ec);
  if (ec) resolved = fs::absolute(file, ec);
  return resolved.lexically_normal();
}

std::string BackupIndexLine(const fs::path& backupName, const fs::path& origin,
                            BackupMaker madeBy) {
  return EscapeLineText(PathToUtf8(backupName)) + "\t" + std::string(MakerWord(madeBy)) + "\t" +
         EscapeLineText(PathToUtf8(origin)) + "\n";
}

std::string BackupIndexTitle() { return std::string(kIndexTitle) + "\n"; }

std::optional<BackupOrigin> OriginOfBackup(const fs::path& backup) {
  const auto index = ReadIndex(FolderOf(backup));
  const auto it = index.find(platform::FileNameKey(PathToUtf8(backup.filename())));
  if (it == index.end()) return std::nullopt;
  return it->second;
}

std::vector<BackupFile> FindBackups(const fs::path& file, const std::vector<fs::path>& folders) {
  const fs::path fileName = file.filename();
  const fs::path origin = OriginPath(file);
  std::vector<BackupFile> found;
  std::vector<fs::path> seen;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    const bool again = std::any_of(seen.begin(), seen.end(), [&](const fs::path& other) {
      std::error_code ignored;
      return fs::equivalent(folder, other, ignored);
    });
    // Files in a folder that others may write could have been put there by
    // anyone, under any name.
    if (again || !fs::is_directory(folder, ec) || !platform::IsPrivateFolder(folder)) continue;
    seen.push_back(folder);
    const auto index = ReadIndex(folder);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = PathToUtf8(it->path().filename());
      const auto parts = ParseBackupName(name, fileName);
      std::error_code fileEc;
      if (!parts || !it->is_regular_file(fileEc)) continue;
      BackupFile backup{it->path(), parts->stamp, parts->sequence, 0};
      const std::uint64_t size = it->file_size(fileEc);
      if (!fileEc) backup.size = size;
      if (const auto line = index.find(platform::FileNameKey(name)); line != index.end()) {
        if (!SameOrigin(line->second.file, origin)) continue;  // another file of that name
        backup.knownOrigin = true;
        backup.madeBy = line->second.madeBy;
      }
      found.push_back(std::move(backup));
    }
  }
  // The backups known to be of this file first, then those of unknown origin.
  std::sort(found.begin(), found.end(), [](const BackupFile& a, const BackupFile& b) {
    if (a.knownOrigin != b.knownOrigin) return a.knownOrigin;
    if (a.stamp != b.stamp) return a.stamp > b.stamp;
    if (a.sequence != b.sequence) return a.sequence > b.sequence;
    return a.path < b.path;
  });
  return found;
}

std::string BackupTimeText(const BackupFile& backup) {
  const std::string& s = backup.stamp;
  std::string text = s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " +
                     s.substr(8, 2) + ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
  if (backup.sequence >= 2) text += " (" + std::to_string(backup.sequence) + ")";
  return text;
}

}  // namespace tessaly
