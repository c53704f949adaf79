#pragma once

// The fields of a map in a maps file, as both formats read them: their keys,
// their values before they are checked, and the one check of a map.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "interchange/error.hpp"
#include "resfile/result.hpp"
#include "table/map_values.hpp"

namespace tessaly {

// The key of a map field in a maps file ("name", "storyOrder" …).
[[nodiscard]] std::string_view ImportKey(MapField field);

// A value of a maps file before it is checked.
struct RawField {
  enum class Kind {
    kAbsent,  // no such key, a JSON null id, or an empty CSV cell of a number column
    kText,    // a JSON string, or the CSV name cell
    kNumber,  // a JSON integer in decimal, or a CSV cell of a number column
    kOther,   // any other JSON value (a fraction, true, an array …), as written
  };
  Kind kind = Kind::kAbsent;
  std::string text;
};

struct RawMap {
  RawField id, name, model, listFlag, modes, music, storyOrder;
};

// A field of a maps file: its key and the map field it stands for.
struct FieldInfo {
  std::string_view key;
  MapField field;
};
inline constexpr FieldInfo kId{"id", MapField::kId};
inline constexpr FieldInfo kName{"name", MapField::kName};
inline constexpr FieldInfo kModel{"model", MapField::kModel};
inline constexpr FieldInfo kListFlag{"listFlag", MapField::kListFlag};
inline constexpr FieldInfo kModes{"modes", MapField::kModes};
inline constexpr FieldInfo kMusic{"music", MapField::kMusic};
inline constexpr FieldInfo kStoryOrder{"storyOrder", MapField::kStoryOrder};

// The fields in the order of export's columns.
inline constexpr std::array<const FieldInfo*, 7> kFields = {
    &kId, &kName, &kModel, &kListFlag, &kModes, &kMusic, &kStoryOrder};

// The field of `raw` that `field` names.
[[nodiscard]] RawField& FieldOf(RawMap& raw, const FieldInfo& field);
[[nodiscard]] const RawField& FieldOf(const RawMap& raw, const FieldInfo& field);

// The values of the map at `position` (from 1), each checked; a refusal is a
// kMapValue error naming the map, the field's key and the value given.
[[nodiscard]] Result<MapValues, InterchangeError> CheckMap(std::size_t position, const RawMap& raw);

// A refusal of the table (too many maps …) as an error of a maps file.
[[nodiscard]] InterchangeError MapValueError(TableError error);

}  // namespace tessaly
