// An anonymous temporary file, opened for reading and writing and gone when closed (the C
// library's tmpfile). Windows' own C library makes it in the root of the current drive, where a
// user may not write: there it is made in the user's temporary folder (temporary_file_windows.cpp).
#pragma once

#include <cstdio>

// Null when none can be made.
std::FILE* temporaryFile();
