// Where the show's data files (vt.dat, intro.xm, main.xm) are found, so that the program runs
// from any folder once installed, under any prefix, or unpacked anywhere.
#pragma once

#include <string>
#include <vector>

// The path to open for the data file `name`: the first of these folders that holds an entry of
// that name: the current folder, $MORVANE_DATA, the install's own share/morvane beside the
// executable's folder (<exe dir>/../share/morvane), $XDG_DATA_HOME/morvane (~/.local/share/morvane
// when unset), then <dir>/morvane for each folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share
// when unset). When none holds it, `name` itself, so that opening it fails as in the current
// folder.
std::string dataFilePath(const char* name);

// The folders looked in, in that order (each without a trailing slash; "." for the current one).
std::vector<std::string> dataFolders();
