// The morvane program: the show's main, run on the virtual PC that the environment asks for.
#include "platform/host.h"
#include "show/driver.h"

int main(int argc, char** argv) { return runVirtualPc(argc, argv, showMain); }
