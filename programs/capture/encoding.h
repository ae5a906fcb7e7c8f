// The ffmpeg command lines of a capture: the video encoder fed with raw RGB24 frames, and the
// final run that puts the encoded video, the sound and the chapters into one file.
#pragma once

#include <string>
#include <vector>

#include "programs/capture/options.h"

// Arguments for encoding raw frames from standard input into a video-only Matroska file (the
// file name follows them).
std::vector<std::string> videoEncoderArgs(const CaptureOptions& options);
// Arguments that copy the video of `video`, encode the WAV `sound`, take the chapters of the
// FFMETADATA file `chapters` and write `output`.
std::vector<std::string> muxArgs(const CaptureOptions& options, const std::string& video, const std::string& sound,
                                 const std::string& chapters, const std::string& output);
