#pragma once

// What loading and saving need from the operating system beyond the file
// system interface: implemented in real_fs_linux.cpp and real_fs_windows.cpp,
// except SystemFileSystem's part that both share (system_fs.cpp). No other
// source of resfile asks which system it runs on.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "file_identity.hpp"
#include "file_system.hpp"

namespace tessaly::platform {

// --- Reading a file through a descriptor of open() or _wopen()

// Opens the file for reading without blocking (a FIFO without a writer
// cannot hang the program); -1 with errno set on failure.
[[nodiscard]] int OpenForReading(const std::filesystem::path& path);
// Up to `size` bytes from the descriptor's position (a call interrupted by a
// signal is made again); 0 at the end, -1 with errno set on failure.
[[nodiscard]] std::int64_t ReadSome(int fd, std::uint8_t* into, std::size_t size);

// What reading needs to know of an open file before it reads.
struct OpenFileKind {
  bool regular = false;
  bool folder = false;
  std::uint64_t size = 0;
};
// Nothing, with errno set, when the system cannot tell.
[[nodiscard]] std::optional<OpenFileKind> KindOfDescriptor(int fd);

// The identity of the file open at a descriptor.
[[nodiscard]] std::optional<FileIdentity> IdentityOfDescriptor(int fd);

// Asks for large pages under a large buffer not yet touched, where the system
// has them (Linux): faulting a 200 MB file in with 4 KiB pages costs more
// than reading it.
void PreferLargePages(std::uint8_t* data, std::size_t size);

// --- Names and times

// How long a file name (UTF-8) is to the file system: its bytes on Linux; on
// Windows the larger of its UTF-16 units (what NTFS counts) and its UTF-8
// bytes (what the Linux file system under Wine counts).
[[nodiscard]] std::size_t FileNameLength(std::string_view utf8);

// A name as the file system compares names: itself on Linux; on Windows, which
// finds a file by its name in any case of A to Z, with those letters in lower case.
[[nodiscard]] std::string FileNameKey(std::string name);

// The local time of `when`.
[[nodiscard]] std::tm LocalTime(std::time_t when);

// --- Folders

// The folder holding the running executable.
[[nodiscard]] std::filesystem::path ProgramFolder();
// $XDG_DATA_HOME/tessaly/backups (default ~/.local/share/tessaly/backups) on
// Linux, %LOCALAPPDATA%\tessaly\backups on Windows; in PrivateTempFolder for a
// process without a home.
[[nodiscard]] std::filesystem::path UserBackupFolder();
// Where lock files of folders that cannot be locked themselves go when the
// system gives the user a private runtime folder ($XDG_RUNTIME_DIR/tessaly,
// only while it is the user's own and 0700); empty otherwise.
[[nodiscard]] std::filesystem::path RuntimeLockFolder();

// --- Processes

// A process as a record of it can name it later: its id and when it started,
// so that a new process that got the same id is not taken for it.
struct ProcessStamp {
  std::uint64_t id = 0;
  std::uint64_t started = 0;  // 0 when unknown
};

[[nodiscard]] ProcessStamp CurrentProcess();
[[nodiscard]] std::uint64_t CurrentProcessId();
// Whether a process with this id runs; true when it cannot be told.
[[nodiscard]] bool ProcessIsAlive(std::uint64_t pid);

// --- Private folders and files

// Whether the folder (symbolic links followed) is this user's own: on POSIX
// owned by the effective user and writable by no one else (`strict`: not even
// readable or searchable by anyone else, 0700); on Windows owned by the user,
// or by the owner that the user's new files get (Administrators, when
// elevated). Folders a user shares with others are never trusted with
// backups, records or locks, since another user could plant or swap files in
// them.
[[nodiscard]] bool IsPrivateFolder(const std::filesystem::path& dir, bool strict = false);

// Creates the folder and any missing parent, each private to the user (0700
// on POSIX), and checks that the folder is the user's own (IsPrivateFolder).
[[nodiscard]] IoStatus CreatePrivateFolder(const std::filesystem::path& dir);

// Reads a small file when it is an ordinary file that belongs to this user;
// nothing when it is missing, larger than `maxBytes`, someone else's or
// cannot be read.
[[nodiscard]] std::optional<std::string> ReadOwnFile(const std::filesystem::path& path,
                                                     std::size_t maxBytes);

// A folder of the user's own under the system's temporary folder, for a
// process without a home: "tessaly-<user id>".
[[nodiscard]] std::filesystem::path PrivateTempFolder();

// What a Windows error value (GetLastError) means, and the system's own text
// for it; on Linux, where no such value arises, kOther and its number.
[[nodiscard]] SystemCause WindowsErrorCause(std::uint32_t error);
[[nodiscard]] std::string WindowsErrorText(std::uint32_t error);

// A failed std::filesystem call, with the platform's error code.
[[nodiscard]] IoError ErrorOf(const std::error_code& ec, const std::filesystem::path& p);
// Whether that process still runs; true when it cannot be told.
[[nodiscard]] bool IsRunning(const ProcessStamp& process);

// --- The machine's file system

// The machine's file system: what is alike on POSIX and on Windows, written
// once; the rest is each platform's.
class SystemFileSystem : public FileSystem {
 public:
  [[nodiscard]] Result<std::filesystem::path, IoError> ResolveLinks(
      const std::filesystem::path& p) override;
  void RemoveStrays(const std::filesystem::path& folder) override;
  [[nodiscard]] IoStatus CreatePrivateFolder(const std::filesystem::path& dir) override;
};

}  // namespace tessaly::platform
