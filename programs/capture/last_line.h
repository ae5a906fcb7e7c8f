// The last line a program printed into a file (ffmpeg's standard error), for the capture's one line
// when the program fails.
#pragma once

#include <cstdio>
#include <string>

// The last non-empty line of the file, from its start; "" for none or a null file.
std::string lastLine(std::FILE* file);
