// A child program that inherits exactly the handles it is given (see child_process_windows.h):
// CreateProcessW with the PROC_THREAD_ATTRIBUTE_HANDLE_LIST attribute.
#include "programs/capture/child_process_windows.h"

bool createWithHandles(const std::wstring& program, std::wstring& commandLine, const STARTUPINFOW& startup,
                       const std::vector<HANDLE>& handles, DWORD flags, PROCESS_INFORMATION& process) {
  // Drops nulls and repeats, which the handle list attribute does not accept.
  std::vector<HANDLE> unique;
  for (HANDLE h : handles) {
    bool seen = false;
    for (HANDLE u : unique) seen = seen || u == h;
    if (h && !seen) unique.push_back(h);
  }
  SIZE_T size = 0;
  // This call only reports the buffer size for one attribute; its failure is expected.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  STARTUPINFOEXW extended = {};
  extended.StartupInfo = startup;
  // cb must give the extended size, or CreateProcessW ignores the attribute list that
  // EXTENDED_STARTUPINFO_PRESENT announces.
  extended.StartupInfo.cb = sizeof extended;
  extended.lpAttributeList = attributes;
  BOOL started = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, unique.data(),
                                           unique.size() * sizeof(HANDLE), nullptr, nullptr);
  if (started) {
    // Inheritance must be on (TRUE) for the handle list to apply; the list then narrows it to
    // `unique`.
    started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             EXTENDED_STARTUPINFO_PRESENT | flags, nullptr, nullptr, &extended.StartupInfo, &process);
  }
  // Saved and restored so that deleting the list cannot replace the error the caller reads.
  const DWORD error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  SetLastError(error);
  return started != 0;
}
