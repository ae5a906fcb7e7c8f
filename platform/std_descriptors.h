// Standard input, output and error as the process found them may be closed (started with
// ">&-"); the next file opened would then take their number and the show's text would land in
// it. Each closed one is pointed at /dev/null before anything else is opened.
#pragma once

void openStandardDescriptors();

// Whether standard output is a pipe whose reader has gone (what a write there failed on: EPIPE,
// SIGPIPE being ignored), as "morvane | head -1" leaves it once head has its line.
bool standardOutputReaderGone();
