/*
 * Writes a document's maps as CSV text and reads such text back into checked MapValues. SplitCsv
 * cuts text into rows of fields, each row keeping the line it began on. ParseMapsCsv strips a
 * UTF-8 mark, requires UTF-8, matches header cells to the keys in kFields, and hands each
 * non-empty row to CheckMap as a RawMap with its position counted from 1. Errors carry a Kind and,
 * where one is known, a line.
 */
#include "csv_maps.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "interchange/encoding.hpp"
#include "interchange/map_fields.hpp"
#include "resfile/utf8.hpp"

namespace tessaly {
namespace {

using Kind = InterchangeError::Kind;

InterchangeError AtLine(Kind kind, std::size_t line) {
  return InterchangeError{.kind = kind, .line = line};
}

// A row with no fields at all also counts as empty.
bool IsEmptyRow(const CsvRow& row) {
  return std::all_of(row.fields.begin(), row.fields.end(),
                     [](const std::string& f) { return f.empty(); });
}

// One map as a CSV row, with its line end.
std::string CsvLine(const MapEntry& e) {
  // Only the name and the mode digits pass through CsvField; the numbers never hold a comma or
  // quote.
  return std::to_string(e.mapId) + ',' + CsvField(e.name) + ',' + std::to_string(e.model) + ',' +
         std::to_string(e.listFlag) + ',' + CsvField(e.modes.Digits()) + ',' +
         std::to_string(e.music) + ',' + std::to_string(e.storyOrder) + "\r\n";
}

}  // namespace

std::string CsvField(std::string_view text) {
  // Worked case: say "x" holds quotes, so each quote is doubled and the whole is wrapped, giving
  // "say ""x""".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvText(const Document& doc) {
  std::string csv(kCsvHeader);
  csv += "\r\n";
  for (const MapEntry& e : doc.table.Records()) csv += CsvLine(e);
  return csv;
}

Result<std::vector<CsvRow>, InterchangeError> SplitCsv(std::string_view text) {
  std::vector<CsvRow> rows;
  std::size_t i = 0;
  std::size_t line = 1;
  const std::size_t n = text.size();
  // A lone CR or LF ends a row here; a CRLF pair is consumed as one line end further down.
  const auto atRowEnd = [&] { return i >= n || text[i] == '\r' || text[i] == '\n'; };
  while (i < n) {
    CsvRow row{line, {}};
    for (;;) {
      std::string field;
      if (text[i] == '"') {
        // The line the quote opened on is kept so an unclosed quote is reported there, not at the
        // end of the text.
        const std::size_t openedAt = line;
        ++i;
        for (;;) {
          if (i >= n) return Fail(AtLine(Kind::kCsvUnclosedQuote, openedAt));
          const char c = text[i];
          if (c == '"') {
            // Two quotes in a row inside a quoted field stand for one literal quote; a single
            // quote closes the field.
            if (i + 1 < n && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // A CRLF inside quotes counts once, at its LF, and a lone CR counts too, so lines of
          // later rows stay right.
          if (c == '\n' || (c == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++line;
          field += c;
          ++i;
        }
        // After a closing quote only a comma or a row end may follow; "a"b fails here.
        if (!atRowEnd() && text[i] != ',') return Fail(AtLine(Kind::kCsvAfterQuote, line));
      } else {
        while (!atRowEnd() && text[i] != ',') {
          if (text[i] == '"') return Fail(AtLine(Kind::kCsvQuoteInField, line));
          field += text[i++];
        }
      }
      row.fields.push_back(std::move(field));
      if (i < n && text[i] == ',') {
        ++i;
        // A comma before a line end needs no such step: the loop goes on, reads an empty field at
        // the row end and then breaks.
        if (i >= n) row.fields.emplace_back();  // "a," at the very end: a last empty field
        if (i >= n) break;
        continue;
      }
      break;
    }
    if (i < n) {
      if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++i;
      ++line;
    }
    // Blank lines after the header are skipped anyway; not keeping them holds
    // memory to the rows that count, which no valid file has more than
    // 65535 of.
    if (!rows.empty() && row.fields.size() == 1 && row.fields[0].empty()) continue;
    // Stored rows include the header, so the text may hold the header and kMaxEntries further rows
    // before it is refused as too many maps.
    if (rows.size() > kMaxEntries) {
      return Fail(MapValueError(TableError{.kind = TableErrorKind::kTooManyMaps}));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::vector<MapValues>, InterchangeError> ParseMapsCsv(std::string_view text) {
  // The mark is removed before the UTF-8 check and the split, so the first header cell matches its
  // key.
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  if (!IsUtf8(text)) return Fail(InterchangeError{.kind = Kind::kCsvNotUtf8});
  auto rows = SplitCsv(text);
  if (!rows) return Fail(rows.error());
  if (rows->empty() || IsEmptyRow(rows->front())) {
    return Fail(InterchangeError{.kind = Kind::kCsvNoHeader});
  }

  const CsvRow& header = rows->front();
  std::array<std::optional<std::size_t>, kFields.size()> column{};
  for (std::size_t c = 0; c < header.fields.size(); ++c) {
    for (std::size_t f = 0; f < kFields.size(); ++f) {
      // Matching is exact, case included; a cell that matches no key is an ignored column.
      if (header.fields[c] != kFields[f]->key) continue;
      if (column[f]) {
        return Fail(InterchangeError{.kind = Kind::kCsvColumnTwice, .text = header.fields[c]});
      }
      column[f] = c;
    }
  }
  std::vector<std::string> missing;
  for (std::size_t f = 0; f < kFields.size(); ++f) {
    // Every field but the id must have a column, and all that lack one are named together.
    if (kFields[f] != &kId && !column[f]) missing.emplace_back(kFields[f]->key);
  }
  if (!missing.empty()) {
    return Fail(InterchangeError{.kind = Kind::kCsvMissingColumns, .keys = std::move(missing)});
  }

  std::vector<MapValues> maps;
  std::size_t position = 0;
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const CsvRow& row = (*rows)[r];
    if (IsEmptyRow(row)) continue;
    // Example: a header of 7 cells and a row of 6 fields fails with the row's line, 6 and 7.
    if (row.fields.size() != header.fields.size()) {
      return Fail(InterchangeError{.kind = Kind::kCsvFieldCount,
                                   .line = row.line,
                                   .count = row.fields.size(),
                                   .expected = header.fields.size()});
    }
    // Only rows that are not empty advance the position, so a blank row does not shift the
    // positions named in errors.
    ++position;
    RawMap raw;
    for (std::size_t f = 0; f < kFields.size(); ++f) {
      if (!column[f]) continue;
      const std::string& cell = row.fields[*column[f]];
      RawField& target = FieldOf(raw, *kFields[f]);
      // The name is always set as text, even when empty; another empty cell leaves its field as
      // RawMap has it.
      if (kFields[f] == &kName) {
        target = {RawField::Kind::kText, cell};
      } else if (!cell.empty()) {
        target = {RawField::Kind::kNumber, cell};
      }
    }
    // CheckMap checks the row's values; the first map that fails stops the whole import.
    auto values = CheckMap(position, raw);
    if (!values) return Fail(values.error());
    maps.push_back(std::move(values).value());
  }
  return maps;
}

}  // namespace tessaly
