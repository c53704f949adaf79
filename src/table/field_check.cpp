/*
 * Turns a field's text into its number, refusing it as kNotInRange with the field and its bounds
 * when parsing fails or the value is below low.
 */
#include "field_check.hpp"

#include "resfile/decimal.hpp"

namespace tessaly {

Result<std::uint32_t, TableError> CheckNumber(std::string_view text, const NumberField& field) {
  // The field's high bound is the parse limit, so the upper bound is checked inside ParseDecimal
  // and only the lower one below.
  const auto value = ParseDecimal(text, field.high);
  if (!value || *value < field.low) {
    return Fail(TableError{.kind = TableErrorKind::kNotInRange,
                           .field = field.field,
                           .count = field.high,
                           .low = field.low});
  }
  return static_cast<std::uint32_t>(*value);
}

}  // namespace tessaly
