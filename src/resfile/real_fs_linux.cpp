// The machine's file system on Linux, and what else the platform layer knows
// of Linux: /proc (process start times, naming an unnamed file), st_mtim,
// copy_file_range, O_TMPFILE, statx attributes and large pages.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "decimal.hpp"
#include "owned.hpp"
#include "platform.hpp"
#include "temp_names.hpp"
#include "text_path.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

IoError ErrnoError(int error, const fs::path& p) {
  IoError::Code code = IoError::Code::kOther;
  if (error == EEXIST) code = IoError::Code::kAlreadyExists;
  if (error == EACCES || error == EPERM) code = IoError::Code::kPermission;
  return IoError{code, IoProblem::kSystem, ErrnoCode(error), p};
}

// Writes all of `bytes` at the descriptor's position, in slices.
IoStatus WriteAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& p) {
  constexpr std::size_t kSlice = std::size_t{64} << 20;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t chunk = std::min(bytes.size() - done, kSlice);
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(ErrnoError(errno, p));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

IoStatus WriteAll(int fd, Pieces pieces, const fs::path& p) {
  for (const auto piece : pieces) {
    if (auto written = WriteAll(fd, piece, p); !written) return written;
  }
  return {};
}

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{
      static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
      static_cast<std::uint64_t>(st.st_size),
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Writes the pieces, copying those that lie inside shared->bytes from the
// shared file in the kernel (as far as the file system lets it), and fails if
// that file changed while it was copied from.
IoStatus WriteSharing(int fd, Pieces pieces, const SharedBytes* shared, const fs::path& p) {
  Descriptor source(shared == nullptr ? -1
                                      : ::open(shared->file.c_str(),
                                               O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  const auto unchanged = [&] {
    struct stat st {};
    return ::fstat(source.get(), &st) == 0 && IdentityOf(st) == shared->identity;
  };
  bool copying = source.get() >= 0 && unchanged();
  bool copied = false;
  for (auto piece : pieces) {
    // Whether the piece lies inside the loaded bytes, compared as addresses:
    // pointers into different buffers may not be compared or subtracted.
    const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
    const auto base = copying ? reinterpret_cast<std::uintptr_t>(shared->bytes.data()) : 0;
    if (copying && at >= base && piece.size() <= shared->bytes.size() &&
        at - base <= shared->bytes.size() - piece.size()) {
      auto offset = static_cast<off_t>(at - base);
      while (!piece.empty()) {
        const ssize_t n = ::copy_file_range(source.get(), &offset, fd, nullptr, piece.size(), 0);
        if (n > 0) {
          copied = true;
          piece = piece.subspan(static_cast<std::size_t>(n));
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
          return Fail(ErrnoError(errno, p));
        }
        copying = false;  // not between these files, or cut short: the rest from memory
        break;
      }
    }
    if (auto written = WriteAll(fd, piece, p); !written) return written;
  }
  if (copied && !unchanged()) {
    return Fail(IoError{IoError::Code::kOther, IoProblem::kChangedWhileCopied, {}, shared->file});
  }
  return {};
}

std::uint64_t TotalSize(Pieces pieces) {
  std::uint64_t total = 0;
  for (const auto piece : pieces) total += piece.size();
  return total;
}

// Whether the file or folder is marked append-only or immutable (chattr +a,
// +i): its content or its names can then not be replaced. Read with statx,
// which needs no permission to read the folder itself.
bool AppendOnlyOrImmutable(const fs::path& p) {
#ifdef STATX_ATTR_APPEND
  struct statx st {};
  if (::statx(AT_FDCWD, p.c_str(), 0, STATX_BASIC_STATS, &st) != 0) return false;
  const auto marks = static_cast<std::uint64_t>(STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
  return (st.stx_attributes & st.stx_attributes_mask & marks) != 0;
#else
  (void)p;
  return false;
#endif
}

// The start time of a process in clock ticks since boot, from /proc; 0 when unknown.
std::uint64_t StartTime(std::uint64_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold blanks; field 22 counts from after it.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int k = 3; k <= 22 && fields >> field; ++k) {
    if (k == 22) return ParseDecimal(field).value_or(0);
  }
  return 0;
}

// Takes an exclusive lock on the descriptor, waiting a bounded time for
// other holders. A file system without locks gives none, and no failure.
IoStatus WaitForLock(int fd, const fs::path& p) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;  // no locks on this file system
    if (std::chrono::steady_clock::now() > deadline) {
      return Fail(IoError{IoError::Code::kOther, IoProblem::kLocked, {}, p});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

IoStatus CopyAll(int from, int to, const fs::path& source, const fs::path& target) {
  // In the kernel where it can (no copy through this process's memory).
  for (;;) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
    if (n == 0) return {};
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // Not between these files (another file system, an old kernel): copy by hand
    // from where it stopped.
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    return Fail(ErrnoError(errno, target));
  }
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(ErrnoError(errno, source));
    }
    if (n == 0) return {};
    if (auto written = WriteAll(to, std::span(buffer.data(), static_cast<std::size_t>(n)), target);
        !written) {
      return written;
    }
  }
}

// Creates `to` from what `fill` writes into a new file, whole or not at all.
// The file is written and flushed without a name (O_TMPFILE), so a process
// killed on the way leaves nothing, and gets its name only at the end; where
// the file system cannot make unnamed files it is written under a temporary
// name beside `to` instead and linked to `to`. A taken `to` is never
// replaced (kAlreadyExists). Nothing is left behind on failure.
WrittenFile CreateWhole(const fs::path& to, mode_t mode, const std::function<IoStatus(int)>& fill) {
  const fs::path folder = FolderOf(to);
#ifdef O_TMPFILE
  {
    Descriptor unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (unnamed.get() >= 0) {
      if (auto filled = fill(unnamed.get()); !filled) return Fail(filled.error());
      if (::fsync(unnamed.get()) != 0) return Fail(ErrnoError(errno, to));
      const auto identity = platform::IdentityOfDescriptor(unnamed.get());
      const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return identity;
      }
      // Without /proc the unnamed file cannot be named; any other failure is real.
      if (errno != ENOENT) return Fail(ErrnoError(errno, to));
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return Fail(ErrnoError(errno, to));
    }
  }
#endif
  fs::path temp;
  Descriptor named;
  for (int attempt = 0; attempt < 100 && named.get() < 0; ++attempt) {
    temp = folder / TempFileName(platform::CurrentProcessId());
    named.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (named.get() < 0 && errno != EEXIST) return Fail(ErrnoError(errno, to));
  }
  if (named.get() < 0) return Fail(ErrnoError(EEXIST, temp));
  const auto drop = [&](IoError error) {
    ::unlink(temp.c_str());
    return Fail(std::move(error));
  };
  if (auto filled = fill(named.get()); !filled) return drop(filled.error());
  if (::fsync(named.get()) != 0) return drop(ErrnoError(errno, to));
  // Naming the file changes none of its identity (a link or a rename).
  const auto identity = platform::IdentityOfDescriptor(named.get());
  if (!named.Close()) return drop(ErrnoError(errno, to));
  // link() never replaces: a taken name fails with EEXIST.
  if (::link(temp.c_str(), to.c_str()) != 0) {
    const int error = errno;
    if (error != EPERM && error != ENOTSUP) return drop(ErrnoError(error, to));
    // A file system without hard links: rename, having made sure the name is free.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return drop(ErrnoError(EEXIST, to));
    if (::rename(temp.c_str(), to.c_str()) != 0) return drop(ErrnoError(errno, to));
    return identity;
  }
  ::unlink(temp.c_str());
  return identity;
}

bool InGroups(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

// Opens (or makes) a lock file of this user's. One that belongs to someone
// else is not this user's to wait for: it is replaced by a new one.
Result<Descriptor, IoError> OpenOwnLockFile(const fs::path& name) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Descriptor fd(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) return Fail(ErrnoError(errno, name));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail(ErrnoError(errno, name));
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return fd;
    ::unlink(name.c_str());
  }
  return Fail(IoError{IoError::Code::kPermission, IoProblem::kNotPrivate, {}, name});
}

