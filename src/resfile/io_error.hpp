#pragma once

// Why a file operation failed, as data: the system's error code, what the
// operation found wrong, and the path. The words for the user are made above
// this layer (session/messages.hpp); this layer only classifies codes and
// fetches the system's own text for them.

#include <cstdint>
#include <filesystem>
#include <string>

#include "result.hpp"

namespace tessaly {

// An error code as the system gave it: an errno value (the C library, on
// every platform) or a Windows error value (GetLastError).
struct SystemCode {
  enum class Source : std::uint8_t { kNone, kErrno, kWindows };
  Source source = Source::kNone;
  std::int64_t value = 0;
  friend bool operator==(const SystemCode&, const SystemCode&) = default;
};

[[nodiscard]] inline SystemCode ErrnoCode(int error) {
  return SystemCode{SystemCode::Source::kErrno, error};
}

// The common causes the user is told of in words of their own.
enum class SystemCause {
  kOther,  // told in the system's own words (SystemText)
  kNoPermission,
  kReadOnlyDisk,
  kDiskFull,
  kNameTooLong,
  kIsFolder,
  kNotFound,
  kLinkLoop,
  kInUse,
  kOutOfMemory,
  kDiskError,
};

[[nodiscard]] SystemCause CauseOf(const SystemCode& code);

// The system's own text for the code (strerror, FormatMessage), as UTF-8.
[[nodiscard]] std::string SystemText(const SystemCode& code);

// What a file operation found wrong when the system did not refuse it.
enum class IoProblem {
  kSystem,              // the system refused: see IoError::system
  kReadOnly,            // the file is read-only
  kNoReplace,           // the folder is append-only or immutable
  kNotRegular,          // a folder, pipe or device where a file was wanted
  kNoLongerRegular,     // the path leads to something other than the file read
  kNotPrivate,          // a folder or file that is not the user's own
  kLocked,              // another Tessaly holds the lock
  kChangedWhileCopied,  // the file changed while it was copied from
  kLeadsElsewhere,      // the path leads to another file than the one locked
  kChangedSinceRead,    // the file changed since it was read
  kWrittenMeanwhile,    // the file was written while the save waited for it
  kNoFreeName,          // every backup name of the second is taken
  kWriteFailed,         // writing to a pipe or device failed
};

struct IoError {
  enum class Code { kAlreadyExists, kPermission, kOther };
  Code code = Code::kOther;  // what the caller may do about it
  IoProblem problem = IoProblem::kSystem;
  SystemCode system;           // with kSystem
  std::filesystem::path path;  // what the operation was about; empty when nothing in particular
};
using IoStatus = Result<void, IoError>;

// Why a file could not be read.
struct ReadError {
  enum class Problem {
    kSystem,       // the system refused: see `system`
    kNotRegular,   // a pipe or a device
    kCutShort,     // the file ended before the size it had when opened
    kOutOfMemory,  // no memory for its bytes
    kTooLarge,     // larger than the reader takes: `size` against `limit`
  };
  std::filesystem::path path;
  Problem problem = Problem::kSystem;
  SystemCode system;
  std::uint64_t size = 0;
  std::uint64_t limit = 0;
};

}  // namespace tessaly
