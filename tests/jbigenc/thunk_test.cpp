// The flat thunk connection stand-in the encoder connects through at load.
#include <gtest/gtest.h>

#include "win/thunk.h"

namespace {

void Target() {}

// A detach before any attach is refused; each attach adds one to dwConnections and each detach
// removes one, so two attaches and one detach leave one.
TEST(JbigThunk, ConnectsValidThunkDataAndCountsAttachments) {
  const THUNKTARGET targets[] = {&Target};
  THUNKDATA32 data = {sizeof(THUNKDATA32), 1, targets, 0};
  EXPECT_FALSE(ThunkConnect32(&data, "thk_ThunkData16", "a16.dll", "a32.dll", nullptr, DLL_PROCESS_DETACH));
  EXPECT_TRUE(ThunkConnect32(&data, "thk_ThunkData16", "a16.dll", "a32.dll", nullptr, DLL_PROCESS_ATTACH));
  EXPECT_TRUE(ThunkConnect32(&data, "thk_ThunkData16", "a16.dll", "a32.dll", nullptr, DLL_PROCESS_ATTACH));
  EXPECT_EQ(data.dwConnections, 2u);
  EXPECT_TRUE(ThunkConnect32(&data, "thk_ThunkData16", "a16.dll", "a32.dll", nullptr, DLL_PROCESS_DETACH));
  EXPECT_EQ(data.dwConnections, 1u);
}

// Each call breaks a single argument: a null block, a size one byte short, zero targets with no
// table, or one of the three names missing. None of the refused calls may add a connection to the
// good block.
TEST(JbigThunk, RefusesMissingOrMalformedArguments) {
  const THUNKTARGET targets[] = {&Target};
  THUNKDATA32 good = {sizeof(THUNKDATA32), 1, targets, 0};
  THUNKDATA32 badSize = {sizeof(THUNKDATA32) - 1, 1, targets, 0};
  THUNKDATA32 noTargets = {sizeof(THUNKDATA32), 0, nullptr, 0};
  EXPECT_FALSE(ThunkConnect32(nullptr, "t16", "a16", "a32", nullptr, DLL_PROCESS_ATTACH));
  EXPECT_FALSE(ThunkConnect32(&badSize, "t16", "a16", "a32", nullptr, DLL_PROCESS_ATTACH));
  EXPECT_FALSE(ThunkConnect32(&noTargets, "t16", "a16", "a32", nullptr, DLL_PROCESS_ATTACH));
  EXPECT_FALSE(ThunkConnect32(&good, nullptr, "a16", "a32", nullptr, DLL_PROCESS_ATTACH));
  EXPECT_FALSE(ThunkConnect32(&good, "t16", nullptr, "a32", nullptr, DLL_PROCESS_ATTACH));
  EXPECT_FALSE(ThunkConnect32(&good, "t16", "a16", nullptr, nullptr, DLL_PROCESS_ATTACH));
  EXPECT_EQ(good.dwConnections, 0u);
}

}  // namespace
