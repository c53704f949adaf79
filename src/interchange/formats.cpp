/*
 * Keeps the one list of map formats and sends export and import through it. A format is picked by
 * name or by a path's extension, both compared after lowering ASCII letters. WriteMaps renders the
 * format's UTF-8 text, then either re-encodes it as GBK or puts a byte-order mark before it.
 * ReadMaps first checks or decodes the bytes, so the format's reader is only handed UTF-8.
 */
#include "formats.hpp"

#include <algorithm>

#include "interchange/csv_maps.hpp"
#include "interchange/encoding.hpp"
#include "interchange/json_maps.hpp"
#include "resfile/text_path.hpp"

namespace tessaly {
namespace {

// Lowers only A to Z, so matching does not depend on the locale; bytes at 0x80 and up pass
// unchanged, e.g. "CSV" becomes "csv".
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return lower;
}

constexpr std::string_view kJsonExtensions[] = {".json"};
constexpr std::string_view kCsvExtensions[] = {".csv"};

// Every format of the maps; the first is the default.
const MapsFormat kFormats[] = {
    {.name = "json",
     .label = "JSON",
     .extensions = kJsonExtensions,
     .utf8Mark = false,
     .write = DocumentJsonText,
     .read = ParseMapsJson},
    {.name = "csv",
     .label = "CSV",
     .extensions = kCsvExtensions,
     .utf8Mark = true,
     .write = CsvText,
     .read = ParseMapsCsv},
};

}  // namespace

std::optional<Encoding> EncodingNamed(std::string_view name) {
  const std::string lower = Lower(name);
  for (const EncodingName& e : kEncodingNames) {
    if (e.name == lower) return e.encoding;
  }
  return std::nullopt;
}

std::span<const MapsFormat> MapsFormats() { return kFormats; }

const MapsFormat* FormatNamed(std::string_view name) {
  const std::string lower = Lower(name);
  for (const MapsFormat& format : kFormats) {
    if (format.name == lower) return &format;
  }
  return nullptr;
}

// The extension is compared with its dot, so "maps.JSON" gives ".json" and finds the JSON format;
// a path with no extension gives an empty string, matches nothing and is refused.
Result<const MapsFormat*, InterchangeError> FormatOfPath(const std::filesystem::path& path) {
  const std::string extension = Lower(PathToUtf8(path.extension()));
  for (const MapsFormat& format : kFormats) {
    for (const std::string_view known : format.extensions) {
      if (known == extension) return &format;
    }
  }
  return Fail(InterchangeError{.kind = InterchangeError::Kind::kUnknownExtension});
}

Result<std::string, InterchangeError> WriteMaps(const Document& doc, const MapsFormat& format,
                                                Encoding encoding) {
  const std::string text = format.write(doc);
  // A GBK file never gets the byte-order mark, even for a format with utf8Mark set, and names GBK
  // cannot hold are refused here.
  if (encoding == Encoding::kGbk) return EncodeGbkMaps(doc, text);
  return format.utf8Mark ? std::string(kUtf8Mark) + text : text;
}

Result<std::vector<MapValues>, InterchangeError> ReadMaps(std::string_view bytes,
                                                          const MapsFormat& format,
                                                          Encoding encoding) {
  // GBK bytes are decoded to UTF-8 first, so format.read always parses UTF-8; UTF-8 bytes go to
  // the reader as they are, mark included, once CheckUtf8Maps has let them through.
  if (encoding == Encoding::kGbk) {
    const auto text = DecodeGbkMaps(bytes, format);
    if (!text) return Fail(text.error());
    return format.read(*text);
  }
  if (auto checked = CheckUtf8Maps(bytes, format); !checked) return Fail(checked.error());
  return format.read(bytes);
}

}  // namespace tessaly
