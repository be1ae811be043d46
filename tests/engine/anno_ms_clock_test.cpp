// The millisecond clock: its 20-bit-second wrap, its independence from the wall clock, and elapsed
// time across the wrap.
#include "engine/anno_ms_clock.h"

#include <gtest/gtest.h>

#include "port/rt/clock.h"
#include "port/test/port_test.h"

namespace {

class AnnoMsClockTest : public port::test::PortTest {};

TEST_F(AnnoMsClockTest, IsMonotonicSecondsMaskedTo20BitsTimes1000PlusMilliseconds) {
  struct ReadCase {
    int64_t monotonic_ms;
    uint32_t expected;
  };
  // Whole seconds are masked before the milliseconds are added, so the reading returns to 0 at
  // 0x100000 * 1000 = 1048576000 ms. With 0x100003 seconds and 7 ms the mask leaves 3 seconds,
  // giving 3007.
  const ReadCase cases[] = {
      {0, 0},
      {999, 999},
      {1'000, 1'000},
      {1'048'575'999, 1'048'575'999},  // seconds 0xFFFFF, the last value before the wrap
      {1'048'576'000, 0},
      {1'048'576'123, 123},
      {(0x100000LL + 3) * 1000 + 7, 3'007},
      {5 * 1'048'576'000LL + 42, 42},
  };
  for (const auto& c : cases) {
    port::rt::ManualClock case_clock;
    case_clock.step(c.monotonic_ms);
    port::rt::set_clock(&case_clock);
    EXPECT_EQ(AnnoMsClockNow(), c.expected) << "monotonic " << c.monotonic_ms;
    // case_clock dies at the end of this pass, so the fixture's clock goes back in first; the
    // check above is an EXPECT, which does not return early and skip this.
    port::rt::set_clock(&clock());
  }
}

TEST_F(AnnoMsClockTest, WallClockStepsDoNotMoveIt) {
  clock().step(4'321);
  const uint32_t before = AnnoMsClockNow();
  clock().set_wall({0, 0});
  EXPECT_EQ(AnnoMsClockNow(), before);
  clock().set_wall({1'999'999'999, 500});
  EXPECT_EQ(AnnoMsClockNow(), before);
  clock().step(250);
  EXPECT_EQ(AnnoMsClockNow(), before + 250);
}

TEST_F(AnnoMsClockTest, ElapsedAddsTheWrapWhenTheStampIsLater) {
  struct ElapsedCase {
    uint32_t stamp;
    uint32_t now;
    uint32_t elapsed;
  };
  // A stamp later than now is read as one wrap in between: 100 + 1048576000 - 1048575900 = 200.
  const ElapsedCase cases[] = {
      {0, 0, 0},
      {100, 350, 250},
      {0, 1'048'575'999, 1'048'575'999},
      {1'048'575'900, 100, 200},
      {1'048'575'999, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnnoMsElapsedBetween(c.stamp, c.now), c.elapsed)
        << "stamp " << c.stamp << " now " << c.now;
  }
}

TEST_F(AnnoMsClockTest, ElapsedAcrossTheWrapByTheClock) {
  clock().step(1'048'575'900);
  const uint32_t stamp = AnnoMsClockNow();
  EXPECT_EQ(stamp, 1'048'575'900u);
  // 1048576100 is 100 past the wrap. Plain uint32_t subtraction would wrap at 2^32 instead and
  // miss the 200 ms.
  clock().step(200);
  EXPECT_EQ(AnnoMsClockNow(), 100u);
  EXPECT_EQ(AnnoMsElapsed(stamp), 200u);
}

}  // namespace
