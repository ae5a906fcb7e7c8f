// Two questions the outputs ask of the file system, each system its own way (file_checks.cpp on
// Linux, file_checks_windows.cpp with the wide calls).
#pragma once

#include <string>

// 0 when `dir` is a folder this process may make files in; otherwise why not (an errno value).
int folderUnwritable(const std::string& dir);
// Whether the folder has an entry of that name (a file, a folder, a link even to nothing).
bool entryExists(const std::string& name);
