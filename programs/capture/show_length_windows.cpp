// The show's length on Windows (see show_length.h): Windows cannot copy a running process, and the
// show keeps its state in globals, so no second run can go on beside the capture. The progress
// bar shows the show time done and the speed, without the time left.
#include "programs/capture/show_length.h"

void ShowLength::start() {}

int64_t ShowLength::poll() { return length_; }

ShowLength::~ShowLength() {}
