// The show's length on Windows (see show_length.h). Windows cannot copy a running process, and the
// show keeps its state in globals, so the probe is the capture's own program started again with
// MORVANE_CAPTURE_LENGTH_PROBE=1: it makes the plain run and writes the length into its standard
// output, a pipe read here without waiting. It inherits only that pipe's end and NUL, so it holds
// none of the capture's files; it is in a job that ends it when the capture's handle on the job
// closes, so it never outlives the capture, even one that is killed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "programs/capture/child_process_windows.h"
#include "programs/capture/plain_run.h"
#include "programs/capture/show_length.h"

namespace {
const wchar_t* const probeSwitch = L"MORVANE_CAPTURE_LENGTH_PROBE";
}  // namespace

bool runAsLengthProbe() {
  const wchar_t* probe = _wgetenv(probeSwitch);
  if (!probe || std::wcscmp(probe, L"1") != 0) return false;
  // Standard output is the answer's pipe: the show's own text goes to NUL meanwhile.
  const int answer = _dup(_fileno(stdout));
  if (std::freopen("NUL", "wb", stdout)) SetStdHandle(STD_OUTPUT_HANDLE, HANDLE(_get_osfhandle(_fileno(stdout))));
  const int64_t length = plainRunLength();
  if (answer >= 0) {
    _setmode(answer, _O_BINARY);
    (void)!_write(answer, &length, sizeof length);
    _close(answer);
  }
  return true;
}

void ShowLength::start() {
  std::wstring own(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, own.data(), DWORD(own.size()));
  if (n == 0 || n >= own.size()) return;
  own.resize(n);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 64)) return;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = writeEnd;
  startup.hStdError = nul;
  PROCESS_INFORMATION process = {};
  std::wstring commandLine = L"\"" + own + L"\"";
  // The switch is in this process's environment only while the child is made from it.
  SetEnvironmentVariableW(probeSwitch, L"1");
  const bool started = nul != INVALID_HANDLE_VALUE &&
                       createWithHandles(own, commandLine, startup, {writeEnd, nul}, CREATE_SUSPENDED, process);
  SetEnvironmentVariableW(probeSwitch, nullptr);
  CloseHandle(writeEnd);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    CloseHandle(readEnd);
    if (job) CloseHandle(job);
    return;
  }
  if (job && !AssignProcessToJobObject(job, process.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  job_ = job;
  pipe_ = readEnd;
}

int64_t ShowLength::poll() {
  HANDLE pipe = static_cast<HANDLE>(pipe_);
  if (!pipe || length_ != 0) return length_;
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
    // The probe ended without an answer: no time left is shown.
    CloseHandle(pipe);
    pipe_ = nullptr;
    return 0;
  }
  if (available < sizeof length_) return 0;
  int64_t length = 0;
  DWORD read = 0;
  if (ReadFile(pipe, &length, sizeof length, &read, nullptr) && read == sizeof length) length_ = length;
  CloseHandle(pipe);
  pipe_ = nullptr;
  return length_;
}

ShowLength::~ShowLength() {
  if (pipe_) CloseHandle(static_cast<HANDLE>(pipe_));
  if (process_) {
    // Its answer is no longer wanted; nothing of it needs cleaning up.
    TerminateProcess(static_cast<HANDLE>(process_), 1);
    WaitForSingleObject(static_cast<HANDLE>(process_), 5000);
    CloseHandle(static_cast<HANDLE>(process_));
  }
  if (job_) CloseHandle(static_cast<HANDLE>(job_));
}
