// make_archive: draws the placeholder pictures and writes them as the picture archive vt.dat.
// Usage: make_archive <output vt.dat>. Any failure prints one line and exits with status 1.
#include <cstdio>
#include <exception>

#include "tools/lib/archive_writer.h"
#include "tools/lib/placeholder_pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_archive <output vt.dat>\n");
    return 1;
  }
  try {
    writeArchiveFile(argv[1], assembleArchive(drawPlaceholderArchive()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_archive: %s\n", error.what());
    return 1;
  }
  return 0;
}
