// The console a program started from a command line writes to. A Linux program has its terminal
// from the start. A Windows GUI program (morvane.exe: no console window opens on a double-click)
// has none: started from a console, it attaches to that one, and its standard output, error and
// input that were not redirected go there, so the show's text appears where it was started.
#pragma once

void useParentConsole();
