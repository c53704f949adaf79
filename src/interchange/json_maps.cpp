/*
 * Writes a loaded document as indented JSON and reads maps back from such JSON. Reading runs
 * nlohmann's SAX parser over MapsReader, which tracks nesting depth: 1 is the root object, 2 the
 * "maps" array, 3 one map object and 4 a container inside a map field. Scalars at depth 3 go into
 * the current RawMap's field named by the last key; containers there become a short preview text
 * so messages can show what was given. ParseMapsJson then hands each RawMap in order to CheckMap
 * and stops at the first refusal.
 */
#include "json_maps.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <utility>

#include "interchange/map_fields.hpp"
#include "resfile/format.hpp"

namespace tessaly {
namespace {

using Kind = InterchangeError::Kind;

std::string ParseErrorText(const nlohmann::detail::exception& e) {
  // what() starts with "[json.exception.parse_error.101] "; the rest says where and why.
  std::string_view text = e.what();
  if (const auto end = text.find("] "); text.starts_with("[json.") && end != text.npos) {
    text.remove_prefix(end + 2);
  }
  return std::string(text);
}

// Deeper than any value of a map file needs ({"maps": [{"note": [ … ]}]}).
constexpr std::size_t kMaxJsonDepth = 8;

// Reads a map file as a stream of JSON events straight into raw maps, so
// that memory follows the maps, not the size or shape of the text, and no
// value is ever rebuilt (or printed) recursively. Refuses nesting deeper than
// a map file needs, more maps than a file holds, and a key given twice in
// one object (a parser building a document would keep the last silently).
class MapsReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Raw maps in document order; the last one is the map being filled while depth is 3 or more.
  std::vector<RawMap> maps;
  // Set by the first refusal; a handler that sets it returns false, which stops the parse.
  std::optional<InterchangeError> error;
  // Set as soon as the "maps" array opens, so an empty array still counts as maps found.
  bool sawMaps = false;

  // Null is flagged so that a null id can be stored as absent rather than as a wrong value.
  bool null() override { return Value(RawField{RawField::Kind::kOther, "null"}, true); }
  bool boolean(bool value) override {
    return Value(RawField{RawField::Kind::kOther, value ? "true" : "false"});
  }
  bool number_integer(number_integer_t value) override {
    return Value(RawField{RawField::Kind::kNumber, std::to_string(value)});
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Value(RawField{RawField::Kind::kNumber, std::to_string(value)});
  }
  // A float keeps its written text but is kOther, so a numeric field given 1.0 reaches CheckNumber
  // as empty text and is refused.
  bool number_float(number_float_t, const string_t& written) override {
    return Value(RawField{RawField::Kind::kOther, written});
  }
  bool string(string_t& value) override {
    return Value(RawField{RawField::Kind::kText, std::move(value)});
  }
  bool binary(binary_t&) override { return Value(RawField{RawField::Kind::kOther, "…"}); }

  bool start_object(std::size_t) override { return Open('{'); }
  bool end_object() override { return Close('}'); }
  bool start_array(std::size_t) override { return Open('['); }
  bool end_array() override { return Close(']'); }

  // Duplicates are found in the key set of the innermost open object. The refusal names a position
  // only for a key directly inside a map object, where maps.size() is that map's position from 1
  // because the map was appended when its brace opened.
  bool key(string_t& key) override {
    if (!keys_.back().insert(key).second) {
      return Refuse(InterchangeError{.kind = Kind::kJsonKeyTwice,
                                     .position = depth_ == 3 && inMaps_ ? maps.size() : 0,
                                     .text = key});
    }
    // Inside a captured container a key only goes into the preview text; afterKey keeps Append
    // from putting a comma before the value that follows.
    if (capture_) {
      Append(QuotedKey(key));
      capture_->afterKey = true;
      return true;
    }
    // The latest root key decides whether the value opened next is the maps array.
    if (depth_ == 1) rootKey_ = key;
    // An unknown key leaves field_ null, so its value is skipped.
    if (depth_ == 3 && inMaps_) field_ = FieldNamed(key);
    return true;
  }

  // Only the first error is kept, so a refusal already recorded is not replaced by a syntax error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (!error) error = InterchangeError{.kind = Kind::kJsonSyntax, .text = ParseErrorText(e)};
    return false;
  }

 private:
  // A nested value of a map field, written out as far as a message needs it.
  struct Capture {
    RawField* into;
    std::size_t depth;  // of the container it opened
    bool first = true;
    bool afterKey = false;
  };

  // Dumping the key as a JSON string escapes quotes and control bytes for the preview; invalid
  // UTF-8 is replaced instead of throwing.
  static std::string QuotedKey(const std::string& key) {
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ":";
  }

  static const FieldInfo* FieldNamed(const std::string& key) {
    for (const FieldInfo* field : kFields) {
      if (field->key == key) return field;
    }
    return nullptr;
  }

  bool Refuse(InterchangeError refusal) {
    error = std::move(refusal);
    return false;
  }
  bool Refuse(Kind kind) { return Refuse(InterchangeError{.kind = kind}); }
  bool NotAnObject() {
    return Refuse(InterchangeError{.kind = Kind::kJsonNotObject, .position = maps.size() + 1});
  }

  // A comma separates elements, but none comes after a key or at a container's start. A piece is
  // cut to 64 bytes and added only while the text is under 64, so 60 bytes plus a long string
  // gives 124.
  void Append(const std::string& piece) {
    std::string& text = capture_->into->text;
    if (!capture_->first && !capture_->afterKey) text += ",";
    capture_->first = false;
    capture_->afterKey = false;
    if (text.size() < 64) text += piece.substr(0, 64);
  }