// Closing the descriptor releases the lock.
class DescriptorLock final : public FsLock {
 public:
  explicit DescriptorLock(Descriptor fd) : fd_(std::move(fd)) {}

 private:
  Descriptor fd_;
};

class PosixFileSystem final : public platform::SystemFileSystem {
 public:
  Result<bool, IoError> IsRegularFile(const fs::path& p) override {
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (ec && st.type() != fs::file_type::not_found) {
      return Fail(ErrnoError(ec.value(), p));
    }
    return st.type() == fs::file_type::regular;
  }

  Result<PathState, IoError> Inspect(const fs::path& p) override {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return PathState{};
      return Fail(ErrnoError(errno, p));
    }
    if (!S_ISREG(st.st_mode)) return PathState{PathState::Kind::kOther, {}};
    return PathState{PathState::Kind::kRegularFile, IdentityOf(st)};
  }

  bool Exists(const fs::path& p) override {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
  }

  Result<bool, IoError> IsWritable(const fs::path& p) override {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return Fail(ErrnoError(errno, p));
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    if (AppendOnlyOrImmutable(p)) return false;
    if (::access(p.c_str(), W_OK) == 0) return true;
    if (errno == EACCES || errno == EROFS || errno == EPERM) return false;
    return Fail(ErrnoError(errno, p));
  }

  std::optional<FileFacts> Facts(const fs::path& p) override {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    FileFacts facts;
    facts.perms = static_cast<fs::perms>(st.st_mode & 07777);
    facts.owner = st.st_uid;
    facts.group = st.st_gid;
    facts.links = st.st_nlink;
    facts.ownerCanBeKept = ::geteuid() == 0 || (st.st_uid == ::geteuid() && InGroups(st.st_gid));
    return facts;
  }

  Result<std::unique_ptr<FsLock>, IoError> LockFolder(const fs::path& folder,
                                                      const fs::path& lockFiles) override {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fs::path locked = folder;
    if (fd.get() < 0) {
      // A folder this user may write and search but not read (0311) cannot be
      // opened for its lock: a lock file of this user's, named by the
      // folder's device and inode, stands for it.
      struct stat st {};
      if (::stat(folder.c_str(), &st) != 0) return Fail(ErrnoError(errno, folder));
      if (auto made = platform::CreatePrivateFolder(lockFiles); !made) return Fail(made.error());
      locked = lockFiles /
               ("folder-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".lock");
      auto opened = OpenOwnLockFile(locked);
      if (!opened) return Fail(opened.error());
      fd = std::move(opened).value();
    }
    if (auto waited = WaitForLock(fd.get(), folder); !waited) return Fail(waited.error());
    return std::unique_ptr<FsLock>(std::make_unique<DescriptorLock>(std::move(fd)));
  }

  Result<std::unique_ptr<FsLock>, IoError> LockFile(const fs::path& file) override {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) return Fail(ErrnoError(errno, file));
    if (auto waited = WaitForLock(fd.get(), file); !waited) return Fail(waited.error());
    return std::unique_ptr<FsLock>(std::make_unique<DescriptorLock>(std::move(fd)));
  }

  Result<bool, IoError> AllowsReplace(const fs::path& folder) override {
    return !AppendOnlyOrImmutable(folder);
  }

  IoStatus CopyToNew(const fs::path& from, const fs::path& to) override {
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (source.get() < 0) return Fail(ErrnoError(errno, from));
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) return Fail(ErrnoError(errno, from));
    if (!S_ISREG(st.st_mode)) {
      return Fail(IoError{IoError::Code::kOther, IoProblem::kNotRegular, {}, from});
    }
    // No more readable than the file it keeps.
    const auto made = CreateWhole(to, 0600, [&](int fd) -> IoStatus {
      // From the start each time: where the unnamed file cannot be named the
      // copy is made again under a temporary name, and the first one left the
      // source at its end.
      if (::lseek(source.get(), 0, SEEK_SET) != 0) return Fail(ErrnoError(errno, from));
      if (auto copied = CopyAll(source.get(), fd, from, to); !copied) return copied;
      if (::fchmod(fd, st.st_mode & 0777) != 0) return Fail(ErrnoError(errno, to));
      return {};
    });
    if (!made) return Fail(made.error());
    return {};
  }

  WrittenFile WriteNew(const fs::path& to, Pieces bytes, const std::optional<FileFacts>& facts,
                       const SharedBytes* shared) override {
    // Private until the owner and mode are set; without known facts, the
    // mode any new file gets (0666 less the umask).
    const mode_t mode = facts && facts->perms != fs::perms::unknown ? 0600 : 0666;
    return CreateWhole(to, mode, [&](int fd) -> IoStatus {
      if (auto written = WriteSharing(fd, bytes, shared, to); !written) return written;
      if (!facts || facts->perms == fs::perms::unknown) return {};
      struct stat st {};
      if (::fstat(fd, &st) != 0) return Fail(ErrnoError(errno, to));
      // The owner first: changing it may clear set-id bits that the mode then restores.
      if ((st.st_uid != facts->owner || st.st_gid != facts->group) &&
          ::fchown(fd, facts->owner, facts->group) != 0) {
        return Fail(ErrnoError(errno, to));
      }
      if (::fchmod(fd, static_cast<mode_t>(facts->perms)) != 0) return Fail(ErrnoError(errno, to));
      return {};
    });
  }

  WrittenFile WriteInPlace(const fs::path& file, Pieces bytes) override {
    Descriptor fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) return Fail(ErrnoError(errno, file));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail(ErrnoError(errno, file));
    if (!S_ISREG(st.st_mode)) {
      return Fail(IoError{IoError::Code::kOther, IoProblem::kNotRegular, {}, file});
    }
    if (auto written = WriteAll(fd.get(), bytes, file); !written) return Fail(written.error());
    if (::ftruncate(fd.get(), static_cast<off_t>(TotalSize(bytes))) != 0 ||
        ::fsync(fd.get()) != 0) {
      return Fail(ErrnoError(errno, file));
    }
    const auto identity = platform::IdentityOfDescriptor(fd.get());
    if (!fd.Close()) return Fail(ErrnoError(errno, file));
    return identity;
  }

  IoStatus Rename(const fs::path& from, const fs::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(ErrnoError(errno, to));
    // The new name on disk too, where the folder may be opened (not in a 0311 one).
    const Descriptor folder(::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) (void)::fsync(folder.get());
    return {};
  }

  IoStatus Append(const fs::path& file, std::string_view line) override {
    Descriptor fd(::open(
        file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (fd.get() < 0) return Fail(ErrnoError(errno, file));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail(ErrnoError(errno, file));
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      return Fail(IoError{IoError::Code::kPermission, IoProblem::kNotPrivate, {}, file});
    }
    // One write: appends of other processes never land inside the line.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(line.data()),
                                              line.size());
    if (auto written = WriteAll(fd.get(), bytes, file); !written) return written;
    if (::fsync(fd.get()) != 0 || !fd.Close()) return Fail(ErrnoError(errno, file));
    return {};
  }

  void Remove(const fs::path& p) override { ::unlink(p.c_str()); }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem instance;
  return instance;
}

