// A stand-in for ffmpeg in the Windows check (scripts/check-win64.sh), built for Linux and with
// MinGW for Windows, so that the capture's video path runs where no real ffmpeg.exe exists. It
// takes the capture's two command lines: the encoder's (raw frames on standard input, "-i pipe:0")
// writes the frames' byte count and checksum into the file named last; the muxer's writes the
// bytes of each "-i" input after each other into it. What it writes depends only on what it was
// given, so the same capture gives the same file on both systems.
// MORVANE_FFMPEG_STAND_IN_FAILS=encoder or =mux makes that run print one line on standard error
// and exit with status 3, as a failing ffmpeg does; =stall makes the encoder stop reading and wait,
// deaf to Ctrl+C, until it is ended: the capture's pipe fills, and only the capture's own
// interrupt can end it then.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// FNV-1a over the bytes: a checksum with no library behind it.
struct Checksum {
  uint64_t hash = 14695981039346656037ull;
  uint64_t bytes = 0;
  void add(const unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    bytes += size;
  }
};

int failWith(const std::string& message) {
  std::fprintf(stderr, "ffmpeg stand-in: %s\n", message.c_str());
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Windows' C library reads a pipe as text unless told otherwise.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::vector<std::string> inputs;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-i") == 0) inputs.push_back(argv[++i]);
  }
  if (argc < 2 || inputs.empty()) return failWith("no input and output");
  const std::string output = argv[argc - 1];
  const bool encoder = inputs.size() == 1 && inputs[0] == "pipe:0";
  const char* fails = std::getenv("MORVANE_FFMPEG_STAND_IN_FAILS");
  if (fails && std::strcmp(fails, encoder ? "encoder" : "mux") == 0) return failWith("failing as told");
  if (fails && encoder && std::strcmp(fails, "stall") == 0) {
    std::signal(SIGINT, SIG_IGN);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }

  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (!out) return failWith("cannot write " + output);
  std::vector<unsigned char> buffer(1 << 16);
  if (encoder) {
    Checksum frames;
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0) frames.add(buffer.data(), n);
    std::fprintf(out, "raw frames: %llu bytes, FNV-1a %016llx\n", static_cast<unsigned long long>(frames.bytes),
                 static_cast<unsigned long long>(frames.hash));
  } else {
    for (const std::string& input : inputs) {
      std::FILE* in = std::fopen(input.c_str(), "rb");
      if (!in) return failWith("cannot read " + input);
      size_t n = 0;
      while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, n, out);
      std::fclose(in);
    }
  }
  if (std::fclose(out) != 0) return failWith("cannot write " + output);
  return 0;
}