  // Outside a capture the depth decides: a scalar at the root or as the value of "maps" means
  // there is no maps array, one under another root key is ignored, one as a maps element is not an
  // object, and one in a map is stored in the field its key named.
  bool Value(RawField value, bool isNull = false) {
    if (capture_) {
      Append(value.kind == RawField::Kind::kText
                 ? nlohmann::json(value.text)
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                 : value.text);
      return true;
    }
    if (depth_ == 0) return Refuse(Kind::kJsonNoMaps);
    if (depth_ == 1 && rootKey_ != "maps") return true;
    if (depth_ == 1) return Refuse(Kind::kJsonNoMaps);
    if (depth_ == 2 && inMaps_) return NotAnObject();
    if (depth_ == 3 && inMaps_ && field_ != nullptr) {
      // A null id becomes an absent field, so CheckMap leaves the id unset instead of refusing
      // null.
      if (isNull && field_ == &kId) value = RawField{};
      FieldOf(maps.back(), *field_) = std::move(value);
    }
    return true;
  }

  // Depth is raised before the check, so with kMaxJsonDepth 8 a ninth nested container is refused.
  // Each '{' pushes a key set, even inside a capture, so that Close can pop one for each '}'.
  bool Open(char bracket) {
    if (++depth_ > kMaxJsonDepth) {
      return Refuse(InterchangeError{.kind = Kind::kJsonTooDeep, .count = kMaxJsonDepth});
    }
    if (bracket == '{') keys_.emplace_back();
    if (capture_) {
      Append(std::string(1, bracket));
      capture_->first = true;
      return true;
    }
    // For '{' this returns true; for '[' Refuse records kJsonNoMaps and returns false.
    if (depth_ == 1) return bracket == '{' || Refuse(Kind::kJsonNoMaps);
    // A container under any other root key fails this test and is walked but not read.
    if (depth_ == 2 && rootKey_ == "maps") {
      if (bracket != '[') return Refuse(Kind::kJsonNoMaps);
      inMaps_ = true;
      sawMaps = true;
      return true;
    }
    if (depth_ == 3 && inMaps_) {
      if (bracket != '{') return NotAnObject();
      // The count is checked before appending, so the first map past kMaxEntries is refused as too
      // many maps.
      if (maps.size() >= kMaxEntries) {
        return Refuse(MapValueError(TableError{.kind = TableErrorKind::kTooManyMaps}));
      }
      maps.emplace_back();
      field_ = nullptr;
      return true;
    }
    // A container as a field's value replaces the field with kOther text starting with its
    // bracket; capture_ gathers its contents until that same depth closes.
    if (depth_ == 4 && inMaps_ && field_ != nullptr) {
      RawField& into = FieldOf(maps.back(), *field_);
      into = RawField{RawField::Kind::kOther, std::string(1, bracket)};
      capture_ = Capture{&into, depth_};
    }
    return true;
  }

  // The key set is popped before the capture is looked at, matching Open's push. The capture ends
  // on the container it opened, since its depth is compared before depth_ is lowered.
  bool Close(char bracket) {
    if (bracket == '}') keys_.pop_back();
    if (capture_) {
      capture_->into->text += capture_->into->text.size() < 64 ? std::string(1, bracket) : "";
      capture_->first = false;
      if (depth_ == capture_->depth) capture_.reset();
    }
    if (depth_ == 2 && inMaps_) inMaps_ = false;
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  std::vector<std::set<std::string>> keys_;  // of each open object
  std::string rootKey_;
  bool inMaps_ = false;
  const FieldInfo* field_ = nullptr;
  std::optional<Capture> capture_;
};

}  // namespace

// ordered_json keeps keys in insertion order, so the fields come out in the order set here; folder
// is computed from the model, and modes are written as a digit string.
std::string DocumentJsonText(const Document& doc) {
  nlohmann::ordered_json root;
  root["headerEnd"] = doc.headerEnd ? nlohmann::ordered_json(*doc.headerEnd) : nullptr;
  root["entryCount"] = doc.entryCount;
  root["extraCount"] = doc.extraCount;
  auto maps = nlohmann::ordered_json::array();
  for (const MapEntry& e : doc.table.Records()) {
    nlohmann::ordered_json m;
    m["id"] = e.mapId;
    m["offset"] = e.recordPos;
    m["model"] = e.model;
    m["name"] = e.name;
    m["folderTextLength"] = e.folderLength;
    m["folder"] = FolderText(e.model);
    m["listFlag"] = e.listFlag;
    m["modes"] = e.modes.Digits();
    m["music"] = e.music;
    m["storyOrder"] = e.storyOrder;
    maps.push_back(std::move(m));
  }
  root["maps"] = std::move(maps);
  // Names are valid UTF-8 (undecodable bytes became U+FFFD at load), so the
  // replace handler is only a guard against an exception.
  return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

// sax_parse returns false for a refusal and for a syntax error alike. A recorded error comes
// first; otherwise a failed parse or a document with no maps array is kJsonNoMaps. Positions given
// to CheckMap count from 1.
Result<std::vector<MapValues>, InterchangeError> ParseMapsJson(std::string_view text) {
  MapsReader reader;
  const bool read = nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
  if (reader.error) return Fail(*reader.error);
  if (!read || !reader.sawMaps) return Fail(InterchangeError{.kind = Kind::kJsonNoMaps});
  std::vector<MapValues> maps;
  maps.reserve(reader.maps.size());
  std::size_t position = 0;
  for (const RawMap& raw : reader.maps) {
    auto values = CheckMap(++position, raw);
    if (!values) return Fail(values.error());
    maps.push_back(std::move(values).value());
  }
  return maps;
}

}  // namespace tessaly
