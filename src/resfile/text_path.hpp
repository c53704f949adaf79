#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

#include "utf8.hpp"

namespace tessaly {

// A path as UTF-8 text for messages, on every platform.
[[nodiscard]] inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

[[nodiscard]] inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline constexpr std::size_t kMessagePathLimit = 60;
inline constexpr std::size_t kWholePath = std::numeric_limits<std::size_t>::max();

// A path as a message quotes it (see ForMessage): a long one loses the middle
// of its folders, never its file name, which the user looks for (a name
// longer than `limit` itself keeps its start and its end); with kWholePath,
// escaped only, for a path the user must be able to use, such as a backup's.
[[nodiscard]] inline std::string PathForMessage(const std::filesystem::path& path,
                                                std::size_t limit = kMessagePathLimit) {
  const std::string text = PathToUtf8(path);
  const std::string name = PathToUtf8(path.filename());
  const auto characters = [](std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) n += IsUtf8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
  };
  if (limit == kWholePath || characters(text) <= limit || name.empty() ||
      name.size() == text.size()) {
    return ForMessage(text, limit, true);
  }
  const std::string folder = text.substr(0, text.size() - name.size() - 1);
  const std::string separator = text.substr(folder.size(), 1);
  const std::size_t nameShown = std::min(characters(name), limit);
  const std::size_t folderLimit = limit > nameShown + 8 ? limit - nameShown : 8;
  return ForMessage(folder, folderLimit, true) + separator + ForMessage(name, limit, true);
}

}  // namespace tessaly
