// The environment on Windows (see environment.h): an empty value removes a variable there.
#include <cstdlib>

#include "programs/capture/environment.h"

void setEnvironment(const char* name, const char* value) { _putenv_s(name, value); }
void removeEnvironment(const char* name) { _putenv_s(name, ""); }
