// The install's data folder on Windows: the folder of the running .exe (its module file name), in
// UTF-8 (the C library's paths are UTF-8 under the programs' manifest), with its separators
// turned to '/', which Windows takes as well and the data lookup joins with. Windows has no
// system data folders of the XDG kind.
#include <windows.h>

#include <string>

#include "platform/program_folder.h"
#include "platform/wide_text.h"

std::string installedDataFolder() {
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  std::string folder = utf8FromWide(path);
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return {};
  return folder.substr(0, slash);
}

const char* defaultDataDirs() { return ""; }
