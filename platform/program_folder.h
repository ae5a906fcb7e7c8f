// Where an installed program's own data is, found from the running program's file, and the
// system's usual data folders: each system says it its own way (Linux's link /proc/self/exe and
// the XDG folders; Windows' GetModuleFileNameW in program_folder_windows.cpp).
#pragma once

#include <string>

// The install's data folder: ../share/morvane beside the program's folder on Linux (whatever the
// prefix), the program's folder itself on Windows (an unzipped folder holds both); empty where
// the program has no file (the browser).
std::string installedDataFolder();
// The system's data folders when XDG_DATA_DIRS is not set, ':' between them ("" for none).
const char* defaultDataDirs();
