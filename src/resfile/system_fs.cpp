/*
 * Platform steps of the system file system: following a symbolic link to its file, removing
 * temporary files left by processes that have ended, and making a private folder.
 */
#include "platform.hpp"
#include "temp_names.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly::platform {

Result<fs::path, IoError> SystemFileSystem::ResolveLinks(const fs::path& p) {
  std::error_code ec;
  // A path that is not a link, or whose check fails, is returned unchanged.
  if (!fs::is_symlink(p, ec)) return p;
  fs::path target = fs::canonical(p, ec);
  if (ec) return Fail(ErrorOf(ec, p));
  return target;
}

void SystemFileSystem::RemoveStrays(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto pid = TempFileProcess(PathToUtf8(entry.path().filename()));
    // Entries whose names carry no process number are skipped, as are those of this process or a
    // running one.
    if (!pid || *pid == CurrentProcessId() || ProcessIsAlive(*pid)) continue;
    std::error_code ignored;
    // Only regular files are removed, and a failed removal is ignored.
    if (entry.is_regular_file(ignored)) fs::remove(entry.path(), ignored);
  }
}

IoStatus SystemFileSystem::CreatePrivateFolder(const fs::path& dir) {
  return platform::CreatePrivateFolder(dir);
}

}  // namespace tessaly::platform
