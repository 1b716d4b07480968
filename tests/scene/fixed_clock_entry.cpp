// WinMain of QuenbrelFixedClock.scr, a test build of the program: the same run as Quenbrel.scr,
// except that QUENBREL_CLOCK_MS, when set, stops the scene clock at that many milliseconds and
// QUENBREL_SEED, when set, seeds rand() in place of the time. Only this file reads them, and the
// product does not contain it.
#include <windows.h>

#include <cstdlib>

#include "scene/scene_clock.h"
#include "shell/saver_entry.h"

namespace {

bool ReadNumber(const char* name, unsigned long* value) {
    char text[32] = {};
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
    if (length == 0 || length >= sizeof text) {
        return false;
    }
    *value = std::strtoul(text, nullptr, 10);
    return true;
}

void StopClockAndSeed() {
    unsigned long value = 0;
    if (ReadNumber("QUENBREL_CLOCK_MS", &value)) {
        StopSceneClock(static_cast<DWORD>(value));
    }
    if (ReadNumber("QUENBREL_SEED", &value)) {
        std::srand(static_cast<unsigned>(value));
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return RunSaverProcess(instance, StopClockAndSeed);
}
