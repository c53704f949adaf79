/*
 * Turns the raw fields of an imported map into checked MapValues, and ties each FieldInfo to its
 * RawMap member. MapChecker checks fields in a fixed order: id, name, model, listFlag, modes,
 * music, storyOrder. It stops at the first refusal and records it in error_. Refused wraps error_
 * as a kMapValue InterchangeError carrying the map's position and name.
 */
#include "map_fields.hpp"

#include <optional>
#include <utility>

#include "table/field_check.hpp"

namespace tessaly {
namespace {

// Fields are matched by the address of the FieldInfo constants, so any field not listed,
// kStoryOrder among them, falls through to storyOrder.
RawField RawMap::*MemberOf(const FieldInfo& field) {
  if (&field == &kId) return &RawMap::id;
  if (&field == &kName) return &RawMap::name;
  if (&field == &kModel) return &RawMap::model;
  if (&field == &kListFlag) return &RawMap::listFlag;
  if (&field == &kModes) return &RawMap::modes;
  if (&field == &kMusic) return &RawMap::music;
  return &RawMap::storyOrder;
}

// Checks the values of one map, field by field in a fixed order.
class MapChecker {
 public:
  // The name is kept only when it is text, so that refusals of later fields can name the map; a
  // name of another kind leaves none.
  MapChecker(std::size_t position, const RawMap& raw) : raw_(raw), position_(position) {
    if (raw.name.kind == RawField::Kind::kText) name_ = raw.name.text;
  }

  Result<MapValues, InterchangeError> Check() {
    MapValues values;
    // An absent id is allowed and leaves values.id unset; every other field must be present.
    if (raw_.id.kind != RawField::Kind::kAbsent) {
      const auto id = Number(kId, kIdField);
      if (!id) return Refused();
      values.id = *id;
    }
    if (raw_.name.kind == RawField::Kind::kAbsent) {
      error_ = About(TableErrorKind::kFieldMissing, kName);
      return Refused();
    }
    if (raw_.name.kind != RawField::Kind::kText) {
      error_ = Given(About(TableErrorKind::kNotText, kName), raw_.name);
      return Refused();
    }
    values.name = raw_.name.text;
    const auto model = Number(kModel, kModelField);
    if (!model) return Refused();
    values.model = static_cast<std::uint16_t>(*model);
    const auto listFlag = Number(kListFlag, kListFlagField);
    if (!listFlag) return Refused();
    values.listFlag = static_cast<std::uint8_t>(*listFlag);
    const auto modes = Modes();
    if (!modes) return Refused();
    values.modes = *modes;
    const auto music = Number(kMusic, kMusicField);
    if (!music) return Refused();
    values.music = static_cast<std::uint8_t>(*music);
    const auto story = Number(kStoryOrder, kStoryField);
    if (!story) return Refused();
    values.storyOrder = static_cast<std::uint8_t>(*story);
    return values;
  }

 private:
  // Wraps whatever error_ holds, so each failing check sets error_ before Refused is called.
  Failure<InterchangeError> Refused() const { return Fail(MapValueError(error_)); }

  // Adds the import key and the map's position and name, so a message can say which map and
  // column.
  [[nodiscard]] TableError Placed(TableError error, const FieldInfo& field) const {
    error.key = std::string(field.key);
    return AtMap(std::move(error), position_, name_);
  }

  [[nodiscard]] TableError About(TableErrorKind kind, const FieldInfo& field) const {
    return Placed(TableError{.kind = kind, .field = field.field}, field);
  }

  [[nodiscard]] static TableError Given(TableError error, const RawField& raw) {
    error.given = raw.text;
    error.givenAsText = raw.kind == RawField::Kind::kText;
    return error;
  }

  // A number CheckNumber takes; a JSON string is the wrong type even when it
  // holds digits, and is refused as CheckNumber refuses an empty text.
  std::optional<std::uint32_t> Number(const FieldInfo& field, const NumberField& rule) {
    // Only a JSON number reaches CheckNumber as its text; any other kind is passed as empty text
    // and refused. Given then records the raw text and whether it was a string, so "12" given as a
    // string is reported as text.
    const RawField& raw = FieldOf(raw_, field);
    if (raw.kind == RawField::Kind::kAbsent) {
      error_ = About(TableErrorKind::kFieldMissing, field);
      return std::nullopt;
    }
    const auto value = CheckNumber(raw.kind == RawField::Kind::kNumber ? raw.text : "", rule);
    if (value) return *value;
    error_ = Given(Placed(value.error(), field), raw);
    return std::nullopt;
  }

  // One '0'/'1' per mode; fewer are padded on the left, since spreadsheet
  // programs turn 000101 into 101.
  std::optional<ModeSet> Modes() {
    const RawField& raw = raw_.modes;
    if (raw.kind == RawField::Kind::kAbsent) {
      error_ = About(TableErrorKind::kFieldMissing, kModes);
      return std::nullopt;
    }
    const bool digits = raw.kind == RawField::Kind::kText || raw.kind == RawField::Kind::kNumber;
    // Text or a number of 1 to kModeCount digits is padded with zeros on the left; with six modes,
    // 101 becomes 000101 before FromDigits checks it. Empty or longer values are refused as
    // invalid modes.
    if (digits && !raw.text.empty() && raw.text.size() <= kModeCount) {
      if (const auto modes =
              ModeSet::FromDigits(std::string(kModeCount - raw.text.size(), '0') + raw.text)) {
        return modes;
      }
    }
    error_ = Given(About(TableErrorKind::kModesInvalid, kModes), raw);
    return std::nullopt;
  }

  const RawMap& raw_;
  std::size_t position_;
  std::optional<std::string> name_;
  TableError error_;
};

}  // namespace

// A field missing from kFields gives an empty key.
std::string_view ImportKey(MapField field) {
  for (const FieldInfo* info : kFields) {
    if (info->field == field) return info->key;
  }
  return {};
}

RawField& FieldOf(RawMap& raw, const FieldInfo& field) { return raw.*MemberOf(field); }

const RawField& FieldOf(const RawMap& raw, const FieldInfo& field) { return raw.*MemberOf(field); }

Result<MapValues, InterchangeError> CheckMap(std::size_t position, const RawMap& raw) {
  return MapChecker(position, raw).Check();
}

InterchangeError MapValueError(TableError error) {
  return InterchangeError{.kind = InterchangeError::Kind::kMapValue, .table = std::move(error)};
}

}  // namespace tessaly
