// Songs through libxmp. The mixer renders one tick at a time into the output's pull; the start
// of every row is noted with its frame in the stream, so the position can follow what is heard.
// Each song's start and stop go to the rows log.
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "music/kit.h"
#include "music/rows_log.h"
#include "music/song_file.h"
#include "music/song_player.h"
#include "music/song_timeline.h"
#include "music/sound_settings.h"
#include "platform/data_files.h"
#include "platform/machine.h"
#include "platform/regular_file.h"

struct Song {
  xmp_context context = nullptr;
  std::string fileName;
};

namespace {

std::string lastSongName;

struct Player {
  Song* song = nullptr;
  int channels = 2;
  int rate = 44100;
  const int16_t* pending = nullptr;  // rest of the last tick, not yet handed out
  int pendingFrames = 0;
  std::atomic<uint64_t> renderedFrames{0};
  int lastOrder = -1, lastRow = -1;
  SongTimeline timeline;
};

Player player;

// How far past libxmp's own estimate of the song's length it may play before the position stops
// following it.
constexpr uint64_t overrunMs = 10'000;
constexpr int64_t firstFrameWaitNs = 1'000'000'000;

// The nominal length of a row in frames: ticks per row at 2.5 / bpm seconds a tick.
uint64_t rowFrames(int speed, int bpm, int rate) {
  if (speed <= 0 || bpm <= 0) return 0;
  return uint64_t(double(speed) * rate * 2.5 / bpm + 0.5);
}

// Mixes one tick. The song ends for the position when the mixer plays its first row again
// (loop_count), when it cannot play at all (no orders, nothing left to play), or when it plays
// well past the length that libxmp's scan found (a loop the scan did not see).
void renderTick(Player& p) {
  xmp_context ctx = p.song->context;
  xmp_frame_info fi;
  if (xmp_play_frame(ctx) != 0) {
    xmp_restart_module(ctx);
    if (xmp_play_frame(ctx) != 0) {
      p.timeline.songEnded(p.renderedFrames);
      p.pendingFrames = 0;
      return;
    }
  }
  xmp_get_frame_info(ctx, &fi);
  const bool overdue = fi.total_time > 0 &&
                       p.renderedFrames > (uint64_t(fi.total_time) + overrunMs) * uint64_t(p.rate) / 1000;
  if (fi.loop_count > 0 || overdue) p.timeline.songEnded(p.renderedFrames);
  if (fi.pos != p.lastOrder || fi.row != p.lastRow || fi.frame == 0) {
    p.timeline.rowStarted(p.renderedFrames, fi.pos, fi.row, fi.num_rows, rowFrames(fi.speed, fi.bpm, p.rate));
    p.lastOrder = fi.pos;
    p.lastRow = fi.row;
  }
  p.pending = static_cast<const int16_t*>(fi.buffer);
  p.pendingFrames = fi.buffer_size / (2 * p.channels);
  p.renderedFrames += uint64_t(p.pendingFrames);
}

void pullSong(void* context, int16_t* samples, int frames) {
  Player& p = *static_cast<Player*>(context);
  while (frames > 0) {
    if (p.pendingFrames == 0) renderTick(p);
    if (p.pendingFrames == 0) {
      // The mixer gave nothing (a song without orders): silence rather than a spin.
      std::memset(samples, 0, size_t(frames) * size_t(p.channels) * 2);
      p.renderedFrames += uint64_t(frames);
      return;
    }
    const int n = p.pendingFrames < frames ? p.pendingFrames : frames;
    std::memcpy(samples, p.pending, size_t(n) * size_t(p.channels) * 2);
    samples += n * p.channels;
    p.pending += n * p.channels;
    p.pendingFrames -= n;
    frames -= n;
  }
}

// Only a regular file is read: a FIFO would block here, and a device never ends.
bool looksLikeXm(const std::string& path, bool& readable) {
  std::FILE* f = openRegularFile(path.c_str());
  readable = f != nullptr;
  if (!f) return false;
  char head[17] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return got == sizeof head && std::memcmp(head, "Extended Module: ", 17) == 0;
}

// A device plays a song's first frame only after its latency (a browser's output 0.15-0.4 s after
// the song starts): the show goes on once it is heard, so that what it draws with the start of the
// song is seen as the song is heard. A device that plays nothing for a second is waited on no
// further here (the song position then waits on it, as ever). Without a device, as in virtual
// time, the first frame is heard at once.
void waitForFirstFrameHeard() {
  const int64_t until = clockNanoseconds() + firstFrameWaitNs;
  while (soundOnDevice() && soundFramesHeard() == 0 && clockNanoseconds() < until) {
    const int64_t due = soundFrameDueNs(1);
    pollMachineUntil(due > 0 ? std::min(due, until) : until);
  }
}

}  // namespace

