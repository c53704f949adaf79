/*
 * Builds the JSON that the diff and backups commands print. DiffJson turns the positions of a
 * TableDiff, which count from 1, into entries of the old and new tables at row p - 1, and for each
 * changed field reads the value from both entries through FieldValue under the key FieldKey gives.
 * BackupsJson lists the folders searched and, for each backup, its file facts beside the figures
 * of its comparison. Keys appear in the order they are set, since ordered_json is used.
 */
#include "reports.hpp"

#include "interchange/map_fields.hpp"
#include "resfile/text_path.hpp"
#include "resfile/utf8.hpp"
#include "session/messages.hpp"

namespace tessaly::cli {
namespace {

using Json = nlohmann::ordered_json;

// The key of a changed field in JSON: the import file's key, or the mode's name.
std::string FieldKey(const FieldChange& change) {
  // A mode change is keyed by that mode's name, taken from kGameModes at change.mode, so a map
  // with two changed modes gives two entries with different keys.
  if (change.field == MapField::kModes) return std::string(kGameModes[change.mode].name);
  return std::string(ImportKey(change.field));
}

// For modes this yields only the one mode the change names, as true or false, not the whole set.
Json FieldValue(const MapEntry& entry, const FieldChange& change) {
  switch (change.field) {
    case MapField::kName:
      return entry.name;
    case MapField::kModel:
      return entry.model;
    case MapField::kMusic:
      return entry.music;
    case MapField::kStoryOrder:
      return entry.storyOrder;
    case MapField::kListFlag:
      return entry.listFlag;
    case MapField::kModes:
      return entry.modes.Has(change.mode);
    case MapField::kNone:
    case MapField::kId:
      break;  // a difference never names these
  }
  // kNone and kId, and any value outside the enum, fall through to null.
  return nullptr;
}

Json MapJson(std::size_t position, const MapEntry& entry) {
  return Json{{"position", position}, {"name", entry.name}};
}

}  // namespace

Json DiffJson(const Document& oldDoc, const Document& newDoc, const TableDiff& diff,
              bool headerDiffers) {
  const MapTable& before = oldDoc.table;
  const MapTable& after = newDoc.table;
  Json root;
  root["old"] = PathToUtf8(oldDoc.resPath);
  root["new"] = PathToUtf8(newDoc.resPath);
  // The files are equal only when neither the maps nor the header differ; identical maps with
  // headerDiffers true still give false.
  root["equal"] = diff.Equal() && !headerDiffers;
  root["summary"] = DiffSummary(diff, headerDiffers);
  root["headerDiffers"] = headerDiffers;
  root["added"] = Json::array();
  for (const std::size_t p : diff.added)
    root["added"].push_back(MapJson(p, after.EntryAtRow(p - 1)));
  root["removed"] = Json::array();
  for (const std::size_t p : diff.removed) {
    root["removed"].push_back(MapJson(p, before.EntryAtRow(p - 1)));
  }
  root["moved"] = Json::array();
  for (const MovedMap& m : diff.moved) {
    // A moved map is named from the old table at its old position.
    root["moved"].push_back({{"oldPosition", m.oldPosition},
                             {"newPosition", m.newPosition},
                             {"name", before.EntryAtRow(m.oldPosition - 1).name}});
  }
  root["changed"] = Json::array();
  for (const ChangedMap& c : diff.changed) {
    // A changed map is looked up in each table at its own position, and it is reported under its
    // old name.
    const MapEntry& was = before.EntryAtRow(c.oldPosition - 1);
    const MapEntry& now = after.EntryAtRow(c.newPosition - 1);
    Json fields = Json::array();
    for (const FieldChange& f : c.fields) {
      fields.push_back(
          {{"field", FieldKey(f)}, {"old", FieldValue(was, f)}, {"new", FieldValue(now, f)}});
    }
    root["changed"].push_back({{"oldPosition", c.oldPosition},
                               {"newPosition", c.newPosition},
                               {"name", was.name},
                               {"fields", std::move(fields)}});
  }
  return root;
}

Json BackupsJson(const Document& file, const std::vector<std::filesystem::path>& folders,
                 const std::vector<BackupState>& backups) {
  Json root;
  root["file"] = PathToUtf8(file.resPath);
  root["maps"] = file.table.DisplayCount();
  root["folders"] = Json::array();
  for (const auto& folder : folders) root["folders"].push_back(PathToUtf8(folder));
  root["backups"] = Json::array();
  for (const BackupState& b : backups) {
    Json item;
    item["path"] = PathToUtf8(b.file.path);
    item["time"] = BackupTimeText(b.file);
    item["stamp"] = b.file.stamp;
    item["sequence"] = b.file.sequence;
    item["size"] = b.file.size;
    // The file it was made from is the one asked about; false: of unknown origin.
    item["knownOrigin"] = b.file.knownOrigin;
    // Any maker other than save or restore is written as null.
    item["madeBy"] = b.file.madeBy == BackupMaker::kSave      ? Json("save")
                     : b.file.madeBy == BackupMaker::kRestore ? Json("restore")
                                                              : Json(nullptr);
    item["error"] = b.error ? Json(BackupErrorText(*b.error)) : Json(nullptr);
    // When the backup carries an error, every comparison figure below becomes null instead of a
    // number, so a reader sees the error and no counts.
    const auto known = [&](auto value) { return b.error ? Json(nullptr) : Json(value); };
    item["maps"] = known(b.maps);
    item["added"] = known(b.added);
    item["removed"] = known(b.removed);
    item["changed"] = known(b.changed);
    item["moved"] = known(b.moved);
    item["headerDiffers"] = known(b.headerDiffers);
    item["difference"] = known(b.summary);
    root["backups"].push_back(std::move(item));
  }
  return root;
}

}  // namespace tessaly::cli
