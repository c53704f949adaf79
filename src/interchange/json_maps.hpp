#pragma once

// The maps as JSON: the document dump --json and export print, and the reader
// of such a document.

#include <string>
#include <string_view>
#include <vector>

#include "interchange/error.hpp"
#include "resfile/result.hpp"
#include "table/document.hpp"
#include "table/map_values.hpp"

namespace tessaly {

// The document of a loaded file, indented by two, with a final line end:
// headerEnd (null when no record was found), entryCount, extraCount and the
// maps in file order with all their fields.
[[nodiscard]] std::string DocumentJsonText(const Document& doc);

// Reads a JSON document with a "maps" array, as DocumentJsonText writes it;
// keys other than those of kFields are ignored. Read as a stream, it refuses
// nesting deeper than a maps file needs, more maps than a table holds and a
// key given twice in one object.
[[nodiscard]] Result<std::vector<MapValues>, InterchangeError> ParseMapsJson(std::string_view text);

}  // namespace tessaly
