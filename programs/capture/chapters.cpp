// Chapters of a capture from the table of the show's parts (see chapters.h).
#include "programs/capture/chapters.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/show_parts.h"

std::vector<Chapter> captureChapters(int64_t startNs, int64_t lengthMs) {
  const std::span<const ShowPart> parts = showParts();
  std::vector<Chapter> chapters;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Milliseconds of the video at which the part begins and the next one does (rounded to the
    // nearest; before the video's start counts as its start).
    const auto videoMs = [&](int64_t showMs) {
      const int64_t ns = showMs * 1'000'000 - startNs;
      return ns <= 0 ? int64_t(0) : (ns + 500'000) / 1'000'000;
    };
    const int64_t begin = i == 0 ? 0 : videoMs(parts[i].startMs);
    const int64_t end = i + 1 < parts.size() ? videoMs(parts[i + 1].startMs) : lengthMs;
    if (begin >= lengthMs || std::min(end, lengthMs) <= begin) continue;
    chapters.push_back({parts[i].name, begin, std::min(end, lengthMs)});
  }
  return chapters;
}

std::string ffmetadataText(const std::vector<Chapter>& chapters) {
  // The names hold only letters, digits, spaces and hyphens (cmake/ShowParts.cmake checks), none
  // of which FFMETADATA escapes.
  std::string text = ";FFMETADATA1\n";
  for (const Chapter& c : chapters) {
    text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(c.startMs) + "\nEND=" + std::to_string(c.endMs) +
            "\ntitle=" + c.title + "\n";
  }
  return text;
}

std::string chapterListText(const std::vector<Chapter>& chapters) {
  std::string text;
  for (const Chapter& c : chapters) {
    char line[32];
    std::snprintf(line, sizeof line, "%lld:%02lld ", static_cast<long long>(c.startMs / 60'000),
                  static_cast<long long>(c.startMs / 1000 % 60));
    text += line + c.title + "\n";
  }
  return text;
}