Song* loadSong(const char* fileName) {
  lastSongName = fileName;
  // Messages name the song as the show does; the file read is where the data lookup finds it.
  const std::string path = dataFilePath(fileName);
  bool readable = false;
  if (!looksLikeXm(path, readable)) {
    kitErrorCode = readable ? kitNotXm : kitFileMissing;
    return nullptr;
  }
  // Read before anything is made for the song: a break while it is read ends the show at once.
  std::vector<uint8_t> bytes;
  if (!readSongFile(path.c_str(), bytes)) {
    kitErrorCode = errno == ENOMEM ? kitOutOfMemory : kitFileMissing;
    return nullptr;
  }
  Song* song = new (std::nothrow) Song;
  if (!song || !(song->context = xmp_create_context())) {
    delete song;
    kitErrorCode = kitOutOfMemory;
    return nullptr;
  }
  song->fileName = fileName;
  const int result = xmp_load_module_from_memory(song->context, bytes.data(), long(bytes.size()));
  if (result != 0) {
    xmp_free_context(song->context);
    delete song;
    // The file says it is an XM module; if it cannot be loaded it is damaged.
    kitErrorCode = result == -XMP_ERROR_SYSTEM ? (errno == ENOMEM ? kitOutOfMemory : kitFileMissing) : kitBadSong;
    return nullptr;
  }
  kitErrorCode = kitOk;
  return song;
}

void startSong(Song* song) {
  if (!song) {
    kitErrorCode = kitNoSong;
    return;
  }
  stopSong();
  lastSongName = song->fileName;
  const OutputMode mode = soundSettings.mode;
  const int channels = isStereo(mode) ? 2 : 1;
  if (xmp_start_player(song->context, soundSettings.rate, channels == 1 ? XMP_FORMAT_MONO : 0) != 0) {
    kitErrorCode = kitOutputFailed;
    return;
  }
  xmp_set_player(song->context, XMP_PLAYER_INTERP, isOversampling(mode) ? XMP_INTERP_SPLINE : XMP_INTERP_NEAREST);
  player.song = song;
  player.channels = channels;
  player.pending = nullptr;
  player.pendingFrames = 0;
  player.renderedFrames = 0;
  player.lastOrder = player.lastRow = -1;
  xmp_module_info info;
  xmp_get_module_info(song->context, &info);
  player.rate = soundSettings.rate;
  player.timeline.reset(rowFrames(info.mod->spd, info.mod->bpm, soundSettings.rate));
  SoundRequest request;
  request.device = soundSettings.device;
  request.deviceName = soundSettings.deviceName.c_str();
  request.rate = soundSettings.rate;
  request.channels = channels;
  if (!openSound(request, pullSong, &player)) {
    xmp_end_player(song->context);
    player.song = nullptr;
    kitErrorCode = kitOutputFailed;
    return;
  }
  logSongStart();
  waitForFirstFrameHeard();
  kitErrorCode = kitOk;
}

void stopSong() {
  if (!player.song) return;
  closeSound();
  logSongStop();
  xmp_end_player(player.song->context);
  player.song = nullptr;
}

void freeSong(Song* song) {
  if (!song) return;
  if (player.song == song) stopSong();
  xmp_release_module(song->context);
  xmp_free_context(song->context);
  delete song;
}

bool songPlaying() { return player.song != nullptr; }

SongPosition heardSongPosition() {
  if (!player.song) return SongPosition{};
  return player.timeline.at(soundFramesHeard());
}

int64_t nextSongChangeNs() {
  if (!player.song) return 0;
  uint64_t frame = player.timeline.nextChange(soundFramesHeard());
  // Not mixed yet: nothing can change before the first frame that is still to be mixed.
  if (frame == 0) frame = player.renderedFrames.load() + 1;
  const int64_t due = soundFrameDueNs(frame);
  return due > 0 ? due : 0;
}

const char* soundErrorText(int32_t code) {
  switch (code) {
    case kitOk: return "no error";
    case kitFileMissing: return "cannot read the song file";
    case kitNotXm: return "the song file is not an XM module";
    case kitOutOfMemory: return "out of memory";
    case kitOutputFailed: return "the sound output could not be started";
    case kitNoOutputChosen: return "no sound output was chosen";
    case kitBadSong: return "the song file is damaged";
    case kitNoSong: return "there is no song to play";
    default: return "unknown error";
  }
}

void printSoundError(int32_t code) {
  if (code == kitFileMissing || code == kitNotXm || code == kitBadSong) {
    std::printf("Music error: %s (%s)", soundErrorText(code), lastSongName.c_str());
  } else {
    std::printf("Music error: %s", soundErrorText(code));
  }
  std::fflush(stdout);
}
