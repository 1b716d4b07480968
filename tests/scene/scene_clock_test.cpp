// The scene clock: performance counter readings in milliseconds for any counter frequency and
// uptime, and a clock that keeps pace with the system's tick count.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "scene/scene_clock.h"

namespace {

struct CounterCase {
    const char* what;
    uint64_t count;
    uint64_t frequency;
    DWORD milliseconds;
};

constexpr uint64_t kDay = 86400;

const CounterCase kCounterCases[] = {
    {"the start", 0, 10000000, 0},
    {"10 MHz, 1234.5678 s", 12345678000, 10000000, 1234567},
    {"just under a millisecond", 9999, 10000000, 0},
    {"ACPI timer, 10 days and just past half a second", 3579545 * kDay * 10 + 1789773, 3579545,
     864000500},
    // 3 GHz for 100 days: count x 1000 would pass 2^64; the result wraps like the tick count.
    {"3 GHz, 100 days", 3000000000 * kDay * 100, 3000000000,
     static_cast<DWORD>(8640000000 % 4294967296)},
    {"3 GHz, the last millisecond before the wrap", 3000000ull * 4294967295 + 1500000, 3000000000,
     4294967295},
    {"3 GHz, the wrap", 3000000ull * 4294967296, 3000000000, 0},
};

TEST(SceneClock, CounterReadingsInWholeMilliseconds) {
    for (const CounterCase& c : kCounterCases) {
        EXPECT_EQ(CounterMilliseconds(c.count, c.frequency), c.milliseconds) << c.what;
    }
    // Across the wrap, the unsigned difference of two readings is the time between them.
    const uint64_t frequency = 3000000000;
    const uint64_t before = frequency * 4294967290 / 1000;
    const uint64_t after = before + frequency * 16 / 1000;
    EXPECT_EQ(CounterMilliseconds(after, frequency) - CounterMilliseconds(before, frequency), 16u);
}

TEST(SceneClock, KeepsPaceWithTheTickCount) {
    const DWORD clockStart = SceneClockMs();
    const DWORD tickStart = GetTickCount();
    Sleep(300);
    const DWORD clockTime = SceneClockMs() - clockStart;
    const DWORD tickTime = GetTickCount() - tickStart;
    EXPECT_GE(clockTime, 250u);
    // The tick count moves in steps of up to about 16 ms; both read the same stretch of time.
    EXPECT_LE(clockTime > tickTime ? clockTime - tickTime : tickTime - clockTime, 40u)
        << clockTime << " ms by the scene clock, " << tickTime << " ms by the tick count";
}

} // namespace
