// What identifies the file an output path names, each system its own way (output_file.cpp,
// output_file_windows.cpp), for sameOutputFile: "" for a device that takes any number of writers.
#pragma once

#include <string>

std::string fileIdentity(const std::string& path);
