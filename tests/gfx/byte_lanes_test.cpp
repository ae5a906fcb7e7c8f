// The lane-by-lane arithmetic of gfx/byte_lanes.h against the same done byte by byte: every byte
// value in every lane, beside neighbours of every kind, so that a carry or borrow between lanes
// shows.
#include "gfx/byte_lanes.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Lanes = std::array<uint8_t, 8>;

uint64_t word(const Lanes& l) { return loadLanes(l.data()); }
Lanes lanes(uint64_t w) {
  Lanes l;
  storeLanes(l.data(), w);
  return l;
}

// Words whose lane `k` takes every value while the other lanes are 0x00, 0xFF or a pattern.
template <typename Check>
void everyValueInEveryLane(Check check) {
  for (uint64_t around : {uint64_t(0), ~uint64_t(0), uint64_t(0x8001FE7F80017F03u)}) {
    for (int k = 0; k < 8; ++k) {
      for (int v = 0; v < 256; ++v) {
        Lanes l = lanes(around);
        l[k] = uint8_t(v);
        check(l);
      }
    }
  }
}

TEST(ByteLanes, NonZeroAndSelectAreByteByByte) {
  everyValueInEveryLane([](const Lanes& x) {
    const Lanes mask = lanes(nonZeroLanes(word(x)));
    const Lanes other = lanes(0x0123456789ABCDEFu);
    const Lanes chosen = lanes(selectLanes(word(mask), word(x), word(other)));
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(mask[i], x[i] != 0 ? 0xFF : 0x00) << i;
      ASSERT_EQ(chosen[i], x[i] != 0 ? x[i] : other[i]) << i;
    }
  });
}

TEST(ByteLanes, SumsWrapAndQuartersDropTheRemainderInEachLane) {
  for (int b : {0, 1, 0x7F, 0x80, 0x81, 0xFE, 0xFF}) {
    everyValueInEveryLane([b](const Lanes& a) {
      const Lanes sum = lanes(addLanes(word(a), everyLane(uint8_t(b))));
      const Lanes c = lanes(0xFFFEFDFC03020100u), d = lanes(0x80FF7F0181FE02FDu);
      const Lanes quarter = lanes(quarterOfSumLanes(word(a), everyLane(uint8_t(b)), word(c), word(d)));
      for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(sum[i], uint8_t(a[i] + b)) << i;
        ASSERT_EQ(quarter[i], (a[i] + b + c[i] + d[i]) / 4) << i;
      }
    });
  }
}

}  // namespace
