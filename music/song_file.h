// Reading a song file into memory for the module player. Only the bytes the XM module itself
// takes are read (its header, patterns and instruments say how many): bytes after it, however
// many gigabytes, are never read. The file is read in pieces, and a break (Ctrl+C) that comes
// meanwhile is handed to the show at once.
#pragma once

#include <cstdint>
#include <vector>

// False with errno set when the file cannot be read or is not a regular file.
bool readSongFile(const char* fileName, std::vector<uint8_t>& bytes);
