#pragma once

// The formats the maps are exported to and imported from, in one list, and
// the encodings such a file may be in.

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/error.hpp"
#include "resfile/result.hpp"
#include "table/document.hpp"
#include "table/map_values.hpp"

namespace tessaly {

enum class Encoding { kUtf8, kGbk };

struct EncodingName {
  std::string_view name;
  Encoding encoding;
};
// The names an encoding is given by, lower case: utf-8, utf8, gbk, cp936.
inline constexpr std::array<EncodingName, 4> kEncodingNames = {{{"utf-8", Encoding::kUtf8},
                                                                {"utf8", Encoding::kUtf8},
                                                                {"gbk", Encoding::kGbk},
                                                                {"cp936", Encoding::kGbk}}};

// The encoding of one of kEncodingNames, in any case.
[[nodiscard]] std::optional<Encoding> EncodingNamed(std::string_view name);

// A file format of the maps.
struct MapsFormat {
  std::string_view name;                         // "json": what the user names it by
  std::string_view label;                        // "JSON": what messages call a file of it
  std::span<const std::string_view> extensions;  // lower case, with the dot
  bool utf8Mark = false;  // written in UTF-8, it starts with a byte-order mark
  // The maps of a document as UTF-8 text, without a byte-order mark.
  std::string (*write)(const Document& doc) = nullptr;
  // The maps of UTF-8 text (after a byte-order mark, if any), each checked.
  Result<std::vector<MapValues>, InterchangeError> (*read)(std::string_view text) = nullptr;
};

// Every format, the first being the one used when none is named.
[[nodiscard]] std::span<const MapsFormat> MapsFormats();

// The format called `name` (in any case), or null.
[[nodiscard]] const MapsFormat* FormatNamed(std::string_view name);

// The format whose extension `path` has (in any case); refused as
// kUnknownExtension otherwise.
[[nodiscard]] Result<const MapsFormat*, InterchangeError> FormatOfPath(
    const std::filesystem::path& path);

// The file `format` makes of the maps of `doc` in `encoding`. In GBK, refused
// (kNameNotGbk) for the first map whose name GBK cannot hold (a name whose
// loaded bytes were no GBK).
[[nodiscard]] Result<std::string, InterchangeError> WriteMaps(const Document& doc,
                                                              const MapsFormat& format,
                                                              Encoding encoding);

// The maps of a file in `format` and `encoding`. Before the format reads it,
// the text must be in that encoding alone (see CheckUtf8Maps and DecodeGbkMaps
// of interchange/encoding.hpp).
[[nodiscard]] Result<std::vector<MapValues>, InterchangeError> ReadMaps(std::string_view bytes,
                                                                        const MapsFormat& format,
                                                                        Encoding encoding);

}  // namespace tessaly
