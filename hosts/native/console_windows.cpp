// Windows: the parent's console for a GUI program (see console.h). A standard handle the caller
// gave (a file, a pipe: "morvane.exe > out.txt") is kept; only the missing ones are opened on the
// console. Without a parent console (started from Explorer) nothing changes.
#include <windows.h>

#include <cstdio>

#include "hosts/native/console.h"

namespace {
bool given(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}
}  // namespace

void useParentConsole() {
  const bool in = given(STD_INPUT_HANDLE), out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE);
  if (in && out && err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out && std::freopen("CONOUT$", "w", stdout)) setvbuf(stdout, nullptr, _IONBF, 0);
  if (!err && std::freopen("CONOUT$", "w", stderr)) setvbuf(stderr, nullptr, _IONBF, 0);
  if (!in) std::freopen("CONIN$", "r", stdin);
}
