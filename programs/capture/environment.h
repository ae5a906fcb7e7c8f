// Setting and removing an environment variable of the capture's own process (the show reads its
// settings from there), each system its own way (environment_windows.cpp).
#pragma once

void setEnvironment(const char* name, const char* value);
void removeEnvironment(const char* name);
