// The scene's millisecond clock. A normal run reads timeGetTime; only the test entry point of the
// program's test build stops the clock at a fixed time, so rendering tests see one fixed frame.
#pragma once

#include <windows.h>

DWORD SceneClockMs();

// Makes SceneClockMs return `milliseconds` from now on. Called by no part of the product.
void StopSceneClock(DWORD milliseconds);
