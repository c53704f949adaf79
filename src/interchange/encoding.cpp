#include "encoding.hpp"

#include <algorithm>

#include "resfile/gbk.hpp"
#include "resfile/utf8.hpp"

namespace tessaly {
namespace {

InterchangeError Refusal(InterchangeError::Kind kind, const MapsFormat& format) {
  return InterchangeError{.kind = kind, .format = &format};
}

void Note(LineList& lines, std::size_t line) {
  if (lines.count++ < kLinesNamed) lines.first.push_back(line);
}

// The lines of a maps text (after its byte-order mark) that show its
// encoding, from 1: lines that are UTF-8 and hardly anything else, and lines
// that are GBK and no UTF-8. A line that is both UTF-8 and GBK with only
// two-byte sequences ("中" in GBK is D6 D0, a Hebrew letter in UTF-8) shows
// neither; UTF-8 of a Chinese character takes three bytes, and GBK text rarely
// reads as that.
struct LineEncodings {
  LineList utf8;
  LineList gbk;
};

LineEncodings EncodingsOfLines(std::string_view text) {
  LineEncodings found;
  std::size_t line = 1;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == text.npos) end = text.size();
    const std::string_view bytes = text.substr(start, end - start);
    start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);

    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) continue;
    const bool gbk = DecodeGbkText(bytes).ok();
    if (IsUtf8(bytes)) {
      const bool longSequence = std::any_of(
          bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
      if (!longSequence && gbk) continue;
      Note(found.utf8, line);
    } else if (gbk) {
      Note(found.gbk, line);
    }
  }
  return found;
}

// Refuses a text (after its byte-order mark) that has lines in UTF-8 and
// lines in GBK, which no one encoding reads right.
Result<void, InterchangeError> CheckOneEncoding(std::string_view text, const MapsFormat& format) {
  if (IsUtf8(text)) return {};
  LineEncodings lines = EncodingsOfLines(text);
  if (lines.utf8.first.empty() || lines.gbk.first.empty()) return {};
  InterchangeError error = Refusal(InterchangeError::Kind::kMixedEncodings, format);
  error.utf8Lines = std::move(lines.utf8);
  error.gbkLines = std::move(lines.gbk);
  return Fail(std::move(error));
}

// A text after a UTF-8 byte-order mark that is no UTF-8 but GBK: the mark
// says one encoding and the text is in the other.
InterchangeError MarkBeforeGbk(std::string_view text, const MapsFormat& format) {
  const LineEncodings lines = EncodingsOfLines(text);
  InterchangeError error = Refusal(InterchangeError::Kind::kMarkBeforeGbk, format);
  error.line = lines.gbk.first.empty() ? 1 : lines.gbk.first.front();
  return error;
}

}  // namespace

Result<std::string, InterchangeError> DecodeGbkMaps(std::string_view bytes,
                                                    const MapsFormat& format) {
  const bool marked = bytes.starts_with(kUtf8Mark);
  if (marked) {
    bytes.remove_prefix(kUtf8Mark.size());
    if (IsUtf8(bytes)) return Fail(Refusal(InterchangeError::Kind::kMarkedUtf8, format));
  }
  if (auto one = CheckOneEncoding(bytes, format); !one) return Fail(one.error());
  auto text = DecodeGbkText(bytes);
  if (!text) {
    InterchangeError error = Refusal(InterchangeError::Kind::kNotGbk, format);
    error.line = text.error().line;
    error.column = text.error().column;
    error.bytes = text.error().bytes;
    return Fail(std::move(error));
  }
  if (marked) return Fail(MarkBeforeGbk(bytes, format));
  return std::move(text).value();
}

Result<void, InterchangeError> CheckUtf8Maps(std::string_view bytes, const MapsFormat& format) {
  const bool marked = bytes.starts_with(kUtf8Mark);
  if (marked) bytes.remove_prefix(kUtf8Mark.size());
  if (auto one = CheckOneEncoding(bytes, format); !one) return one;
  if (IsUtf8(bytes) || !DecodeGbkText(bytes)) return {};
  if (marked) return Fail(MarkBeforeGbk(bytes, format));
  return Fail(Refusal(InterchangeError::Kind::kLooksLikeGbk, format));
}

Result<std::string, InterchangeError> EncodeGbkMaps(const Document& doc, std::string_view text) {
  // Only the names of a maps file hold characters other than ASCII, and GBK
  // encodes character by character: the text encodes once every name does.
  std::size_t position = 0;
  for (const MapEntry& e : doc.table.Records()) {
    ++position;
    if (!EncodeGbk(e.name)) {
      return Fail(InterchangeError{
          .kind = InterchangeError::Kind::kNameNotGbk, .position = position, .name = e.name});
    }
  }
  auto encoded = EncodeGbk(text);
  if (!encoded) return Fail(InterchangeError{.kind = InterchangeError::Kind::kNameNotGbk});
  return std::move(encoded).value();
}

}  // namespace tessaly
