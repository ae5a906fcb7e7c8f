// Opening a data file for reading only when it is a regular file. A FIFO would block the open
// until a writer comes, and a device such as /dev/zero never ends; neither holds the data.
#pragma once

#include <cstdint>
#include <cstdio>

// The file opened for reading ("rb"), or null when it cannot be opened or is not a regular file
// (errno then tells which). `size`, when given, receives its length in bytes.
std::FILE* openRegularFile(const char* path, uint64_t* size = nullptr);
