/*
 * Reads and writes the parts of Meteor.res that Tessaly uses: RecordLengthAt checks whether a map
 * record starts at an offset, AppendRecordImage builds one, and the entry-count functions read and
 * write the little-endian count in the header. In a record, the name starts at byte 12, its length
 * N is at byte 8, the folder text's length L is at 12 + N, and the folder text starts at 16 + N.
 * The tail fields lie at fixed offsets from N + L.
 */
#include "format.hpp"

#include <cassert>

namespace tessaly {

std::optional<std::size_t> RecordLengthAt(std::span<const std::uint8_t> data, std::size_t p) {
  const std::size_t size = data.size();
  if (p >= size || data[p] != kMarker || size - p <= 8) return std::nullopt;
  const std::size_t n = data[p + 8];
  // The size check comes before the read at p + 16 + n, so that read stays inside the data. The
  // byte at 12 + n, read next, lies before it.
  if (size - p <= 16 + n || data[p + 16 + n] != kFolderFirstByte) return std::nullopt;
  const std::size_t l = data[p + 12 + n];
  // The story order is the last byte a record is read for; the eleven zero
  // bytes after it may be missing at the end of the file.
  if (size - p <= n + l + tail::kStoryOrder) return std::nullopt;
  return n + l + kRecordFixedBytes;
}

void AppendRecordImage(std::vector<std::uint8_t>& out, const RecordImageInput& in) {
  // Callers check the lengths first; a longer text would wrap its length byte.
  assert(in.nameBytes.size() <= kMaxNameBytes && in.folderText.size() <= kMaxNameBytes);
  // N and L each count one byte past their text; resize fills that byte with zero.
  const std::size_t n = in.nameBytes.size() + 1;
  const std::size_t l = in.folderText.size() + 1;
  const std::size_t r = out.size();
  out.resize(r + n + l + kRecordFixedBytes, 0);
  std::uint8_t* rec = out.data() + r;
  rec[0] = kMarker;
  rec[4] = static_cast<std::uint8_t>(in.model & 0xFF);
  rec[5] = static_cast<std::uint8_t>(in.model >> 8);
  rec[8] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < in.nameBytes.size(); ++i) {
    rec[12 + i] = static_cast<std::uint8_t>(in.nameBytes[i]);
  }
  rec[12 + n] = static_cast<std::uint8_t>(l);
  for (std::size_t i = 0; i < in.folderText.size(); ++i) {
    rec[16 + n + i] = static_cast<std::uint8_t>(in.folderText[i]);
  }
  std::uint8_t* t = rec + n + l;
  t[tail::kConstOne] = 1;
  t[tail::kConstThree] = 3;
  t[tail::kListFlag] = in.listFlag;
  t[tail::kModeByte] = in.modeByte;
  t[tail::kConstTwelve] = 12;
  t[tail::kMusic] = in.music;
  t[tail::kConstOneAgain] = 1;
  t[tail::kStoryOrder] = in.storyOrder;
}

void WriteEntryCount(std::span<std::uint8_t> header, std::uint16_t count) {
  header[kCountOffset] = static_cast<std::uint8_t>(count & 0xFF);
  header[kCountOffset + 1] = static_cast<std::uint8_t>(count >> 8);
}

std::uint16_t ReadEntryCount(std::span<const std::uint8_t> data) {
  const unsigned low = data.size() > kCountOffset ? data[kCountOffset] : 0U;
  const unsigned high = data.size() > kCountOffset + 1 ? data[kCountOffset + 1] : 0U;
  // With low = 44 and high = 1, the count is 1 × 256 + 44 = 300.
  return static_cast<std::uint16_t>(high * 256U + low);
}

std::string FolderText(std::uint32_t model) {
  // For example, model 5 gives "SN05" and model 12 gives "SN12".
  return (model < 10 ? "SN0" : "SN") + std::to_string(model);
}

}  // namespace tessaly
