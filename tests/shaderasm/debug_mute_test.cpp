// SetRuntimeDebugMute uses only runtime modules already in the process, and stops looking once
// it has found an entry. Its own executable: the entries are looked up once per process.
#include <gtest/gtest.h>

#include "shaderasm/runtime_debug_mute.h"
#include "tests/shaderasm/runtime_switch.h"

namespace {

TEST(RuntimeDebugMute, ForwardsToTheLoadedDebugRuntimeOnly) {
    ASSERT_EQ(GetModuleHandleA("d3d8d.dll"), nullptr);
    // Nothing loaded: nothing is called and nothing gets loaded.
    SetRuntimeDebugMute(TRUE);
    EXPECT_EQ(GetModuleHandleA("d3d8d.dll"), nullptr);

    HMODULE standIn = LoadStandInRuntime();
    ASSERT_NE(standIn, nullptr);
    const StandInCall* calls = StandInCalls();
    ASSERT_NE(calls, nullptr);
    SetRuntimeDebugMute(TRUE);
    EXPECT_EQ(calls->mutes, 1);
    EXPECT_TRUE(calls->lastMute);
    SetRuntimeDebugMute(FALSE);
    EXPECT_EQ(calls->mutes, 2);
    EXPECT_FALSE(calls->lastMute);

    // The entry keeps its own reference: the module stays after the test lets go of it.
    FreeLibrary(standIn);
    EXPECT_NE(GetModuleHandleA("d3d8d.dll"), nullptr);
    SetRuntimeDebugMute(TRUE);
    EXPECT_EQ(calls->mutes, 3);
}

} // namespace
