// ffmpeg.exe as a child process on Windows (see ffmpeg_process.h): found beside the capture's own
// program or on PATH, started with CreateProcessW and a command line quoted as the C runtime
// splits it, its standard error kept in a temporary file. It is fed through a named pipe whose
// capture end is written overlapped: an anonymous pipe's WriteFile blocks while ffmpeg does not
// read, and a Ctrl+C could not end the capture then; an overlapped write is waited for a little at
// a time and cancelled (CancelIoEx) on an interrupt. The child inherits exactly its three handles
// (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), never the capture's files or another child's pipe.
#include <windows.h>

#include <io.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/temporary_file.h"
#include "platform/wide_text.h"
#include "programs/capture/child_process_windows.h"
#include "programs/capture/ffmpeg_process.h"
#include "programs/capture/interrupt.h"

namespace {

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it has a space,
// a tab or a quote; a run of backslashes is doubled before a quote.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

std::string findProgram(const std::string& name) {
  const std::wstring file = wideFromUtf8(name) + L".exe";
  std::wstring own(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, own.data(), DWORD(own.size()));
  if (n > 0 && n < own.size()) {
    own.resize(n);
    const size_t slash = own.find_last_of(L"\\/");
    const std::wstring beside = (slash == std::wstring::npos ? L"" : own.substr(0, slash + 1)) + file;
    if (isFile(beside)) return utf8FromWide(beside);
  }
  const wchar_t* path = _wgetenv(L"PATH");
  const std::wstring dirs = path ? path : L"";
  size_t begin = 0;
  while (begin < dirs.size()) {
    size_t end = dirs.find(L';', begin);
    if (end == std::wstring::npos) end = dirs.size();
    std::wstring dir = dirs.substr(begin, end - begin);
    if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
    if (!dir.empty()) {
      const std::wstring candidate = dir + (dir.back() == L'\\' || dir.back() == L'/' ? L"" : L"\\") + file;
      if (isFile(candidate)) return utf8FromWide(candidate);
    }
    begin = end + 1;
  }
  return "";
}

std::string ffmpegMissing() {
  return "ffmpeg.exe is neither beside morvane-capture.exe nor on PATH; it encodes .mp4 and .mkv (a folder "
         "output/ needs none)";
}

namespace {

std::string windowsError(const std::string& what, DWORD error) { return what + ": error " + std::to_string(error); }

// A pipe of its own: the capture's end (overlapped, not inherited) and ffmpeg's (inherited).
bool makePipe(HANDLE& ours, HANDLE& theirs, std::string& error) {
  static std::atomic<int> count{0};
  const std::wstring name = L"\\\\.\\pipe\\morvane-capture-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(count++);
  ours = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                          PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 20, 0, 0, nullptr);
  if (ours == INVALID_HANDLE_VALUE) {
    error = windowsError("cannot make a pipe", GetLastError());
    return false;
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  theirs = CreateFileW(name.c_str(), GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  if (theirs == INVALID_HANDLE_VALUE) {
    error = windowsError("cannot make a pipe", GetLastError());
    CloseHandle(ours);
    return false;
  }
  return true;
}

}  // namespace

bool FfmpegProcess::start(const std::string& program, const std::vector<std::string>& args, bool feed,
                          std::string& error) {
  HANDLE ours = nullptr, theirs = nullptr;
  if (feed && !makePipe(ours, theirs, error)) return false;
  messages_ = temporaryFile();
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE messages = nullptr;
  if (messages_) {
    DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(messages_))),
                    GetCurrentProcess(), &messages, 0, TRUE, DUPLICATE_SAME_ACCESS);
  }
  // ffmpeg writes its file by name; its standard output (and input when not fed) is NUL.
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE) nul = nullptr;
  std::wstring commandLine = quoted(wideFromUtf8(program));
  for (const std::string& a : args) commandLine += L" " + quoted(wideFromUtf8(a));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = feed ? theirs : nul;
  startup.hStdOutput = nul;
  startup.hStdError = messages ? messages : nul;
  PROCESS_INFORMATION process = {};
  std::fflush(nullptr);
  const bool started = createWithHandles(wideFromUtf8(program), commandLine, startup,
                                         {startup.hStdInput, startup.hStdOutput, startup.hStdError}, 0, process);
  const DWORD startError = GetLastError();
  for (HANDLE h : {theirs, messages, nul}) {
    if (h) CloseHandle(h);
  }
  if (!started) {
    if (ours) CloseHandle(ours);
    error = windowsError("cannot start " + program, startError);
    return false;
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  pid_ = int(process.dwProcessId);
  pipe_ = ours;
  return true;
}

bool FfmpegProcess::write(const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  HANDLE pipe = static_cast<HANDLE>(pipe_);
  if (!pipe) return false;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return false;
  bool ok = true;
  while (ok && bytes > 0) {
    if (interrupted()) {
      ok = false;
      break;
    }
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    const DWORD chunk = DWORD(bytes < (1u << 20) ? bytes : (1u << 20));
    DWORD written = 0;
    if (!WriteFile(pipe, p, chunk, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) {
      ok = false;  // ffmpeg ended or closed its end
      break;
    }
    // The pipe is full while ffmpeg does not read: waited for a little at a time, so that an
    // interrupt is seen even when it has stopped reading.
    while (WaitForSingleObject(event, 100) == WAIT_TIMEOUT) {
      if (interrupted()) {
        CancelIoEx(pipe, &overlapped);
        break;
      }
    }
    if (!GetOverlappedResult(pipe, &overlapped, &written, TRUE) || written == 0) ok = false;
    p += written;
    bytes -= written;
  }
  CloseHandle(event);
  return ok;
}

bool FfmpegProcess::running() const { return process_ != nullptr; }

void FfmpegProcess::closePipe() {
  if (pipe_) CloseHandle(static_cast<HANDLE>(pipe_));
  pipe_ = nullptr;
}

bool FfmpegProcess::waitForExit(std::string& failure, bool stopping) {
  HANDLE process = static_cast<HANDLE>(process_);
  while (WaitForSingleObject(process, 50) == WAIT_TIMEOUT) {
    if (!stopping && interrupted()) return false;
  }
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  process_ = nullptr;
  pid_ = -1;
  failure = code == 0 ? "" : "ffmpeg failed (exit status " + std::to_string(code) + ")";
  return true;
}

void FfmpegProcess::stop() {
  closePipe();
  if (!process_) return;
  TerminateProcess(static_cast<HANDLE>(process_), 1);
  std::string failure;
  waitForExit(failure, true);
}
