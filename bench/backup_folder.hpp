#pragma once

// A file of kManyMaps maps and many backups of it, for the benchmarks of the
// backups list.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "bench_files.hpp"
#include "resfile/save.hpp"
#include "table/document.hpp"

namespace tessaly::bench {

// Meteor.res (NamedMapsFile) and `count` backups of it in the folder `name`
// of the temporary folder, saved a second apart; backup k differs from the
// file in k maps' music, lacks one map and has another moved. Returns the
// path of Meteor.res. `count` is below 3600.
inline std::filesystem::path WriteBackupFolder(const std::string& name, int count) {
  const auto folder = std::filesystem::temp_directory_path() / "tessaly-bench" / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto file = WriteTemp(name + "/Meteor.res", NamedMapsFile());
  const Document doc = std::move(LoadDocument(file)).value();
  for (int k = 1; k <= count; ++k) {
    Document older = doc;
    for (int i = 0; i < k; ++i) {
      MapEntry entry = older.table.Records()[static_cast<std::size_t>(i * 97) % kManyMaps];
      entry.music = static_cast<std::uint8_t>(entry.music + 1);
      older.table.Replace(entry);
    }
    older.table.RemoveRow(static_cast<std::size_t>(k * 131) % (kManyMaps - 1));
    older.table.SwapWithNext(static_cast<std::size_t>(k * 151) % (kManyMaps - 2));
    // Minutes and seconds after 12:00.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2024050112%02d%02d", k / 60 % 60, k % 60);
    WriteTemp(name + "/" + BackupName(stamp, 1, "Meteor.res"), *BuildSaveImage(older));
  }
  return file;
}

}  // namespace tessaly::bench
