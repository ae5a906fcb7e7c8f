// A plain run of the show for its length (see plain_run.h).
#include "programs/capture/plain_run.h"

#include "platform/host.h"
#include "programs/capture/environment.h"
#include "show/driver.h"

int64_t plainRunLength() {
  removeEnvironment("MORVANE_TRACE");
  removeEnvironment("MORVANE_ROWS");
  VirtualPc pc;
  char name[] = "morvane";
  char* argv[] = {name, nullptr};
  pc.run([&] { showMain(1, argv); });
  return pc.nowNs();
}
