// Opening a data file for reading only when it is a regular file. A FIFO would block the open
// until a writer comes, and a device such as /dev/zero never ends; neither holds the data.
#pragma once

#include <cstdio>

// The file opened for reading ("rb"), or null when it cannot be opened or is not a regular file
// (errno then tells which).
std::FILE* openRegularFile(const char* path);

// A host's word before each data file is opened at `path`: a web page, whose data files may still
// be on their way, waits there until the file is there or known to be missing; the native program
// says before the first open which of the show's data files it will not be able to read. The open
// then goes on as usual.
void setBeforeDataFileOpen(void (*before)(const char* path));
