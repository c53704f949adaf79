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

// A game mode: its name and its flag in a record's mode byte.
struct GameMode {
  std::string_view name;
  std::uint8_t flag;
};

// The modes in the order the window, exported files (one digit each) and
// messages show them. Everything that counts or names the modes follows this
// list; a new mode takes a flag of its own (64 or 128).
inline constexpr std::array<GameMode, 6> kGameModes = {
    {{"剧情", 32}, {"死斗", 16}, {"暗杀", 8}, {"护城", 4}, {"劫镖", 2}, {"盟主", 1}}};
inline constexpr std::size_t kModeCount = kGameModes.size();

class ModeSet {
 public:
  ModeSet() = default;
  // The modes in list order: {true, true} is the first two.
  ModeSet(std::initializer_list<bool> modes);

  // The modes of a record's mode byte; flags of no mode are dropped, so a
  // save writes back only the flags that name a mode.
  [[nodiscard]] static ModeSet FromByte(std::uint8_t modeByte);
  // One '0' or '1' per mode, in list order ("110000"); nothing for any other text.
  [[nodiscard]] static std::optional<ModeSet> FromDigits(std::string_view digits);

  [[nodiscard]] std::uint8_t Byte() const;
  [[nodiscard]] std::string Digits() const;

  [[nodiscard]] bool Has(std::size_t mode) const { return bits_.test(mode); }
  void Set(std::size_t mode, bool on) { bits_.set(mode, on); }

  friend bool operator==(const ModeSet&, const ModeSet&) = default;

 private:
  std::bitset<kModeCount> bits_;  // bit k: mode k of kGameModes
};

}  // namespace tessaly
