#include "table/modes.hpp"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// 64 and 128 name no mode and are dropped, so a save writes back only the
// flags of modes.
TEST(ModeSet, ByteAndDigitsBothWays) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0, "000000"},  {5, "000101"},   {48, "110000"},      {63, "111111"},
      {64, "000000"}, {128, "000000"}, {64 + 48, "110000"}, {255, "111111"}};
  for (const auto& [byte, digits] : cases) {
    const ModeSet modes = ModeSet::FromByte(byte);
    EXPECT_EQ(modes.Digits(), digits) << int(byte);
    EXPECT_EQ(modes.Byte(), byte & 63) << digits;
    EXPECT_EQ(ModeSet::FromDigits(digits), modes) << digits;
  }
  EXPECT_TRUE(ModeSet::FromByte(32).Has(0));
  EXPECT_TRUE(ModeSet::FromByte(1).Has(5));
  EXPECT_EQ((ModeSet{true, false, true}).Digits(), "101000");
}

TEST(ModeSet, DigitsAreOneZeroOrOnePerMode) {
  for (const char* bad : {"", "01010", "0101010", "01a101", "11000 ", "+11000"}) {
    EXPECT_EQ(ModeSet::FromDigits(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tessaly
