#pragma once

// The game modes a map is offered in: their names, in the order of the mode
// flags of a record, and the set of modes of one map.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The modes, in the order of their flags: the first is the highest flag of the
// mode byte (32 for six modes), the last is flag 1. Everything that counts or
// names the modes (the mode boxes, digits in exported files, the messages)
// follows this list.
inline constexpr std::array<std::string_view, 6> kModeNames = {"剧情", "死斗", "暗杀",
                                                               "护城", "劫镖", "盟主"};
inline constexpr std::size_t kModeCount = kModeNames.size();
static_assert(kModeCount <= 8, "the modes are the flags of one byte");

class ModeSet {
 public:
  ModeSet() = default;
  // The modes in list order: {true, true} is the first two.
  ModeSet(std::initializer_list<bool> modes);

  // The modes of a record's mode byte; flags above the modes are dropped, so
  // a save writes back only the flags that name a mode.
  [[nodiscard]] static ModeSet FromByte(std::uint8_t modeByte);
  // One '0' or '1' per mode, in list order ("110000"); nothing for any other text.
  [[nodiscard]] static std::optional<ModeSet> FromDigits(std::string_view digits);

  [[nodiscard]] std::uint8_t Byte() const;
  [[nodiscard]] std::string Digits() const;

  [[nodiscard]] bool Has(std::size_t mode) const { return bits_.test(mode); }
  void Set(std::size_t mode, bool on) { bits_.set(mode, on); }

  friend bool operator==(const ModeSet&, const ModeSet&) = default;

 private:
  std::bitset<kModeCount> bits_;  // bit k: mode k of kModeNames
};

}  // namespace tessaly
