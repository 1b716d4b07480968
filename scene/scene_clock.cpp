// The scene clock.
#include "scene/scene_clock.h"

#include <mmsystem.h>

namespace {

bool g_clockStopped = false;
DWORD g_stoppedAt = 0;

} // namespace

DWORD SceneClockMs() {
    return g_clockStopped ? g_stoppedAt : timeGetTime();
}

void StopSceneClock(DWORD milliseconds) {
    g_stoppedAt = milliseconds;
    g_clockStopped = true;
}
