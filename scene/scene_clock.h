// The scene's millisecond clock, from kernel32's performance counter (the tick count where a
// machine has none), so the program loads no multimedia library for it. Only the test entry
// point of the program's test build stops the clock at a fixed time, so rendering tests see one
// fixed frame.
#pragma once

#include <windows.h>

#include <cstdint>

// Milliseconds since an arbitrary start, wrapping round every 2^32 ms (49.7 days) like the
// system's tick count: only unsigned differences of two readings mean anything.
DWORD SceneClockMs();

// Makes SceneClockMs return `milliseconds` from now on. Called by no part of the product.
void StopSceneClock(DWORD milliseconds);

// A performance counter reading in whole milliseconds, modulo 2^32, without overflowing for any
// count and any frequency below 2^64 / 1000.
inline DWORD CounterMilliseconds(uint64_t count, uint64_t frequency) {
    const uint64_t whole = count / frequency;
    const uint64_t part = count % frequency;
    return static_cast<DWORD>(whole * 1000 + part * 1000 / frequency);
}
