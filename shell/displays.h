// The display output table: one record per display adapter entry, with its place on the virtual
// desktop and the monitor that shows it, the main display first. The full-screen windows are
// placed from it.
#pragma once

#include <windows.h>

constexpr unsigned kMaxDisplayOutputs = 9;
constexpr unsigned kDescriptionChars = 128;

struct DisplayOutput {
    char adapterDescription[kDescriptionChars];
    char monitorDescription[kDescriptionChars];
    HMONITOR monitor; // null when the adapter is not on the desktop or no monitor covers it
    RECT desktopRect; // virtual-screen pixels; the primary adapter's starts at (0, 0)
    HWND window;      // the full-screen window placed on this display, if any
};

// The system calls the enumeration makes; tests give it a scripted machine instead.
struct DisplayApi {
    BOOL(WINAPI* enumDisplayDevices)
    (LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD flags);
    BOOL(WINAPI* enumDisplaySettings)(LPCSTR device, DWORD modeIndex, DEVMODEA* mode);
    HMONITOR(WINAPI* monitorFromRect)(LPCRECT rect, DWORD flags);
};

const DisplayApi& SystemDisplayApi();

// Fills `table` (room for kMaxDisplayOutputs records) and returns how many records it filled.
// The main display comes first: the one the system flags as primary, else the display at the
// desktop origin. The other displays that show the desktop follow in the system's order, then the
// entries that show nothing, so these never keep a display out of the nine. Mirroring drivers
// take no record; a monitor or settings query that fails leaves that part of the record empty
// rather than repeating the previous adapter's answer.
unsigned EnumerateDisplayOutputs(const DisplayApi& api, DisplayOutput* table);
