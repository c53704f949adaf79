#pragma once

// Which file a path led to and in what state, and the bytes of a file to
// write: what loading, saving and the file system interface all speak of.

#include <cstdint>
#include <span>

namespace tessaly {

// On Linux the device, inode, size and modification time in nanoseconds; on
// Windows the volume serial number, file index, size and last-write time.
// Equal identities mean the same file, unchanged.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  // The same file, whether or not it changed since.
  [[nodiscard]] bool SameFile(const FileIdentity& other) const {
    return volume == other.volume && index == other.index;
  }
};

// The bytes of a file to write, as pieces written one after the other.
using Pieces = std::span<const std::span<const std::uint8_t>>;

}  // namespace tessaly
