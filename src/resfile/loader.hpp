#pragma once

// Reading Meteor.res into memory and finding its map records.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_identity.hpp"
#include "io_error.hpp"
#include "result.hpp"

namespace tessaly {

// One map record as found in the file.
struct MapRecord {
  std::uint64_t offset = 0;  // of the marker byte
  std::uint16_t model = 0;
  std::uint8_t nameLength = 0;    // N, the name bytes plus the terminating zero
  std::string nameBytes;          // the N - 1 GBK bytes (empty when N < 2)
  std::string name;               // nameBytes decoded, UTF-8
  std::uint8_t folderLength = 0;  // L, as stored
  std::uint8_t listFlag = 0;
  std::uint8_t modeByte = 0;
  std::uint8_t music = 0;
  std::uint8_t storyOrder = 0;
};

// What loading learns from a file.
struct ScanResult {
  std::optional<std::uint64_t> headerEnd;  // offset of the first record minus 1
  std::uint16_t entryCount = 0;            // the header's count, unsigned
  std::int64_t extraCount = 0;             // entryCount minus the records found
  std::vector<MapRecord> records;
};

// A loaded file: its path and bytes (ResPath, ResBytes), the scan, and the
// identity of the file the bytes were read from.
struct LoadedFile {
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
  ScanResult scan;
  FileIdentity identity;
};

// Room the buffer of loaded bytes has beyond the file, so that a save adding
// maps can turn it into the new file's bytes without a second copy.
inline constexpr std::size_t kLoadSpareBytes = std::size_t{1} << 20;

struct LoadError {
  enum class Kind {
    kRefused,     // not a Meteor.res: too short or the magic text differs
    kReadFailed,  // the file could not be opened or read
  };
  Kind kind = Kind::kRefused;
  ReadError read;  // with kReadFailed
};

// True when the data starts with the 37-byte magic text.
[[nodiscard]] bool HasMagic(std::span<const std::uint8_t> data);

// Finds the map records of data that passed the magic test. The scan starts at
// offset 54, so no record overlaps the magic text or the entry count, and goes
// on after the end of each accepted record, so bytes inside a record are never
// taken for a further one.
// `from` lets a caller re-check only the end of a header (never below 54).
[[nodiscard]] ScanResult ScanResBytes(std::span<const std::uint8_t> data, std::size_t from = 54);

// Reads the whole file and scans it. A file shorter than the magic text or
// without it is refused (kRefused), after a read of the magic text alone,
// however large the file is.
[[nodiscard]] Result<LoadedFile, LoadError> LoadResFile(const std::filesystem::path& path);

// Reads a whole ordinary file into memory. A folder, FIFO or device is refused before anything is
// read, without blocking; so is a file larger than `maxBytes`.
[[nodiscard]] Result<std::vector<std::uint8_t>, ReadError> ReadWholeFile(
    const std::filesystem::path& path,
    std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

// Reads the file back in slices and compares it with `pieces`: its identity
// when it holds exactly those bytes, nothing when it differs.
[[nodiscard]] Result<std::optional<FileIdentity>, ReadError> ReadBack(
    const std::filesystem::path& path, Pieces pieces);

}  // namespace tessaly
