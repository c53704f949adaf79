#pragma once

// The maps as CSV (RFC 4180): one row per map under a header row of the keys.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/error.hpp"
#include "resfile/result.hpp"
#include "table/document.hpp"
#include "table/map_values.hpp"

namespace tessaly {

// The header row export writes and import expects (id may be left out).
inline constexpr std::string_view kCsvHeader = "id,name,model,listFlag,modes,music,storyOrder";

// The maps of a loaded file: the header kCsvHeader, one row per map in file
// order, CRLF line ends, and RFC 4180 quoting (a field holding a comma, a
// quote, CR or LF is put in quotes, with inner quotes doubled).
[[nodiscard]] std::string CsvText(const Document& doc);

// One CSV field, quoted when RFC 4180 needs it.
[[nodiscard]] std::string CsvField(std::string_view text);

struct CsvRow {
  std::size_t line = 0;  // where the row starts, from 1
  std::vector<std::string> fields;
};

// Splits RFC 4180 text into rows of fields. A row ends at CRLF, LF or CR
// outside quotes; a line end inside quotes is part of the field as it
// stands. Blank lines after the first row are left out; more rows than a
// table holds maps are refused.
[[nodiscard]] Result<std::vector<CsvRow>, InterchangeError> SplitCsv(std::string_view text);

// Reads CSV as CsvText writes it, with or without a byte-order mark, with
// CRLF, LF or CR line ends. Columns are found by the header's names, in any
// order; other columns are ignored; rows that are wholly empty are skipped.
[[nodiscard]] Result<std::vector<MapValues>, InterchangeError> ParseMapsCsv(std::string_view text);

}  // namespace tessaly
