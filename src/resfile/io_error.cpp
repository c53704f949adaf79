/*
 * Maps system error codes to the causes the user is told of, and fetches the system's own text for
 * them. Each function dispatches on whether the code came from errno or from Windows. A code with
 * no source gives kOther and the text "unknown error".
 */
#include "io_error.hpp"

#include <cerrno>
#include <cstring>

#include "platform.hpp"

namespace tessaly {
namespace {

// Several errno values share a cause: EACCES and EPERM both mean no permission. EDQUOT counts as a
// full disk only where the platform defines it. Any value not listed becomes kOther.
SystemCause CauseOfErrno(std::int64_t error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return SystemCause::kNoPermission;
    case EROFS:
      return SystemCause::kReadOnlyDisk;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return SystemCause::kDiskFull;
    case ENAMETOOLONG:
      return SystemCause::kNameTooLong;
    case EISDIR:
      return SystemCause::kIsFolder;
    case ENOENT:
    case ENOTDIR:
      return SystemCause::kNotFound;
    case ELOOP:
      return SystemCause::kLinkLoop;
    case EBUSY:
    case ETXTBSY:
      return SystemCause::kInUse;
    case ENOMEM:
      return SystemCause::kOutOfMemory;
    case EIO:
      return SystemCause::kDiskError;
    default:
      return SystemCause::kOther;
  }
}

}  // namespace

SystemCause CauseOf(const SystemCode& code) {
  switch (code.source) {
    case SystemCode::Source::kErrno:
      return CauseOfErrno(code.value);
    case SystemCode::Source::kWindows:
      // The stored 64-bit value is narrowed to the 32 bits that Windows error values use.
      return platform::WindowsErrorCause(static_cast<std::uint32_t>(code.value));
    case SystemCode::Source::kNone:
      break;
  }
  return SystemCause::kOther;
}

std::string SystemText(const SystemCode& code) {
  switch (code.source) {
    case SystemCode::Source::kErrno:
      // The text strerror returns is copied into the returned string.
      return std::strerror(static_cast<int>(code.value));
    case SystemCode::Source::kWindows:
      return platform::WindowsErrorText(static_cast<std::uint32_t>(code.value));
    case SystemCode::Source::kNone:
      break;
  }
  return "unknown error";
}

}  // namespace tessaly
