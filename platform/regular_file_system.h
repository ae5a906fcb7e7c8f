// The system's part of openRegularFile (see regular_file.h): regular_file.cpp on Linux,
// regular_file_windows.cpp; the host's word before the open is shared (regular_file_shared.cpp).
#pragma once

#include <cstdio>

// The file opened for reading ("rb"), or null with errno when it cannot be opened or is not a
// regular file.
std::FILE* openIfRegular(const char* path);
