// The machine's file system on Windows.

#include <windows.h>
// (after windows.h, which they need)
#include <aclapi.h>
#include <io.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "owned.hpp"
#include "platform.hpp"
#include "temp_names.hpp"
#include "text_path.hpp"
#include "utf8.hpp"

namespace fs = std::filesystem;

namespace tessaly {
namespace {

IoError WindowsError(DWORD error, const fs::path& p) {
  IoError::Code code = IoError::Code::kOther;
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    code = IoError::Code::kAlreadyExists;
  }
  if (error == ERROR_ACCESS_DENIED) code = IoError::Code::kPermission;
  return IoError{code, IoProblem::kSystem, SystemCode{SystemCode::Source::kWindows, error}, p};
}

IoError LastError(const fs::path& p) { return WindowsError(GetLastError(), p); }

// The path in the form that lifts the 260-character limit of the Win32 file
// functions ("\\?\C:\…", "\\?\UNC\server\share\…"), so that long names and
// their longer backup names work wherever the file system takes them.
std::wstring Long(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) return p.wstring();
  std::wstring text = absolute.make_preferred().wstring();
  if (text.starts_with(L"\\\\?\\")) return text;
  if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
  return L"\\\\?\\" + text;
}

IoStatus WriteAll(HANDLE h, Pieces pieces, const fs::path& p) {
  constexpr std::size_t kSlice = std::size_t{64} << 20;
  for (const auto bytes : pieces) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kSlice));
      DWORD written = 0;
      if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr)) return Fail(LastError(p));
      done += written;
    }
  }
  return {};
}

std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, Join(info.nFileIndexHigh, info.nFileIndexLow),
                      Join(info.nFileSizeHigh, info.nFileSizeLow),
                      static_cast<std::int64_t>(Join(info.ftLastWriteTime.dwHighDateTime,
                                                     info.ftLastWriteTime.dwLowDateTime))};
}

// A handle that reads nothing and lets every other program do anything,
// just to learn which file (or folder) a path leads to.
HANDLE OpenToIdentify(const fs::path& p) {
  return CreateFileW(Long(p).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::uint64_t CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return Join(created.dwHighDateTime, created.dwLowDateTime);
}

// Whether the object behind the handle is the user's own: owned by the
// user, or by the owner that the user's new files get (the Administrators
// group for an elevated process). A file system that keeps no owners (FAT)
// gives none, and every user's files are alike there.
bool OwnedByUser(HANDLE object) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool own = owner == nullptr;
  HANDLE token = nullptr;
  if (!own && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    const Handle tokenHandle(token);
    for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
      DWORD size = 0;
      GetTokenInformation(token, kind, nullptr, 0, &size);
      std::vector<unsigned char> buffer(size);
      if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) continue;
      // TOKEN_USER and TOKEN_OWNER both begin with the SID's address.
      const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                         : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
      if (EqualSid(owner, sid)) own = true;
    }
  }
  LocalFree(descriptor);
  return own;
}

// A handle whose closing releases a lock: of a lock file that nobody else
// may open, or of a byte-range lock. Windows closes it when the process is
// killed, too.
class HandleLock final : public FsLock {
 public:
  explicit HandleLock(HANDLE h) : h_(h) {}

 private:
  Handle h_;
};

Result<std::unique_ptr<FsLock>, IoError> Locked(HANDLE h) {
  return std::unique_ptr<FsLock>(std::make_unique<HandleLock>(h));
}

