// What the native program brings to a run, window or not: its clock (the host's monotonic clock,
// or virtual time), the host's sound system, and frame shots as PNG files.
#pragma once

#include "run/show_run.h"

Frontend nativeFrontend(bool virtualTime, HostSoundFactory sound);
