#include "loader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "format.hpp"
#include "gbk.hpp"
#include "owned.hpp"
#include "platform.hpp"

namespace tessaly {
namespace {

ReadError Failed(const std::filesystem::path& path, ReadError::Problem problem) {
  return ReadError{path, problem, {}, 0, 0};
}

// A read the system refused, with errno as it left it.
ReadError SystemFailed(const std::filesystem::path& path) {
  return ReadError{path, ReadError::Problem::kSystem, ErrnoCode(errno), 0, 0};
}

MapRecord DecodeRecord(std::span<const std::uint8_t> data, std::size_t p) {
  MapRecord rec;
  const std::size_t n = data[p + 8];
  const std::size_t l = data[p + 12 + n];
  rec.offset = p;
  rec.model = static_cast<std::uint16_t>(data[p + 5] * 256U + data[p + 4]);
  rec.nameLength = static_cast<std::uint8_t>(n);
  if (n >= 2) {
    rec.nameBytes.assign(reinterpret_cast<const char*>(data.data() + p + 12), n - 1);
    rec.name = Bytes2Str(rec.nameBytes);
  }
  rec.folderLength = static_cast<std::uint8_t>(l);
  const std::size_t t = p + n + l;
  rec.listFlag = data[t + tail::kListFlag];
  rec.modeByte = data[t + tail::kModeByte];
  rec.music = data[t + tail::kMusic];
  rec.storyOrder = data[t + tail::kStoryOrder];
  return rec;
}

}  // namespace

bool HasMagic(std::span<const std::uint8_t> data) {
  return data.size() >= kMagic.size() &&
         std::memcmp(data.data(), kMagic.data(), kMagic.size()) == 0;
}

ScanResult ScanResBytes(std::span<const std::uint8_t> data, std::size_t from) {
  ScanResult result;
  const std::uint8_t* base = data.data();
  std::size_t p = std::max(from, kHeaderMinimum);
  while (p < data.size()) {
    const void* hit = std::memchr(base + p, kMarker, data.size() - p);
    if (hit == nullptr) break;
    p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
    if (const auto length = RecordLengthAt(data, p)) {
      if (!result.headerEnd) result.headerEnd = p - 1;
      result.records.push_back(DecodeRecord(data, p));
      p += *length;
    } else {
      ++p;
    }
  }
  result.entryCount = ReadEntryCount(data);
  result.extraCount = static_cast<std::int64_t>(result.entryCount) -
                      static_cast<std::int64_t>(result.records.size());
  return result;
}

namespace {

// A file open for reading.
class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path) : fd_(platform::OpenForReading(path)) {}
  [[nodiscard]] int fd() const { return fd_.get(); }

  // Up to `size` bytes; -1 on failure.
  [[nodiscard]] std::int64_t Read(std::uint8_t* into, std::size_t size) const {
    return platform::ReadSome(fd(), into, std::min<std::size_t>(size, std::size_t{1} << 30));
  }

 private:
  Descriptor fd_;
};

// Opens an ordinary file for reading: without blocking, so a FIFO without a
// writer cannot hang the program, and checked to be an ordinary file before a
// byte is read. Gives its size and identity.
Result<std::uint64_t, ReadError> OpenOrdinary(const OpenFile& file,
                                              const std::filesystem::path& path,
                                              FileIdentity* identity) {
  if (file.fd() < 0) return Fail(SystemFailed(path));
  const auto kind = platform::KindOfDescriptor(file.fd());
  if (!kind) return Fail(SystemFailed(path));
  const bool regular = kind->regular;
  const bool folder = kind->folder;
  if (folder) return Fail(ReadError{path, ReadError::Problem::kSystem, ErrnoCode(EISDIR), 0, 0});
  if (!regular) return Fail(Failed(path, ReadError::Problem::kNotRegular));
  if (identity != nullptr)
    *identity = platform::IdentityOfDescriptor(file.fd()).value_or(FileIdentity{});
  return kind->size;
}