// Opens `name` so that nobody else may, waiting a bounded time while another
// program holds it. Fails at once when it cannot be made or opened at all.
Result<std::unique_ptr<FsLock>, IoError> OpenLockFile(const fs::path& name, DWORD flags,
                                                      const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const HANDLE h =
        CreateFileW(Long(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, flags, nullptr);
    if (h != INVALID_HANDLE_VALUE) return Locked(h);
    const DWORD error = GetLastError();
    // A lock file that exists but cannot be opened is held by another program.
    const bool held = error == ERROR_SHARING_VIOLATION ||
                      (error == ERROR_ACCESS_DENIED &&
                       GetFileAttributesW(Long(name).c_str()) != INVALID_FILE_ATTRIBUTES);
    if (!held) return Fail(WindowsError(error, name));
    if (std::chrono::steady_clock::now() > deadline) {
      return Fail(IoError{IoError::Code::kOther, IoProblem::kLocked, {}, folder});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class WindowsFileSystem final : public platform::SystemFileSystem {
 public:
  Result<bool, IoError> IsRegularFile(const fs::path& p) override {
    const DWORD attributes = GetFileAttributesW(Long(p).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
      return Fail(WindowsError(error, p));
    }
    // A folder or a device is no file; so is a hidden or system file, as the
    // open dialog does not list them either.
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM)) == 0;
  }

  Result<bool, IoError> IsWritable(const fs::path& p) override {
    const DWORD attributes = GetFileAttributesW(Long(p).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(LastError(p));
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
    // Another program holding the file open without letting others write or
    // delete it would make the final replace fail after the backup is made;
    // find that out now. (Wine's ReplaceFileW also leaves a stray temporary
    // file behind when it fails so.)
    const Handle probe(CreateFileW(Long(p).c_str(), GENERIC_WRITE | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.ok()) {
      if (GetLastError() == ERROR_ACCESS_DENIED) return false;
      return Fail(LastError(p));
    }
    return true;
  }

  std::optional<FileFacts> Facts(const fs::path& p) override {
    // Attributes, times and access control travel with ReplaceFileW; only the
    // link count matters here.
    const Handle h(CreateFileW(Long(p).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    FileFacts facts;
    facts.links = info.nNumberOfLinks;
    return facts;
  }

  Result<std::unique_ptr<FsLock>, IoError> LockFolder(const fs::path& folder,
                                                      const fs::path& lockFiles) override {
    // A hidden lock file in the folder that goes when its handle closes.
    auto inFolder = OpenLockFile(folder / L".tessaly.lock",
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, folder);
    if (inFolder || inFolder.error().problem == IoProblem::kLocked) return inFolder;
    // A folder that takes no new file: a lock file of this user's, named by
    // the folder's volume and index, stands for it.
    const Handle h(OpenToIdentify(folder));
    const auto identity = h.ok() ? IdentityOfHandle(h.get()) : std::nullopt;
    if (!identity) return Fail(LastError(folder));
    if (auto made = platform::CreatePrivateFolder(lockFiles); !made) return Fail(made.error());
    return OpenLockFile(lockFiles / ("folder-" + std::to_string(identity->volume) + "-" +
                                     std::to_string(identity->index) + ".lock"),
                        FILE_ATTRIBUTE_NORMAL, folder);
  }

  Result<std::unique_ptr<FsLock>, IoError> LockFile(const fs::path& file) override {
    // A byte-range lock far beyond the end of the file: Tessaly processes
    // wait for each other there, while the bytes of the file stay free to
    // read and write.
    const HANDLE h = CreateFileW(Long(file).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(LastError(file));
    auto lock = Locked(h);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      OVERLAPPED at{};
      at.OffsetHigh = 0x7FFFFFFF;
      if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return lock;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
        return lock;  // no locks on this file system
      }
      if (std::chrono::steady_clock::now() > deadline) {
        return Fail(IoError{IoError::Code::kOther, IoProblem::kLocked, {}, file});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  Result<bool, IoError> AllowsReplace(const fs::path&) override { return true; }

  Result<PathState, IoError> Inspect(const fs::path& p) override {
    const DWORD attributes = GetFileAttributesW(Long(p).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return PathState{};
      return Fail(WindowsError(error, p));
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      return PathState{PathState::Kind::kOther, {}};
    }
    const Handle h(OpenToIdentify(p));
    if (!h.ok()) return Fail(LastError(p));
    const auto identity = IdentityOfHandle(h.get());
    if (!identity) return Fail(LastError(p));
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return PathState{PathState::Kind::kOther, {}};
    return PathState{PathState::Kind::kRegularFile, *identity};
  }

  bool Exists(const fs::path& p) override {
    return GetFileAttributesW(Long(p).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  IoStatus CopyToNew(const fs::path& from, const fs::path& to) override {
    // Copied under a temporary name, flushed, then moved to its name, which
    // MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces.
    const fs::path temp = FolderOf(to) / TempFileName(platform::CurrentProcessId());
    if (!CopyFileW(Long(from).c_str(), Long(temp).c_str(), TRUE)) return Fail(LastError(to));
    const auto drop = [&](IoError error) {
      DeleteFileW(Long(temp).c_str());
      return Fail(std::move(error));
    };
    {
      const Handle h(CreateFileW(Long(temp).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!h.ok() || !FlushFileBuffers(h.get())) return drop(LastError(to));
    }
    if (!MoveFileExW(Long(temp).c_str(), Long(to).c_str(), MOVEFILE_WRITE_THROUGH))
      return drop(LastError(to));
    return {};
  }

  WrittenFile WriteNew(const fs::path& to, Pieces bytes, const std::optional<FileFacts>&,
                       const SharedBytes*) override {
    // Windows has no mode or owner to carry over here: ReplaceFileW keeps them.
    // Every byte is written from memory.
    bool created = false;
    WrittenFile status = [&]() -> WrittenFile {
      const Handle h(CreateFileW(Long(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!h.ok()) return Fail(LastError(to));
      created = true;
      if (auto written = WriteAll(h.get(), bytes, to); !written) return Fail(written.error());
      if (!FlushFileBuffers(h.get())) return Fail(LastError(to));
      return IdentityOfHandle(h.get());
    }();
    if (!status && created) DeleteFileW(Long(to).c_str());
    return status;
  }

  WrittenFile WriteInPlace(const fs::path& file, Pieces bytes) override {
    const Handle h(CreateFileW(Long(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return Fail(LastError(file));
    if (auto written = WriteAll(h.get(), bytes, file); !written) return Fail(written.error());
    if (!SetEndOfFile(h.get()) || !FlushFileBuffers(h.get())) return Fail(LastError(file));
    return IdentityOfHandle(h.get());
  }

  IoStatus Rename(const fs::path& from, const fs::path& to) override {
    // ReplaceFileW keeps what a rename would lose (creation time, access
    // control list, compression, other attributes). Where it is refused (a
    // file system without support, or a replaced file that it moved away
    // before failing) the rename below still puts the new file in place.
    if (ReplaceFileW(Long(to).c_str(), Long(from).c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr)) {
      return {};
    }
    if (MoveFileExW(Long(from).c_str(), Long(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    return Fail(LastError(to));
  }

  IoStatus Append(const fs::path& file, std::string_view line) override {
    // FILE_APPEND_DATA alone: every write lands at the end, whole, whatever
    // other processes append meanwhile.
    const Handle h(CreateFileW(Long(file).c_str(), FILE_APPEND_DATA | READ_CONTROL,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return Fail(LastError(file));
    if (!OwnedByUser(h.get())) {
      return Fail(IoError{IoError::Code::kPermission, IoProblem::kNotPrivate, {}, file});
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(line.data()),
                                              line.size());
    const std::span<const std::uint8_t> pieces[] = {bytes};
    if (auto written = WriteAll(h.get(), pieces, file); !written) return written;
    if (!FlushFileBuffers(h.get())) return Fail(LastError(file));
    return {};
  }

  void Remove(const fs::path& p) override { DeleteFileW(Long(p).c_str()); }
};

}  // namespace

FileSystem& RealFileSystem() {
  static WindowsFileSystem instance;
  return instance;
}

namespace platform {

std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return IdentityOfHandle(h);
}

ProcessStamp CurrentProcess() {
  return ProcessStamp{CurrentProcessId(), CreationTime(GetCurrentProcess())};
}

std::uint64_t CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessIsAlive(std::uint64_t pid) {
  if (pid == 0 || pid > 0xFFFFFFFFULL) return false;
  const Handle process(
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.ok()) return GetLastError() == ERROR_ACCESS_DENIED;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

IoError ErrorOf(const std::error_code& ec, const fs::path& p) {
  // std::filesystem reports Windows' own error codes in the system category.
  if (ec.category() == std::system_category())
    return WindowsError(static_cast<DWORD>(ec.value()), p);
  return IoError{IoError::Code::kOther, IoProblem::kSystem, ErrnoCode(ec.value()), p};
}

bool IsPrivateFolder(const fs::path& dir, bool) {
  // The user's folders (%LOCALAPPDATA% and below) are closed to other users
  // by the profile's access control list; what is left to check is that the
  // folder is the user's and not one another user made for it.
  const Handle h(CreateFileW(Long(dir).c_str(), READ_CONTROL,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  return OwnedByUser(h.get());
}

IoStatus CreatePrivateFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(ErrorOf(ec, dir));
  if (!IsPrivateFolder(dir)) {
    return Fail(IoError{IoError::Code::kPermission, IoProblem::kNotPrivate, {}, dir});
  }
  return {};
}

std::optional<std::string> ReadOwnFile(const fs::path& path, std::size_t maxBytes) {
  const Handle h(CreateFileW(Long(path).c_str(), GENERIC_READ | READ_CONTROL,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.ok() || GetFileType(h.get()) != FILE_TYPE_DISK || !OwnedByUser(h.get())) {
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    if (!ReadFile(h.get(), text.data() + done, static_cast<DWORD>(text.size() - done), &n,
                  nullptr) ||
        n == 0) {
      return std::nullopt;
    }
    done += n;
  }
  return text;
}

fs::path PrivateTempFolder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = fs::current_path(ec);
  // %TEMP% lies in the user's profile already.
  return temp / "tessaly";
}

bool IsRunning(const ProcessStamp& process) {
  if (!ProcessIsAlive(process.id)) return false;
  const Handle h(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process.id)));
  const std::uint64_t started = h.ok() ? CreationTime(h.get()) : 0;
  return process.started == 0 || started == 0 || started == process.started;
}

int OpenForReading(const fs::path& path) { return _wopen(path.c_str(), _O_RDONLY | _O_BINARY); }

std::int64_t ReadSome(int fd, std::uint8_t* into, std::size_t size) {
  const std::size_t chunk = std::min<std::size_t>(size, std::size_t{1} << 30);
  for (;;) {
    const auto n = _read(fd, into, static_cast<unsigned>(chunk));
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::optional<OpenFileKind> KindOfDescriptor(int fd) {
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0) return std::nullopt;
  return OpenFileKind{(st.st_mode & _S_IFMT) == _S_IFREG, (st.st_mode & _S_IFMT) == _S_IFDIR,
                      static_cast<std::uint64_t>(st.st_size)};
}

void PreferLargePages(std::uint8_t*, std::size_t) {}

std::size_t FileNameLength(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (!IsUtf8Continuation(b)) units += Utf8SequenceLength(b) == 4 ? 2 : 1;
  }
  return std::max(units, utf8.size());
}

std::string FileNameKey(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return name;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

fs::path ProgramFolder() {
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n);
  return fs::path(buffer).parent_path();
}

fs::path UserBackupFolder() {
  if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != 0) {
    return fs::path(local) / "tessaly" / "backups";
  }
  return PrivateTempFolder() / "backups";
}

// Windows has no runtime folder of the user's; lock files go to the user's
// backup folder.
fs::path RuntimeLockFolder() { return {}; }

SystemCause WindowsErrorCause(std::uint32_t error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return SystemCause::kNoPermission;
    case ERROR_WRITE_PROTECT:
      return SystemCause::kReadOnlyDisk;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemCause::kDiskFull;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return SystemCause::kNameTooLong;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return SystemCause::kNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return SystemCause::kInUse;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return SystemCause::kOutOfMemory;
    case ERROR_CANT_RESOLVE_FILENAME:
      return SystemCause::kLinkLoop;
    default:
      return SystemCause::kOther;
  }
}

std::string WindowsErrorText(std::uint32_t error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length > 0 ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(error);
  return PathToUtf8(fs::path(wide));
}

}  // namespace platform

}  // namespace tessaly
