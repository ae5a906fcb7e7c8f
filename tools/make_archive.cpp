// make_archive: draws the designed pictures and writes them as the picture archive vt.dat.
// Usage: make_archive <output vt.dat> <data/pictures directory>. Any failure prints one line
// and exits with status 1.
#include <cstdio>
#include <exception>

#include "tools/lib/archive_writer.h"
#include "tools/lib/pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_archive <output vt.dat> <data/pictures directory>\n");
    return 1;
  }
  try {
    writeArchiveFile(argv[1], assembleArchive(drawPictureArchive(argv[2])));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_archive: %s\n", error.what());
    return 1;
  }
  return 0;
}
