#include "backup_names.hpp"

#include <cstdio>
#include <limits>
#include <string_view>

#include "decimal.hpp"
#include "platform.hpp"
#include "text_path.hpp"
#include "utf8.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

constexpr std::size_t kStampLength = 14;
constexpr std::string_view kOpen = "[";
constexpr std::string_view kClose = "备份]";

// `text` without its last character (a whole UTF-8 sequence).
void DropLastCharacter(std::string& text) {
  while (!text.empty()) {
    const auto b = static_cast<unsigned char>(text.back());
    text.pop_back();
    if (!IsUtf8Continuation(b)) break;
  }
}

// "[" stamp ["-k"] "备份]": everything of a backup's name before the file's name.
std::string Prefix(const std::string& stamp, int k) {
  std::string prefix = std::string(kOpen) + stamp;
  if (k >= 2) prefix += "-" + std::to_string(k);
  return prefix + std::string(kClose);
}

// The stamp and sequence at the start of `name`: "[" fourteen digits, "-"
// and digits or nothing, then "备份]".
std::optional<BackupNameParts> ReadPrefix(std::string_view name) {
  std::string_view rest = name;
  if (!rest.starts_with(kOpen) || rest.size() < kOpen.size() + kStampLength) return std::nullopt;
  const std::string_view stamp = rest.substr(kOpen.size(), kStampLength);
  if (!ParseDecimal(stamp)) return std::nullopt;
  rest.remove_prefix(kOpen.size() + kStampLength);
  const std::size_t close = rest.find(kClose);
  if (close == std::string_view::npos) return std::nullopt;
  int sequence = 1;
  if (close > 0) {
    const auto k = rest.starts_with('-')
                       ? ParseDecimal(rest.substr(1, close - 1),
                                      static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                       : std::nullopt;
    if (!k) return std::nullopt;
    sequence = static_cast<int>(*k);
  }
  return BackupNameParts{std::string(stamp), sequence};
}

}  // namespace

std::string TimeStamp(const std::tm& local) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

std::string BackupName(const std::string& stamp, int k, const fs::path& fileName) {
  const std::string prefix = Prefix(stamp, k);
  std::string name = PathToUtf8(fileName);
  const auto length = [](std::string_view text) { return platform::FileNameLength(text); };
  if (length(prefix) + length(name) <= kMaxFileNameLength) return prefix + name;
  // Too long for the folder: shorten the name before its extension, so the
  // backup still opens with the same program.
  std::string extension;
  if (const auto dot = name.rfind('.');
      dot != std::string::npos && dot > 0 && name.size() - dot <= 16) {
    extension = name.substr(dot);
    name.resize(dot);
  }
  while (!name.empty() && length(prefix) + length(name) + length(extension) > kMaxFileNameLength) {
    DropLastCharacter(name);
  }
  return prefix + name + extension;
}

std::optional<BackupNameParts> ParseBackupName(const std::string& name, const fs::path& fileName) {
  const auto prefix = ReadPrefix(name);
  if (!prefix) return std::nullopt;
  // Whatever BackupName makes of the file name (a long one is shortened), the
  // name must be exactly that: another file's name does not count.
  if (platform::FileNameKey(name) !=
      platform::FileNameKey(BackupName(prefix->stamp, prefix->sequence, fileName))) {
    return std::nullopt;
  }
  return prefix;
}

bool LooksLikeBackupName(const fs::path& name) {
  return ReadPrefix(PathToUtf8(name.filename())).has_value();
}

}  // namespace tessaly
