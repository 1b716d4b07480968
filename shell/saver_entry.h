// The process's run from start to exit code, shared by the product's WinMain and the test build's.
#pragma once

#include <windows.h>

// Runs the saver as the command line asks and returns the exit code (always 0).
// `afterConstruction`, when given, runs right after the CSaver is made: the test build stops the
// scene clock and seeds the random generator there. The product passes none.
int RunSaverProcess(HINSTANCE instance, void (*afterConstruction)());
