// Ctrl+C, SIGTERM, SIGHUP and SIGQUIT during a capture: the handlers only note the request (installed first
// thing, so a signal at start-up is not lost); the show, the pipe writes and the waits for
// ffmpeg look at it and end the capture, which then removes what it wrote.
#pragma once

// Installs the handlers, lets the signals through even when the process started with them
// blocked, and ignores SIGPIPE (a write to an ended ffmpeg fails instead).
void catchInterrupts();
bool interrupted();
// For a child process: the signals as a new program has them (default handling, none blocked).
void defaultSignalsForChild();
