// The show driver: start-up, the command line, the order of the parts and their cues.
#pragma once

// The program's main on the virtual PC. Every path ends the process.
int showMain(int argc, char** argv);
