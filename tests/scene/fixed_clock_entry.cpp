// WinMain of QuenbrelFixedClock.scr, a test build of the program: the same run as Quenbrel.scr,
// except that QUENBREL_CLOCK_MS, when set, stops the scene clock at that many milliseconds,
// QUENBREL_SEED, when set, seeds rand() in place of the time, and QUENBREL_TIMING_FILE, when set,
// records the start-up steps, ends the run after QUENBREL_TIMING_MS (default 4000) with a key
// press and writes the steps and the peak working set to that file. Only this file reads them; the
// product does not contain it.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>

#include "scene/scene_clock.h"
#include "scene/startup_timing.h"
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

// Ends a timing run as a user would: a key press to the active saver window.
void CALLBACK PressKey(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND window = FindWindowA("CSaverClass", nullptr)) {
        PostMessageA(window, WM_KEYDOWN, 'Q', 0);
    }
}

void WriteStartupMarks(const char* path) {
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return;
    }
    const StartupMark* marks = nullptr;
    const int count = StartupMarks(&marks);
    for (int i = 0; i < count; ++i) {
        std::fprintf(file, "%.1f\t%s\n", marks[i].milliseconds, marks[i].step);
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
        std::fprintf(file, "peak working set %lu KiB\n",
                     static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024));
    }
    std::fclose(file);
}

void StopClockAndSeed() {
    unsigned long value = 0;
    if (ReadNumber("QUENBREL_CLOCK_MS", &value)) {
        StopSceneClock(static_cast<DWORD>(value));
    }
    if (ReadNumber("QUENBREL_SEED", &value)) {
        std::srand(static_cast<unsigned>(value));
    }
    if (GetEnvironmentVariableA("QUENBREL_TIMING_FILE", nullptr, 0) != 0) {
        EnableStartupMarks();
        MarkStartupStep("entry");
        unsigned long runMs = 4000;
        ReadNumber("QUENBREL_TIMING_MS", &runMs);
        SetTimer(nullptr, 0, static_cast<UINT>(runMs), PressKey);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const int result = RunSaverProcess(instance, StopClockAndSeed);
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("QUENBREL_TIMING_FILE", path, sizeof path);
    if (length > 0 && length < sizeof path) {
        WriteStartupMarks(path);
    }
    return result;
}
