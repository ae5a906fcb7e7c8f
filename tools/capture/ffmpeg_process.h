// The ffmpeg program as a child process: found on PATH, started with an argument list (no shell),
// fed through a pipe on its standard input, and waited for.
#pragma once

#include <string>
#include <vector>

// The path of ffmpeg (or another program) on PATH; empty when there is none.
std::string findProgram(const std::string& name);

class FfmpegProcess {
 public:
  FfmpegProcess() = default;
  ~FfmpegProcess();
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  // Starts `program args...`; with `feed` its standard input is a pipe written by write().
  bool start(const std::string& program, const std::vector<std::string>& args, bool feed, std::string& error);
  // Writes all bytes; false when the program no longer reads (it failed or ended).
  bool write(const void* data, size_t bytes);
  // Closes the pipe and waits; true when the program exited with status 0.
  bool finish(std::string& error);

 private:
  int pid_ = -1;
  int fd_ = -1;
};
