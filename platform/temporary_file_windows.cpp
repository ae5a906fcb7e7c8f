// A temporary file in the user's temporary folder (GetTempPathW: %TMP%, %TEMP%, the profile's),
// under a name Windows makes unique, removed when closed ("D") and kept in memory where it fits
// ("T").
#include <windows.h>

#include "platform/temporary_file.h"

std::FILE* temporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"mvn", 0, path) == 0) return nullptr;
  std::FILE* file = _wfopen(path, L"w+bTD");
  if (!file) DeleteFileW(path);
  return file;
}
