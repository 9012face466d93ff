/*
 * Tests the clock and the system variables. A fixed local time replaces the wall clock, a virtual
 * monotonic clock moves forward by the amount slept, and ClockReset brings the real time back. It
 * also checks the system variables' starting values.
 */
#include "core/numbers/clock.h"

#include "core/store/sys_vars.h"
#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using ClockTest = CoreTest;

TEST_F(ClockTest, FixedWallTimeAndVirtualMonotonicClock) {
  ClockSetFixedLocal(LocalTime{2024, 3, 5, 9, 7, 0, 0});
  EXPECT_EQ(ClockLocalNow().day, 5);
  EXPECT_EQ(ClockLocalNow().hour, 9);
  ClockSetVirtualMonotonic(1000);
  ClockSleepMs(250);
  EXPECT_EQ(ClockMonotonicMs(), 1250u);
  ClockReset();
  EXPECT_GT(ClockLocalNow().year, 2000);
}

TEST_F(ClockTest, SystemVariablesStartAtTheirDefaults) {
  EXPECT_EQ(SysVarGet(kVarTrace), 1);
  EXPECT_EQ(SysVarGet(kVarPrecis), 2);
  EXPECT_EQ(SysVarGet(kVarBYear), 2000);
  EXPECT_EQ(SysVarGet(kVarUpStat), 1);
  EXPECT_EQ(SysVarGet(kVarLb), 128);
  EXPECT_EQ(std::string(kSysVarTable[kVarUser03].name), "_USER03");
  SysVarSet(kVarAuxStat, -1);
  // Setting -1 reads back as all 16 bits set, so the bit worth 64 is among them.
  EXPECT_EQ(SysVarBits(kVarAuxStat), 0xFFFF);
  EXPECT_TRUE(SysVarHas(kVarAuxStat, 64));
}

}  // namespace
}  // namespace eng::test
