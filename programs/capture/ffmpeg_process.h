// The ffmpeg program as a child process: found on PATH, started with an argument list (no shell),
// fed through a pipe on its standard input, and waited for. Its own error lines are kept, not
// shown, and become part of the capture's one line when it fails. A capture that is interrupted
// (see interrupt.h) stops writing and waiting at once and ends the program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The path of ffmpeg (or another program) on PATH (on Windows NAME.exe, beside the capture's own
// program first); empty when there is none.
std::string findProgram(const std::string& name);
// The line that says ffmpeg is not there, and where to get it.
std::string ffmpegMissing();

class FfmpegProcess {
 public:
  FfmpegProcess() = default;
  ~FfmpegProcess();
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  // Starts `program args...`; with `feed` its standard input is a pipe written by write(). The
  // program has nothing of this process but that pipe and default signal handling.
  bool start(const std::string& program, const std::vector<std::string>& args, bool feed, std::string& error);
  // Writes all bytes; false when the program no longer reads (it failed or ended) or the capture
  // was interrupted. A program that stops reading holds the capture only until an interrupt.
  bool write(const void* data, size_t bytes);
  // Closes the pipe and waits; true when the program exited with status 0. Otherwise `error` is
  // one line: how it ended and the last line it printed.
  bool finish(std::string& error);
  // Closes the pipe and ends the program (SIGTERM, then SIGKILL if it does not go).
  void stop();

 private:
  // The system's part (ffmpeg_process.cpp, ffmpeg_process_windows.cpp); the rest is shared
  // (ffmpeg_process_shared.cpp).
  bool running() const;
  void closePipe();
  // Waits for the program to end; true once it has, with `failure` empty for status 0, else
  // saying how it ended. False when the capture is interrupted first (unless `stopping`).
  bool waitForExit(std::string& failure, bool stopping);

  int pid_ = -1;
  int fd_ = -1;
  void* process_ = nullptr;        // Windows: the child's process handle (pid_ is its id)
  void* pipe_ = nullptr;           // Windows: the pipe's end, written overlapped (fd_ unused)
  std::FILE* messages_ = nullptr;  // the program's standard error
};
