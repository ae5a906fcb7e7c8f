// make_song: compiles a song score (data/songs/*.score) into an XM module file.
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/lib/score.h"
#include "tools/lib/xm_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_song <input.score> <output.xm>\n");
    return 1;
  }
  try {
    // The whole module is built in memory before the output file is opened, so any load or encode
    // exception reaches the catch without creating or truncating the output.
    const std::vector<std::uint8_t> bytes = xm::writeModule(score::load(argv[1]));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close so that open, write and final flush failures all show up; on failure the
    // partial file is removed.
    if (!out) {
      std::remove(argv[2]);
      std::fprintf(stderr, "make_song: %s: cannot write\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_song: %s\n", e.what());
    return 1;
  }
  return 0;
}
