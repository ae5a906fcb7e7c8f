// Opening a data file for reading only when it is a regular file. A FIFO would block the open
// until a writer comes, and a device such as /dev/zero never ends; neither holds the data.
#pragma once

#include <cstdio>

// The file opened for reading ("rb"), or null when it cannot be opened or is not a regular file
// (errno then tells which).
std::FILE* openRegularFile(const char* path);

// A host whose data files may still be on their way (a web page downloading them) waits here
// until the file at `path` is there or known to be missing; the open then goes on as usual.
void setDataFileWait(void (*wait)(const char* path));
