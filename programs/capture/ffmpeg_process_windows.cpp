// ffmpeg.exe as a child process on Windows (see ffmpeg_process.h): found beside the capture's own
// program or on PATH, started with CreateProcessW and a command line quoted as the C runtime
// splits it, fed through an anonymous pipe, its standard error kept in a temporary file.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/temporary_file.h"
#include "platform/wide_text.h"
#include "programs/capture/ffmpeg_process.h"
#include "programs/capture/interrupt.h"
#include "programs/capture/last_line.h"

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

FfmpegProcess::~FfmpegProcess() {
  if (pid_ > 0) stop();
  if (messages_) std::fclose(messages_);
}

namespace {
// The child's process handle, kept in pid_ (an int, as on Linux) through this table of one.
HANDLE child = nullptr;
}  // namespace

bool FfmpegProcess::start(const std::string& program, const std::vector<std::string>& args, bool feed,
                          std::string& error) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (feed) {
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20)) {
      error = "cannot make a pipe: error " + std::to_string(GetLastError());
      return false;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  }
  messages_ = temporaryFile();
  HANDLE messages = messages_ ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(messages_))) : nullptr;
  HANDLE messagesCopy = nullptr, nul = nullptr;
  if (messages) {
    DuplicateHandle(GetCurrentProcess(), messages, GetCurrentProcess(), &messagesCopy, 0, TRUE, DUPLICATE_SAME_ACCESS);
  }
  if (!feed) {
    nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  }
  std::wstring commandLine = quoted(wideFromUtf8(program));
  for (const std::string& a : args) commandLine += L" " + quoted(wideFromUtf8(a));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = feed ? readEnd : nul;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = messagesCopy;
  PROCESS_INFORMATION process = {};
  std::fflush(nullptr);
  const BOOL started = CreateProcessW(wideFromUtf8(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process);
  const DWORD startError = GetLastError();
  if (readEnd) CloseHandle(readEnd);
  if (messagesCopy) CloseHandle(messagesCopy);
  if (nul) CloseHandle(nul);
  if (!started) {
    if (writeEnd) CloseHandle(writeEnd);
    error = "cannot start " + program + ": error " + std::to_string(startError);
    return false;
  }
  CloseHandle(process.hThread);
  child = process.hProcess;
  pid_ = int(process.dwProcessId);
  if (feed) fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
  return true;
}

bool FfmpegProcess::write(const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  HANDLE pipe = fd_ >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd_)) : nullptr;
  while (bytes > 0) {
    if (interrupted() || !pipe) return false;
    DWORD written = 0;
    const DWORD chunk = DWORD(bytes < (1u << 20) ? bytes : (1u << 20));
    if (!WriteFile(pipe, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    bytes -= written;
  }
  return true;
}

bool FfmpegProcess::waitForExit(int& status, bool stopping) {
  for (;;) {
    if (WaitForSingleObject(child, 5) == WAIT_OBJECT_0) {
      DWORD code = 1;
      GetExitCodeProcess(child, &code);
      status = int(code);
      CloseHandle(child);
      child = nullptr;
      return true;
    }
    if (!stopping && interrupted()) return false;
  }
}

void FfmpegProcess::stop() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return;
  TerminateProcess(child, 1);
  int status = 0;
  waitForExit(status, true);
  pid_ = -1;
}

bool FfmpegProcess::finish(std::string& error) {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return false;
  int status = 0;
  if (!waitForExit(status, false)) {
    stop();
    error = "interrupted";
    return false;
  }
  pid_ = -1;
  if (status == 0) return true;
  error = "ffmpeg failed (exit status " + std::to_string(status) + ")";
  const std::string said = lastLine(messages_);
  if (!said.empty()) error += ": " + said;
  return false;
}
