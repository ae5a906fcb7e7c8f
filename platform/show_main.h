// Running the show's main on a backend: the one place where the end of the process is caught.
#pragma once

// Runs `showMain` and returns its status, the status of an endProcess call, or 70 after an
// internal error (said in one line). The name is plain (extern "C") because the browser build
// lets only this function catch exceptions: elsewhere a throw passes straight through, without
// the cost of landing pads in the show's loops.
extern "C" int morvane_run_show_main(int argc, char** argv, int (*showMain)(int, char**));
