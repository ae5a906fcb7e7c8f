// Linux: the terminal is the process's already (see console.h).
#include "hosts/native/console.h"

void useParentConsole() {}
