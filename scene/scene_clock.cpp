// The scene clock.
#include "scene/scene_clock.h"

namespace {

// No code here clears it once it is set, so every later reading is the stopped value.
bool g_clockStopped = false;
DWORD g_stoppedAt = 0;

// Counts per second, or 0 where the machine has no performance counter.
uint64_t CounterFrequency() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
        return 0;
    }
    return static_cast<uint64_t>(frequency.QuadPart);
}

} // namespace

DWORD SceneClockMs() {
    if (g_clockStopped) {
        return g_stoppedAt;
    }
    // Queried once, on the first running call; a zero frequency sends every call to the tick
    // count.
    static const uint64_t frequency = CounterFrequency();
    LARGE_INTEGER count;
    if (frequency == 0 || !QueryPerformanceCounter(&count)) {
        // GetTickCount has the same millisecond unit and the same 2^32 wrap.
        return GetTickCount();
    }
    return CounterMilliseconds(static_cast<uint64_t>(count.QuadPart), frequency);
}

void StopSceneClock(DWORD milliseconds) {
    g_stoppedAt = milliseconds;
    g_clockStopped = true;
}
