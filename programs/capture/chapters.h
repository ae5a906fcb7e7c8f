// The chapters of a capture: one per part of the show (platform/show_parts.h) that plays within
// the captured span, in the video's own time, so a capture from a later moment starts with the
// part playing there at 0:00. Written into .mp4 and .mkv files (ffmpeg's FFMETADATA) and, with
// --chapters, as the "m:ss Name" lines that video sites read from a description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Chapter {
  std::string title;
  int64_t startMs;  // in the video's time; the first chapter starts at 0
  int64_t endMs;    // the next chapter's start, or the video's end
};

// The chapters of a video whose first frame is show time `startNs` and which lasts `lengthMs`
// (more than 0). The first part owns the show's beginning, before the driver enters it.
std::vector<Chapter> captureChapters(int64_t startNs, int64_t lengthMs);
// FFMETADATA text for ffmpeg's -map_chapters, in milliseconds (TIMEBASE=1/1000).
std::string ffmetadataText(const std::vector<Chapter>& chapters);
// One "m:ss Name" line per chapter, seconds rounded down ("0:00 Opening", "12:05 Closing").
std::string chapterListText(const std::vector<Chapter>& chapters);
