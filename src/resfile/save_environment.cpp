/*
 * Builds the save environment of the running program: the real file system, a clock of local
 * system time, and the platform's folders for the program, user backups and lock files.
 */
#include "save_environment.hpp"

#include "platform.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

class RealClock final : public Clock {
 public:
  std::tm LocalNow() override { return platform::LocalTime(std::time(nullptr)); }
};

}  // namespace

Clock& SystemClock() {
  // One clock, made on first call and shared by every caller.
  static RealClock instance;
  return instance;
}

SaveEnvironment DefaultSaveEnvironment() {
  return SaveEnvironment{RealFileSystem(), SystemClock(), platform::ProgramFolder(),
                         platform::UserBackupFolder(), platform::RuntimeLockFolder()};
}

fs::path LockFilesFolder(const SaveEnvironment& env) {
  return env.lockFolder.empty() ? env.userBackupFolder / ".locks" : env.lockFolder;
}

}  // namespace tessaly
