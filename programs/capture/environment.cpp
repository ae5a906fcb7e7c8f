// The environment on Linux (see environment.h).
#include "programs/capture/environment.h"

#include <cstdlib>

void setEnvironment(const char* name, const char* value) { setenv(name, value, 1); }
void removeEnvironment(const char* name) { unsetenv(name); }
