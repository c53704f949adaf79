// The one name check and the one way values become an entry.

#include "table/map_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "session/messages.hpp"

namespace tessaly {
namespace {

// Repeats text n times, giving names of an exact byte length, such as 127 two-byte characters for
// 254 GBK bytes.
std::string Times(std::string_view text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

TEST(NameBytes, StoresWhatGbkHoldsInAtMost254BytesWithoutControlCharacters) {
  using K = TableErrorKind;
  // The limit is on GBK bytes, not characters: 127 Chinese characters (254 bytes) pass while
  // adding one letter (255) is refused with count 255; characters GBK lacks and invalid UTF-8 are
  // refused as kNameNotGbk.
  struct Case {
    const char* label;
    std::string name;
    std::string bytes;           // when stored
    std::optional<K> refusal;    // otherwise
    // Only kNameTooLong cases carry a count; the other refusals expect 0.
    std::int64_t byteCount = 0;  // of a name that is too long
  };
  const std::string ce = "\xB2\xE2";  // 测 in GBK
  const Case cases[] = {
      {"Chinese", "测试", "\xB2\xE2\xCA\xD4", {}},
      {"colons", "a:b::::::c:", "a:b::::::c:", {}},
      {"empty", "", "", {}},
      {"blank", " ", " ", {}},
      {"254 ASCII bytes", std::string(254, 'a'), std::string(254, 'a'), {}},
      {"127 two-byte characters", Times("测", 127), Times(ce, 127), {}},
      {"255 ASCII bytes", std::string(255, 'a'), "", K::kNameTooLong, 255},
      {"254 bytes and one more", Times("测", 127) + "a", "", K::kNameTooLong, 255},
      {"256 bytes", std::string(192, 'a') + Times("测", 32), "", K::kNameTooLong, 256},
      {"emoji", "\xF0\x9F\x98\x80", "", K::kNameNotGbk},
      {"euro sign", "地图\xE2\x82\xAC", "", K::kNameNotGbk},
      {"not UTF-8", "\xFF", "", K::kNameNotGbk},
      {"zero byte", std::string("a\0b", 3), "", K::kNameHasControl},
      {"tab", "a\tb", "", K::kNameHasControl},
      {"line feed", "a\nb", "", K::kNameHasControl},
      {"carriage return", "\r", "", K::kNameHasControl},
      {"U+001F", "\x1F", "", K::kNameHasControl},
      {"U+007F", "a\x7F", "", K::kNameHasControl},
      {"control before a length fault", std::string(300, 'a') + "\n", "", K::kNameHasControl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto bytes = NameBytes(c.name);
    if (!c.refusal) {
      ASSERT_TRUE(bytes.ok()) << ErrorText(bytes.error());
      EXPECT_EQ(*bytes, c.bytes);
      continue;
    }
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error(),
              (TableError{.kind = *c.refusal, .field = MapField::kName, .count = c.byteCount}));
  }
}

}  // namespace
}  // namespace tessaly
