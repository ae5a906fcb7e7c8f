// The standard descriptors on Windows (see std_descriptors.h). A Windows program started without
// them (a GUI program started from Explorer) has nowhere to write, and its writes fail quietly:
// nothing is to be pointed elsewhere (the console itself is the hosts', hosts/native). Standard
// output and error are switched to binary mode: the C library would otherwise write each '\n' as
// "\r\n", and the programs' texts are to be the same bytes as on Linux (consoles and editors take
// either). A pipe whose reader has gone makes the write fail with EPIPE (or EINVAL), which the
// write's own failure says.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/std_descriptors.h"

void openStandardDescriptors() {
  if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
  if (_fileno(stderr) >= 0) _setmode(_fileno(stderr), _O_BINARY);
}

bool standardOutputReaderGone() { return false; }
