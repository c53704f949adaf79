#pragma once

// Why a maps file cannot be read or written, as data: a kind and the values
// that place it (lines, keys, bytes, the map and field). The session's
// messages put it into words.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "table/table_error.hpp"

namespace tessaly {

struct MapsFormat;

// Some lines of a text, from 1: the first few found, and how many there are.
struct LineList {
  std::vector<std::size_t> first;
  std::size_t count = 0;

  friend bool operator==(const LineList&, const LineList&) = default;
};

struct InterchangeError {
  enum class Kind {
    // The file as a whole
    kUnknownExtension,  // the path's extension names no format
    kMixedEncodings,    // lines in UTF-8 (`utf8Lines`) and in GBK (`gbkLines`)
    kMarkBeforeGbk,     // a UTF-8 byte-order mark before GBK text (first at `line`)
    kMarkedUtf8,        // read as GBK, but a byte-order mark says UTF-8 and the text is
    kNotGbk,            // read as GBK: `bytes` at `line`, `column` are no GBK character
    kLooksLikeGbk,      // read as UTF-8, but the text is no UTF-8 and reads as GBK
    kNameNotGbk,        // written as GBK: the map at `position`, `name` has no GBK form
    // JSON
    kJsonSyntax,     // `text`: the parser's account of where and why
    kJsonNoMaps,     // no object with a "maps" array
    kJsonNotObject,  // the map at `position` is no object
    kJsonTooDeep,    // nested deeper than `count` levels
    kJsonKeyTwice,   // `text` twice in one object: of the map at `position`, or 0 for another
    // CSV
    kCsvNotUtf8,         // the text is neither UTF-8 nor GBK
    kCsvUnclosedQuote,   // a quote opened at `line` never closes
    kCsvAfterQuote,      // at `line`, a closing quote is followed by more than , or a line end
    kCsvQuoteInField,    // at `line`, a field not in quotes holds one
    kCsvNoHeader,        // no header row
    kCsvColumnTwice,     // the header names `text` twice
    kCsvMissingColumns,  // the header lacks the columns `keys`
    kCsvFieldCount,      // the row at `line` has `count` fields, the header `expected`
    // A map's values, or their number
    kMapValue,  // `table` says which and why
  };
  Kind kind = Kind::kUnknownExtension;
  // The format of the file, where the words depend on it.
  const MapsFormat* format = nullptr;
  std::size_t line = 0;
  std::size_t column = 0;
  std::size_t position = 0;
  std::size_t count = 0;
  std::size_t expected = 0;
  std::string text;
  std::string bytes;
  std::optional<std::string> name;
  std::vector<std::string> keys;
  LineList utf8Lines;
  LineList gbkLines;
  TableError table;

  friend bool operator==(const InterchangeError&, const InterchangeError&) = default;
};

}  // namespace tessaly