namespace platform {

std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

ProcessStamp CurrentProcess() {
  const std::uint64_t pid = CurrentProcessId();
  return ProcessStamp{pid, StartTime(pid)};
}

std::uint64_t CurrentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

bool ProcessIsAlive(std::uint64_t pid) {
  if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

IoError ErrorOf(const std::error_code& ec, const fs::path& p) { return ErrnoError(ec.value(), p); }

bool IsPrivateFolder(const fs::path& dir, bool strict) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid()) return false;
  return (st.st_mode & (strict ? 077 : 022)) == 0;
}

IoStatus CreatePrivateFolder(const fs::path& dir) {
  // Each missing folder from the top down, so that none of them is ever
  // open to others, not even for a moment.
  fs::path at;
  for (const fs::path& part : dir) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return Fail(ErrnoError(errno, at));
  }
  if (!IsPrivateFolder(dir)) {
    return Fail(IoError{IoError::Code::kPermission, IoProblem::kNotPrivate, {}, dir});
  }
  return {};
}

std::optional<std::string> ReadOwnFile(const fs::path& path, std::size_t maxBytes) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return std::nullopt;
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return text;
}

fs::path PrivateTempFolder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / ("tessaly-" + std::to_string(::geteuid()));
}

bool IsRunning(const ProcessStamp& process) {
  if (!ProcessIsAlive(process.id)) return false;
  const std::uint64_t started = StartTime(process.id);
  return process.started == 0 || started == 0 || started == process.started;
}

