// Start-up timing marks for the program's timing build: each step of the start records the time
// since the process began. A normal run never turns the marks on and records nothing.
#pragma once

#include <windows.h>

constexpr int kMaxStartupMarks = 24;

struct StartupMark {
    const char* step;
    double milliseconds; // since the process was created
};

// Turns recording on; only the timing build calls this.
void EnableStartupMarks();
// Records `step` when recording is on; `step` must be a literal. Safe from any thread; read the
// marks once the threads that record them have ended.
void MarkStartupStep(const char* step);
// The marks recorded so far.
int StartupMarks(const StartupMark** marks);
// Milliseconds between the process's creation and now, both in system time.
double MillisecondsSinceProcessStart();
