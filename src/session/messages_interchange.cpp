/*
 * Words every failure of importing or exporting a maps file. ErrorText switches on the
 * InterchangeError's kind, puts the format's label in front where the error concerns a file, and
 * adds spreadsheet hints only when the format is CSV. A refused map value is passed on to the
 * TableError sentence, so imports and the edit area share the same wording. The helpers format
 * lists of line numbers, CSV line numbers, bytes in hexadecimal and the list of accepted
 * extensions. The last three functions only put a path before a sentence.
 */
#include <string>

#include "interchange/csv_maps.hpp"
#include "interchange/formats.hpp"
#include "resfile/text_path.hpp"
#include "resfile/utf8.hpp"
#include "session/messages.hpp"

namespace tessaly {
namespace {

using Kind = InterchangeError::Kind;

// "第2、5、7行等".
std::string LinesText(const LineList& lines) {
  // lines.first holds only the first few line numbers, while count says how many lines there were;
  // with first {2, 5, 7} and count 9 the result is "第2、5、7行等".
  std::string text = "第";
  for (std::size_t i = 0; i < lines.first.size(); ++i) {
    if (i > 0) text += "、";
    text += std::to_string(lines.first[i]);
  }
  return text + (lines.count > lines.first.size() ? "行等" : "行");
}

std::string CsvLine(std::size_t line) { return "CSV第" + std::to_string(line) + "行"; }

std::string Hex(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!hex.empty()) hex += ' ';
    // Each byte becomes two uppercase hexadecimal digits, separated by spaces; the byte 0xA1
    // becomes "A1".
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// ".json 或 .csv": every extension a maps file may have.
std::string Extensions() {
  std::vector<std::string_view> all;
  for (const MapsFormat& format : MapsFormats()) {
    all.insert(all.end(), format.extensions.begin(), format.extensions.end());
  }
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The last pair is joined by " 或 " and every earlier pair by "、"; the two extensions ".json"
    // and ".csv" give ".json 或 .csv".
    if (i > 0) text += i + 1 == all.size() ? " 或 " : "、";
    text += all[i];
  }
  return text;
}

std::string Joined(const std::vector<std::string>& keys) {
  std::string text;
  // Keys are joined with ", " and nothing goes before the first one.
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
  return text;
}

}  // namespace

std::string ErrorText(const InterchangeError& error) {
  // Without a format the label is empty, so the sentences begin directly with their text.
  const std::string label = error.format != nullptr ? std::string(error.format->label) : "";
  // Spreadsheet programs write CSV; the hints say what to choose there.
  const bool csv = error.format != nullptr && error.format->name == "csv";
  const std::string header(kCsvHeader);
  switch (error.kind) {
    case Kind::kUnknownExtension:
      return "地图文件的扩展名必须是 " + Extensions();
    case Kind::kMixedEncodings:
      return label + "文件混用了两种编码：" + LinesText(error.utf8Lines) + "是UTF-8，" +
             LinesText(error.gbkLines) + "是GBK；请把整个文件用同一种编码保存后再导入" +
             (csv ? "（表格程序中另存为“CSV UTF-8”格式即可）" : "");
    case Kind::kMarkBeforeGbk:
      return label + "文件以UTF-8的字节顺序标记开头，但其中的文字是GBK编码（第" +
             std::to_string(error.line) + "行）；请把文件另存为UTF-8" +
             (csv ? "（表格程序中的“CSV UTF-8”格式）" : "") +
             "，或去掉开头的字节顺序标记后加上 --encoding gbk 再导入";
    case Kind::kMarkedUtf8:
      return label + "文件以UTF-8的字节顺序标记开头，是UTF-8编码；请去掉 --encoding gbk";
    case Kind::kNotGbk:
      return label + "第" + std::to_string(error.line) + "行第" + std::to_string(error.column) +
             "个字符：字节 " + Hex(error.bytes) + " 不是GBK字符（按 --encoding gbk 读取）";
    case Kind::kLooksLikeGbk:
      return label + "文件不是UTF-8编码，但可以按GBK读取" +
             (csv ? "（表格程序的“CSV (逗号分隔)”格式就是GBK）" : "") +
             "；请加上 --encoding gbk 再导入";
    case Kind::kNameNotGbk:
      // The name is optional; when it is missing, MapLabel gives only the position.
      return MapLabel(error.position, error.name ? &*error.name : nullptr) +
             "的名称含有GBK无法表示的字符，无法写成GBK；请不加 --encoding gbk，写成UTF-8";
    case Kind::kJsonSyntax:
      return "JSON格式错误：" + error.text;
    case Kind::kJsonNoMaps:
      return "JSON文档必须是带有“maps”数组的对象，如 export 所写";
    case Kind::kJsonNotObject:
      return MapLabel(error.position, nullptr) + "必须是JSON对象（{…}）";
    case Kind::kJsonTooDeep:
      return "JSON嵌套超过" + std::to_string(error.count) + "层，不是地图文件";
    case Kind::kJsonKeyTwice:
      // At position zero the repeated key is not inside a numbered map, so the object is named
      // generically.
      return (error.position > 0 ? MapLabel(error.position, nullptr) : std::string("JSON对象")) +
             "中的键“" + ForMessage(error.text) + "”出现了两次";
    case Kind::kCsvNotUtf8:
      return "CSV文件不是UTF-8编码；请在表格程序中另存为“CSV UTF-8”格式，或用 export --csv 生成";
    case Kind::kCsvUnclosedQuote:
      return CsvLine(error.line) + "：引号没有结束（缺少配对的\"）";
    case Kind::kCsvAfterQuote:
      return CsvLine(error.line) + "：结束引号后面只能是逗号或换行";
    case Kind::kCsvQuoteInField:
      return CsvLine(error.line) +
             "：不在引号中的字段里有引号（含引号的字段要整个放在引号中，其中的引号写成两个\"\"）";
    case Kind::kCsvNoHeader:
      return "CSV文件缺少标题行（" + header + "）";
    case Kind::kCsvColumnTwice:
      return "CSV标题行中的列“" + error.text + "”出现了两次";
    case Kind::kCsvMissingColumns:
      return "CSV标题行缺少列：" + Joined(error.keys) + "（标题行应为 " + header + "）";
    case Kind::kCsvFieldCount:
      return CsvLine(error.line) + "有" + std::to_string(error.count) + "个字段，而标题行有" +
             std::to_string(error.expected) + "个";
    case Kind::kMapValue:
      // A refused value is worded by the TableError overload, the same one the edit area uses.
      return ErrorText(error.table);
  }
  // Reached only for a kind outside the listed ones.
  return {};
}

std::string AboutMapsFile(const std::filesystem::path& maps, std::string_view sentence) {
  return PathForMessage(maps) + "：" + std::string(sentence);
}

std::string OutputIsInputText(const std::filesystem::path& output) {
  return "输出文件“" + PathForMessage(output) + "”就是要读取的文件，不会覆盖它";
}

std::string OutputNotWrittenText(const std::filesystem::path& output, std::string_view reason) {
  return "无法写入文件“" + PathForMessage(output) + "”：" + std::string(reason);
}

}  // namespace tessaly