int OpenForReading(const fs::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

std::int64_t ReadSome(int fd, std::uint8_t* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::optional<OpenFileKind> KindOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return OpenFileKind{S_ISREG(st.st_mode), S_ISDIR(st.st_mode),
                      static_cast<std::uint64_t>(st.st_size)};
}

void PreferLargePages(std::uint8_t* data, std::size_t size) {
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLarge - 1);
  if (end > start) (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

std::size_t FileNameLength(std::string_view utf8) { return utf8.size(); }

std::string FileNameKey(std::string name) { return name; }

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

fs::path UserBackupFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    return fs::path(data) / "tessaly" / "backups";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
    return fs::path(home) / ".local" / "share" / "tessaly" / "backups";
  }
  // No home (a service, cron): a folder of this user's alone, never one that
  // all users share; saving refuses it when another user has taken its name.
  return PrivateTempFolder() / "backups";
}

fs::path RuntimeLockFolder() {
  // Only the user's own runtime folder, 0700 as it is meant to be: in a
  // folder others may write, a lock file planted by another user would stop
  // every save.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && *runtime == '/' && IsPrivateFolder(runtime, true)) {
    return fs::path(runtime) / "tessaly";
  }
  return {};
}

SystemCause WindowsErrorCause(std::uint32_t) { return SystemCause::kOther; }

std::string WindowsErrorText(std::uint32_t error) {
  return "Windows error " + std::to_string(error);
}

}  // namespace platform

}  // namespace tessaly
