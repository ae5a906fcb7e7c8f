// The show's thread on Windows (see show_thread.h): named; its waits' precision is the clock's
// (platform/time_base_windows.cpp), and the console's breaks come on a thread of their own.
#include <pthread.h>

#include "hosts/native/show_thread.h"

void becomeShowThread() { pthread_setname_np(pthread_self(), "morvane-show"); }
