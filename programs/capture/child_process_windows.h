// Starting a child program on Windows that inherits exactly the handles it is given: a handle
// made inheritable for one child (a pipe's end, NUL) would otherwise also go to every other child
// started meanwhile, and hold that pipe open or that file in use after this one is done with it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// CreateProcessW of `program` with `commandLine` and `startup`, inheriting only `handles` (nulls
// and repeats left out; each must be inheritable); `flags` are CreateProcessW's own, such as
// CREATE_SUSPENDED. On failure GetLastError() says why.
bool createWithHandles(const std::wstring& program, std::wstring& commandLine, const STARTUPINFOW& startup,
                       const std::vector<HANDLE>& handles, DWORD flags, PROCESS_INFORMATION& process);
