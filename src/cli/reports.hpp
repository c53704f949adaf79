#pragma once

// What diff and backups print: the differences of two files, and the list of
// a file's backups, as text for people and as JSON for programs.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "table/backup_list.hpp"
#include "table/document.hpp"
#include "table/table_diff.hpp"

namespace tessaly::cli {

// The text of diff is DiffText of session/messages.hpp.
[[nodiscard]] nlohmann::ordered_json DiffJson(const Document& oldDoc, const Document& newDoc,
                                              const TableDiff& diff, bool headerDiffers);

[[nodiscard]] nlohmann::ordered_json BackupsJson(const Document& file,
                                                 const std::vector<std::filesystem::path>& folders,
                                                 const std::vector<BackupState>& backups);

}  // namespace tessaly::cli
