/*
 * Checks that CheckNumber accepts only plain ASCII decimal digits whose value lies within the
 * given field's low and high bounds, returning that value or a kNotInRange error built from the
 * field.
 */
#include "table/field_check.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly {
namespace {

TEST(CheckNumber, DigitsWithinTheFieldsBoundsOnly) {
  // Leading zeros are accepted (00012 gives 12), while signs, spaces, exponents, a full-width
  // digit, empty text and values past 32 bits are refused; for the id field even 0 is below range.
  const struct {
    const char* text;
    NumberField field;
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"0", kModelField, 0},
      {"00012", kModelField, 12},
      {"65535", kModelField, 65535},
      {"65536", kModelField, std::nullopt},
      {"99999999999999999999999", kModelField, std::nullopt},
      {"256", kMusicField, std::nullopt},
      {"0", kIdField, std::nullopt},
      {"1", kIdField, 1},
      {"4294967295", kIdField, 4294967295U},
      {"4294967296", kIdField, std::nullopt},
      {"", kStoryField, std::nullopt},
      {"+1", kStoryField, std::nullopt},
      {"-0", kStoryField, std::nullopt},
      {" 5", kStoryField, std::nullopt},
      {"5 ", kStoryField, std::nullopt},
      {"1e2", kStoryField, std::nullopt},
      {"５", kStoryField, std::nullopt},  // a full-width digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto checked = CheckNumber(c.text, c.field);
    // A case expects success exactly when it carries a value, so an unexpected refusal and an
    // unexpected acceptance both stop here.
    ASSERT_EQ(checked.ok(), c.value.has_value());
    if (checked.ok()) {
      EXPECT_EQ(*checked, *c.value);
    } else {
      // Every refusal, whether from a bad character or from a value outside the bounds, is the
      // same error, carrying the field's high bound as count and its low bound.
      EXPECT_EQ(checked.error(), (TableError{.kind = TableErrorKind::kNotInRange,
                                             .field = c.field.field,
                                             .count = c.field.high,
                                             .low = c.field.low}));
    }
  }
}

}  // namespace
}  // namespace tessaly
