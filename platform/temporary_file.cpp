// The C library's tmpfile (see temporary_file.h).
#include "platform/temporary_file.h"

std::FILE* temporaryFile() { return std::tmpfile(); }
