// What the tests read back from the stand-in debug runtime (d3d8d.dll built from
// standin_runtime.cpp) through its "StandInCalls" export.
#pragma once

#include <windows.h>

struct StandInCall {
    int validations;     // calls of either validator
    DWORD version;       // first word of the last stream
    BOOL returnErrors;   // as passed by the last caller
    bool gotTextPointer; // whether the last caller passed a text pointer
    int mutes;           // calls of DebugSetMute
    BOOL lastMute;
};

typedef const StandInCall*(WINAPI* StandInCallsFunction)();
