/*
 * Keeps a map's game modes as one bit per kGameModes entry. It converts that set to and from the
 * file's mode byte, where each mode's flag is ORed in, and a string of kModeCount '0' or '1'
 * digits.
 */
#include "modes.hpp"

namespace tessaly {
ModeSet::ModeSet(std::initializer_list<bool> modes) {
  std::size_t k = 0;
  for (const bool on : modes) {
    // Values past kModeCount are ignored, and missing ones leave their bits off.
    if (k < kModeCount) bits_.set(k, on);
    ++k;
  }
}

ModeSet ModeSet::FromByte(std::uint8_t modeByte) {
  ModeSet set;
  for (std::size_t k = 0; k < kModeCount; ++k)
    set.bits_.set(k, (modeByte & kGameModes[k].flag) != 0);
  return set;
}

std::optional<ModeSet> ModeSet::FromDigits(std::string_view digits) {
  if (digits.size() != kModeCount) return std::nullopt;
  ModeSet set;
  for (std::size_t k = 0; k < kModeCount; ++k) {
    if (digits[k] != '0' && digits[k] != '1') return std::nullopt;
    set.bits_.set(k, digits[k] == '1');
  }
  return set;
}

std::uint8_t ModeSet::Byte() const {
  std::uint8_t byte = 0;
  for (std::size_t k = 0; k < kModeCount; ++k) {
    if (bits_.test(k)) byte = static_cast<std::uint8_t>(byte | kGameModes[k].flag);
  }
  return byte;
}

std::string ModeSet::Digits() const {
  std::string digits;
  for (std::size_t k = 0; k < kModeCount; ++k) digits += bits_.test(k) ? '1' : '0';
  return digits;
}

}  // namespace tessaly
