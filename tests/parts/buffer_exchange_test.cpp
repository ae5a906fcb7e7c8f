// A block that a part cannot get when it exchanges a work buffer ends the show as a lack of
// memory does at start-up: "GAH! Mem probbs!", the end text with code 1, status 1, and every
// block the buffers hold at that moment released once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bump_stage.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "support/run_program.h"
#include "support/show_fixture.h"

namespace {

// The stage's own start-up asks for nine blocks: five picture buffers, three face arrays and the
// archive palette. The part's requests follow.
constexpr uint64_t stageRequests = 9;

struct Case {
  const char* name;
  void (*part)();
  uint16_t order;  // held for the whole run: no waits in the part
  uint64_t request;
};

TEST(BufferExchange, AFailedRequestEndsTheShowOutOfMemory) {
  const std::vector<Case> cases = {
      {"sweep texture", pointsAndBumpPart, 13, 1},
      {"sweep tall picture", pointsAndBumpPart, 13, 2},
      {"sweep workBuffer2 back", pointsAndBumpPart, 13, 3},
      {"sweep workBuffer4 back", pointsAndBumpPart, 13, 4},
      {"light map", bumpLightPart, 19, 1},
      {"light workBuffer3 back", bumpLightPart, 19, 2},
  };
  const std::string folder = SyntheticArchive().writeFolder("exchange");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineOptions options;
    options.failAllocation = stageRequests + c.request;
    ShowStage stage(folder, options);
    stage.script({{0, c.order, 1}});
    testing::internal::CaptureStdout();
    const int status = stage.run(c.part);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "GAH! Mem probbs!\n" + endText(1));
    EXPECT_FALSE(stage.pc().graphics());
    // Only the face arrays are left; the shutdown does not release them.
    EXPECT_EQ(stage.pc().blocksInUse(), 3u);
  }
}

}  // namespace
