// The data lookup (see data_files.h). An entry that exists but cannot be read (a folder, a FIFO,
// no permission) still ends the search: the open then fails with its own reason, as it would in
// the current folder, rather than another copy being read silently.
#include "platform/data_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/program_folder.h"
#include "platform/regular_file.h"

namespace {

const char* setting(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

void addFolder(std::vector<std::string>& folders, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!folder.empty()) folders.push_back(std::move(folder));
}

bool exists(const std::string& path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::vector<std::string> dataFolders() {
  std::vector<std::string> folders{"."};
  if (const char* dir = setting("MORVANE_DATA")) addFolder(folders, dir);
  addFolder(folders, installedDataFolder());
  // The XDG folders count only when absolute, as the XDG base directory rules say.
  const char* home = setting("XDG_DATA_HOME");
  if (home && home[0] == '/') {
    addFolder(folders, std::string(home) + "/morvane");
  } else if (const char* user = setting("HOME")) {
    addFolder(folders, std::string(user) + "/.local/share/morvane");
  }
  const char* dirs = setting("XDG_DATA_DIRS");
  const std::string_view list = dirs ? dirs : defaultDataDirs();
  size_t start = 0;
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string_view::npos) colon = list.size();
    // An empty or relative entry names no folder.
    if (colon > start && list[start] == '/')
      addFolder(folders, std::string(list.substr(start, colon - start)) + "/morvane");
    start = colon + 1;
  }
  return folders;
}

std::string dataFilePath(const char* name) {
  if (exists(name)) return name;
  const std::vector<std::string> folders = dataFolders();
  for (size_t i = 1; i < folders.size(); ++i) {
    std::string path = folders[i] + "/" + name;
    if (exists(path)) return path;
  }
  return name;
}

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += i + 1 == items.size() ? " and " : ", ";
    list += items[i];
  }
  return list;
}

}  // namespace

std::vector<std::string> dataFileProblems() {
  std::vector<std::string> missing, problems;
  for (const char* name : showDataFiles) {
    const std::string path = dataFilePath(name);
    if (!exists(path)) {
      missing.push_back(name);
      continue;
    }
    if (std::FILE* file = openRegularFile(path.c_str())) {
      std::fclose(file);
      continue;
    }
    const int error = errno;
    const std::string where = path == name ? std::string(name) + " in the current folder" : path;
    problems.push_back("cannot read " + where + ": " + (error == EINVAL ? "not a regular file" : std::strerror(error)));
  }
  if (!missing.empty()) {
    std::vector<std::string> folders = dataFolders();
    folders[0] = "the current folder";
    const bool one = missing.size() == 1;
    problems.insert(problems.begin(), listed(missing) + (one ? " is" : " are") + " in none of the data folders (" +
                                          listed(folders) + "); set MORVANE_DATA to the folder that holds " +
                                          (one ? "it" : "them"));
  }
  return problems;
}
