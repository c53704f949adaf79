// tessaly-cli backups over many backups of the largest table, and the table
// comparison under it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "backup_folder.hpp"
#include "bench_files.hpp"
#include "cli/commands.hpp"
#include "resfile/save.hpp"
#include "table/document.hpp"
#include "table/table_diff.hpp"

namespace tessaly::bench {
namespace {

constexpr int kBackupCount = 200;

struct BackupFolder {
  std::filesystem::path folder;
  std::filesystem::path file;
};

const BackupFolder& Folder() {
  static const BackupFolder made = [] {
    const auto file = WriteBackupFolder("backups", kBackupCount);
    return BackupFolder{file.parent_path(), file};
  }();
  return made;
}

void BM_Backups200Of32767Maps(benchmark::State& state) {
  const BackupFolder& made = Folder();
  const SaveEnvironment env{RealFileSystem(), SystemClock(), made.folder, made.folder};
  std::size_t lines = 0;
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    if (cli::Backups(made.file, false, env, out, err) != cli::kExitOk) {
      state.SkipWithError(err.str().c_str());
      break;
    }
    const std::string text = out.str();
    lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  state.counters["backups"] = static_cast<double>(lines);
}

void BM_CompareTables32767Maps(benchmark::State& state) {
  const BackupFolder& made = Folder();
  const Document now = std::move(LoadDocument(made.file)).value();
  const auto older = LoadDocument(made.folder / BackupName("20240501120140", 1, "Meteor.res"));
  const TableIndex index(now.table);
  for (auto _ : state) benchmark::DoNotOptimize(CompareTables(older->table, index));
}

// The largest table where no name is unique (four names in turn), against
// itself with the first map deleted and the last one's music changed: no map
// is matched by name, and the maps between the two ends are too many to align.
void BM_CompareTables32767MapsWithoutUniqueNames(benchmark::State& state) {
  Document now = std::move(LoadDocument(Folder().file)).value();
  for (std::size_t row = 0; row < now.table.DisplayCount(); ++row) {
    MapEntry entry = now.table.EntryAtRow(row);
    entry.name = "地图" + std::to_string(row % 4);
    entry.loadedNameBytes.reset();
    now.table.Replace(entry);
  }
  Document older = now;
  older.table.RemoveRow(0);
  MapEntry last = older.table.EntryAtRow(older.table.DisplayCount() - 1);
  last.music = static_cast<std::uint8_t>(last.music + 1);
  older.table.Replace(last);
  const TableIndex index(now.table);
  for (auto _ : state) benchmark::DoNotOptimize(CompareTables(older.table, index));
}

BENCHMARK(BM_Backups200Of32767Maps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompareTables32767Maps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareTables32767MapsWithoutUniqueNames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly::bench

BENCHMARK_MAIN();
