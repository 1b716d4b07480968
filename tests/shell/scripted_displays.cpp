// The scripted display machine. Like the system, it leaves the caller's structure untouched when
// a query fails, so stale contents from an earlier adapter would show up in the records.
#include "tests/shell/scripted_displays.h"

#include <cstdio>
#include <cstring>

namespace {

std::vector<ScriptedAdapter> g_adapters;

// Fills a 128-character field the way the system may: without a terminator when the text fills it.
void FillField(char (&field)[128], const char* text) {
    const size_t length = strnlen(text, sizeof field);
    memset(field, 0, sizeof field);
    memcpy(field, text, length);
}

// "\\.\DISPLAYn" names the adapter at script index n-1.
int AdapterIndex(const char* deviceName) {
    int number = 0;
    if (deviceName == nullptr || sscanf(deviceName, "\\\\.\\DISPLAY%d", &number) != 1) {
        return -1;
    }
    return number >= 1 && static_cast<size_t>(number) <= g_adapters.size() ? number - 1 : -1;
}

BOOL WINAPI ScriptedEnumDisplayDevices(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD) {
    if (device == nullptr) {
        if (index >= g_adapters.size()) {
            return FALSE;
        }
        const ScriptedAdapter& adapter = g_adapters[index];
        snprintf(info->DeviceName, sizeof info->DeviceName, "\\\\.\\DISPLAY%lu",
                 static_cast<unsigned long>(index + 1));
        FillField(info->DeviceString, adapter.description);
        info->StateFlags = adapter.stateFlags;
        return TRUE;
    }
    const int adapter = AdapterIndex(device);
    if (adapter < 0 || index != 0 || g_adapters[adapter].monitorDescription == nullptr) {
        return FALSE;
    }
    FillField(info->DeviceString, g_adapters[adapter].monitorDescription);
    info->StateFlags = kAttached;
    return TRUE;
}

BOOL WINAPI ScriptedEnumDisplaySettings(LPCSTR device, DWORD modeIndex, DEVMODEA* mode) {
    const int adapter = AdapterIndex(device);
    if (adapter < 0 || modeIndex != ENUM_CURRENT_SETTINGS ||
        !g_adapters[adapter].settingsReadable) {
        return FALSE;
    }
    const RECT& desktop = g_adapters[adapter].desktop;
    mode->dmPosition.x = desktop.left;
    mode->dmPosition.y = desktop.top;
    mode->dmPelsWidth = desktop.right - desktop.left;
    mode->dmPelsHeight = desktop.bottom - desktop.top;
    return TRUE;
}

// Covers a rectangle when it is the desktop area of an attached adapter (the primary's taken at
// the origin), like a real monitor would.
HMONITOR WINAPI ScriptedMonitorFromRect(LPCRECT rect, DWORD) {
    for (size_t i = 0; i < g_adapters.size(); ++i) {
        RECT desktop = g_adapters[i].desktop;
        if (g_adapters[i].stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
            OffsetRect(&desktop, -desktop.left, -desktop.top);
        }
        if ((g_adapters[i].stateFlags & kAttached) && !IsRectEmpty(&desktop) &&
            EqualRect(&desktop, rect)) {
            return ScriptedMonitor(i);
        }
    }
    return nullptr;
}

} // namespace

void UseScriptedMachine(const std::vector<ScriptedAdapter>& adapters) {
    g_adapters = adapters;
}

const DisplayApi& ScriptedDisplayApi() {
    static const DisplayApi api = {ScriptedEnumDisplayDevices, ScriptedEnumDisplaySettings,
                                   ScriptedMonitorFromRect};
    return api;
}

HMONITOR ScriptedMonitor(size_t index) {
    return reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(0x1000 + index));
}
