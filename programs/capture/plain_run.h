// The show's length, learnt by a plain run of it in virtual time: the run the length probe of the
// progress bar makes in a process of its own (see show_length.h), on every system.
#pragma once

#include <cstdint>

// Runs the whole show without its side outputs (trace, rows) and returns where its clock ended,
// in ns. The show keeps its state in globals: call it only in a process that runs nothing else.
int64_t plainRunLength();
