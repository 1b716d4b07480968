// Start-up timing marks, against the process's creation time.
#include "scene/startup_timing.h"

#include <atomic>

namespace {

bool g_marking = false;
StartupMark g_marks[kMaxStartupMarks];
// Taken slot by slot, so that the picture worker can mark its end beside the main thread.
std::atomic<int> g_markCount{0};

} // namespace

double MillisecondsSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

void EnableStartupMarks() {
    g_marking = true;
}

void MarkStartupStep(const char* step) {
    if (!g_marking) {
        return;
    }
    const int slot = g_markCount.fetch_add(1);
    if (slot >= kMaxStartupMarks) {
        return;
    }
    g_marks[slot] = StartupMark{step, MillisecondsSinceProcessStart()};
}

int StartupMarks(const StartupMark** marks) {
    *marks = g_marks;
    const int count = g_markCount;
    return count < kMaxStartupMarks ? count : kMaxStartupMarks;
}
