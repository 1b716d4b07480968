// Display enumeration for the full-screen windows. Nothing here changes the display mode: the
// full-screen device does that when its back buffer differs from the desktop.
#include "shell/displays.h"

#include <cstring>

#include "shell/saver.h"

namespace {

void CopyDescription(char (&target)[kDescriptionChars], const char* source, size_t sourceChars) {
    const size_t length = strnlen(source, sourceChars);
    const size_t kept = length < kDescriptionChars - 1 ? length : kDescriptionChars - 1;
    memcpy(target, source, kept);
    target[kept] = '\0';
}

// The adapter's area on the virtual desktop, or false when its current settings cannot be read.
bool DesktopRectangle(const DisplayApi& api, const DISPLAY_DEVICEA& adapter, RECT* rect) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmDriverExtra = 0;
    if (!api.enumDisplaySettings(adapter.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) {
        return false;
    }
    const bool primary = (adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
    rect->left = primary ? 0 : mode.dmPosition.x;
    rect->top = primary ? 0 : mode.dmPosition.y;
    rect->right = rect->left + static_cast<LONG>(mode.dmPelsWidth);
    rect->bottom = rect->top + static_cast<LONG>(mode.dmPelsHeight);
    return true;
}

// One entry of the system's adapter list, read into a record; false past the list's end.
bool ReadDisplayEntry(const DisplayApi& api, DWORD index, DisplayOutput* record, DWORD* flags) {
    DISPLAY_DEVICEA adapter = {};
    adapter.cb = sizeof adapter;
    if (!api.enumDisplayDevices(nullptr, index, &adapter, 0)) {
        return false;
    }
    *flags = adapter.StateFlags;
    *record = DisplayOutput{};
    if (adapter.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) {
        return true;
    }
    DISPLAY_DEVICEA monitor = {};
    monitor.cb = sizeof monitor;
    if (!api.enumDisplayDevices(adapter.DeviceName, 0, &monitor, 0)) {
        monitor.DeviceString[0] = '\0';
    }
    CopyDescription(record->adapterDescription, adapter.DeviceString, sizeof adapter.DeviceString);
    CopyDescription(record->monitorDescription, monitor.DeviceString, sizeof monitor.DeviceString);
    if ((adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
        DesktopRectangle(api, adapter, &record->desktopRect)) {
        record->monitor = api.monitorFromRect(&record->desktopRect, MONITOR_DEFAULTTONULL);
    }
    return true;
}

enum class Pick { PrimaryFlag, AtOrigin, OtherShown, NotShown };

bool Picks(Pick pick, const DisplayOutput& record, DWORD flags) {
    switch (pick) {
    case Pick::PrimaryFlag:
        return record.monitor != nullptr && (flags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
    case Pick::AtOrigin:
        return record.monitor != nullptr && record.desktopRect.left == 0 &&
               record.desktopRect.top == 0;
    case Pick::OtherShown:
        return record.monitor != nullptr;
    case Pick::NotShown:
        return record.monitor == nullptr;
    }
    return false;
}

} // namespace

const DisplayApi& SystemDisplayApi() {
    static const DisplayApi api = {EnumDisplayDevicesA, EnumDisplaySettingsA, MonitorFromRect};
    return api;
}

// The system lists adapters in its own order, which need not start with the primary display (a
// user may make a second monitor the main one), and may list entries that show nothing before
// real displays. So the list is walked once per kind of record: the main display first (by the
// primary flag, else the display at the desktop origin), then every other display that shows the
// desktop, then the entries that show nothing, until the table is full.
unsigned EnumerateDisplayOutputs(const DisplayApi& api, DisplayOutput* table) {
    unsigned count = 0;
    DWORD mainIndex = MAXDWORD;
    for (const Pick pick : {Pick::PrimaryFlag, Pick::AtOrigin, Pick::OtherShown, Pick::NotShown}) {
        const bool choosingMain = pick == Pick::PrimaryFlag || pick == Pick::AtOrigin;
        if (choosingMain && mainIndex != MAXDWORD) {
            continue;
        }
        DisplayOutput record;
        DWORD flags = 0;
        for (DWORD index = 0;
             count < kMaxDisplayOutputs && ReadDisplayEntry(api, index, &record, &flags); ++index) {
            if ((flags & DISPLAY_DEVICE_MIRRORING_DRIVER) || index == mainIndex ||
                !Picks(pick, record, flags)) {
                continue;
            }
            table[count++] = record;
            if (choosingMain) {
                mainIndex = index;
                break;
            }
        }
    }
    return count;
}

void CSaver::EnumerateDisplays() {
    displayCount = EnumerateDisplayOutputs(SystemDisplayApi(), displays);
}
