#pragma once

// The checks of the encoding of a maps file before its format reads it.

#include <string>
#include <string_view>

#include "interchange/error.hpp"
#include "interchange/formats.hpp"
#include "resfile/result.hpp"

namespace tessaly {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// At most this many lines of each encoding are kept in a LineList.
inline constexpr std::size_t kLinesNamed = 3;

// A maps file in GBK as UTF-8, decoded by the rules of map names in
// Meteor.res. Refused: a byte sequence GBK lacks (kNotGbk, with its line and
// column); a UTF-8 byte-order mark (kMarkedUtf8 before UTF-8, kMarkBeforeGbk
// before GBK); lines in UTF-8 and lines in GBK (kMixedEncodings).
[[nodiscard]] Result<std::string, InterchangeError> DecodeGbkMaps(std::string_view bytes,
                                                                  const MapsFormat& format);

// A maps file meant as UTF-8 that is no UTF-8 but reads as GBK is refused
// (kLooksLikeGbk, or kMarkBeforeGbk after a byte-order mark); so is one with
// some lines in UTF-8 (with a character of three or more bytes, or no GBK)
// and others in GBK and no UTF-8 (kMixedEncodings). Anything else is left to
// the format.
[[nodiscard]] Result<void, InterchangeError> CheckUtf8Maps(std::string_view bytes,
                                                           const MapsFormat& format);

// UTF-8 text of `doc`'s maps in GBK; refused as WriteMaps says.
[[nodiscard]] Result<std::string, InterchangeError> EncodeGbkMaps(const Document& doc,
                                                                  std::string_view text);

}  // namespace tessaly