// Reads `size` bytes from the start of an open file, or up to its end when
// it is shorter; -1 on failure.
std::int64_t ReadUpTo(const OpenFile& file, std::uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const auto n = file.Read(into + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

// Reads the rest of an open ordinary file of `size` bytes, whose first bytes
// `head` have been read already, into a buffer with `spare` bytes of room
// beyond it.
Result<std::vector<std::uint8_t>, ReadError> ReadRest(const OpenFile& file,
                                                      const std::filesystem::path& path,
                                                      std::uint64_t size, std::size_t spare,
                                                      std::span<const std::uint8_t> head) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(static_cast<std::size_t>(size) + spare);
    platform::PreferLargePages(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return Fail(Failed(path, ReadError::Problem::kOutOfMemory));
  }
  std::copy(head.begin(), head.end(), bytes.begin());
  std::size_t done = head.size();
  while (done < bytes.size()) {
    const auto n = file.Read(bytes.data() + done, bytes.size() - done);
    if (n < 0) return Fail(SystemFailed(path));
    if (n == 0) return Fail(Failed(path, ReadError::Problem::kCutShort));
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace

Result<std::vector<std::uint8_t>, ReadError> ReadWholeFile(const std::filesystem::path& path,
                                                           std::uint64_t maxBytes) {
  const OpenFile file(path);
  const auto size = OpenOrdinary(file, path, nullptr);
  if (!size) return Fail(size.error());
  if (*size > maxBytes) {
    return Fail(ReadError{path, ReadError::Problem::kTooLarge, {}, *size, maxBytes});
  }
  return ReadRest(file, path, *size, 0, {});
}

Result<std::optional<FileIdentity>, ReadError> ReadBack(const std::filesystem::path& path,
                                                        Pieces pieces) {
  const OpenFile file(path);
  FileIdentity identity;
  const auto size = OpenOrdinary(file, path, &identity);
  if (!size) return Fail(size.error());
  std::uint64_t expected = 0;
  for (const auto piece : pieces) expected += piece.size();
  if (*size != expected) return std::optional<FileIdentity>();
  // A small buffer used again and again costs far less than one the size of the file.
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(std::size_t{4} << 20);
  } catch (const std::bad_alloc&) {
    return Fail(Failed(path, ReadError::Problem::kOutOfMemory));
  }
  for (const auto piece : pieces) {
    for (std::size_t done = 0; done < piece.size();) {
      const auto n = file.Read(buffer.data(), std::min(buffer.size(), piece.size() - done));
      if (n < 0) return Fail(SystemFailed(path));
      if (n == 0 ||
          std::memcmp(buffer.data(), piece.data() + done, static_cast<std::size_t>(n)) != 0) {
        return std::optional<FileIdentity>();
      }
      done += static_cast<std::size_t>(n);
    }
  }
  std::uint8_t extra = 0;
  if (file.Read(&extra, 1) != 0) return std::optional<FileIdentity>();
  return std::optional<FileIdentity>(identity);
}

Result<LoadedFile, LoadError> LoadResFile(const std::filesystem::path& path) {
  LoadedFile loaded;
  const OpenFile file(path);
  const auto size = OpenOrdinary(file, path, &loaded.identity);
  if (!size) return Fail(LoadError{LoadError::Kind::kReadFailed, size.error()});
  // The magic text is read and checked before the rest, so that a file that
  // is no Meteor.res costs one small read however large it is.
  if (*size < kMagic.size()) {
    return Fail(LoadError{LoadError::Kind::kRefused, {}});
  }
  std::array<std::uint8_t, kMagic.size()> head{};
  const auto got = ReadUpTo(file, head.data(), head.size());
  if (got < 0) {
    return Fail(LoadError{LoadError::Kind::kReadFailed, SystemFailed(path)});
  }
  if (static_cast<std::size_t>(got) < head.size()) {
    return Fail(
        LoadError{LoadError::Kind::kReadFailed, Failed(path, ReadError::Problem::kCutShort)});
  }
  if (!HasMagic(head)) {
    return Fail(LoadError{LoadError::Kind::kRefused, {}});
  }
  auto read = ReadRest(file, path, *size, kLoadSpareBytes, head);
  if (!read) return Fail(LoadError{LoadError::Kind::kReadFailed, read.error()});
  loaded.path = path;
  loaded.bytes = std::move(read).value();
  loaded.scan = ScanResBytes(loaded.bytes);
  return loaded;
}

}  // namespace tessaly
