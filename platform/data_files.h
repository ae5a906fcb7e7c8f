// Where the show's data files (vt.dat, intro.xm, main.xm) are found, so that the program runs
// from any folder once installed, under any prefix, or unpacked anywhere.
#pragma once

#include <string>
#include <vector>

// The path to open for the data file `name`: the first of these folders that holds an entry of
// that name: the current folder, $MORVANE_DATA, the install's own share/morvane beside the
// executable's folder (<exe dir>/../share/morvane; on Windows the executable's folder itself),
// $XDG_DATA_HOME/morvane (~/.local/share/morvane when unset), then <dir>/morvane for each folder
// of $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset, none on Windows). When none holds it, `name` itself, so that opening it fails as in the current
// folder.
std::string dataFilePath(const char* name);

// The folders looked in, in that order (each without a trailing slash; "." for the current one).
std::vector<std::string> dataFolders();

// The show's data files, in the order it first needs them.
inline constexpr const char* showDataFiles[] = {"intro.xm", "vt.dat", "main.xm"};

// Why the show's data files cannot be read, in lines for a person: one for those in none of the
// folders (naming the folders, and MORVANE_DATA as the way to give another), then one for each
// found where it cannot be opened as a regular file (with that reason). None when all open.
std::vector<std::string> dataFileProblems();
