#pragma once

// The number fields of a map and the one check of their text, shared by the
// edit area and import: decimal digits (leading zeros allowed) within the
// field's range.

#include <cstdint>
#include <string_view>

#include "resfile/result.hpp"
#include "table/table_error.hpp"

namespace tessaly {

inline constexpr std::uint32_t kModelLimit = 65535;
inline constexpr std::uint32_t kMusicLimit = 255;
inline constexpr std::uint32_t kStoryLimit = 255;

struct NumberField {
  MapField field = MapField::kNone;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};

// A map id that an import file names (the edit area's is never typed).
inline constexpr NumberField kIdField{MapField::kId, 1, 0xFFFFFFFFU};
inline constexpr NumberField kModelField{MapField::kModel, 0, kModelLimit};
inline constexpr NumberField kListFlagField{MapField::kListFlag, 0, 255};
inline constexpr NumberField kMusicField{MapField::kMusic, 0, kMusicLimit};
inline constexpr NumberField kStoryField{MapField::kStoryOrder, 0, kStoryLimit};

// The value of `text` as `field`: refused as kNotInRange (with the field and
// its bounds) for an empty text, any character but a digit, or a value
// outside low - high.
[[nodiscard]] Result<std::uint32_t, TableError> CheckNumber(std::string_view text,
                                                            const NumberField& field);

}  // namespace tessaly
