// Before the show first opens a data file (so a run that ends at its command line says nothing),
// one line on stderr for each of its data files that cannot be read: the song it needs only after
// the intro is otherwise found missing about forty seconds in, and the show's own message for a
// missing file says neither where it was looked for nor how to point the program at it.
#pragma once

// Installs the notice for this process's run of the show.
void sayUnreadableDataFilesBeforeFirstOpen();
