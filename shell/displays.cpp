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

} // namespace

const DisplayApi& SystemDisplayApi() {
    static const DisplayApi api = {EnumDisplayDevicesA, EnumDisplaySettingsA, MonitorFromRect};
    return api;
}

unsigned EnumerateDisplayOutputs(const DisplayApi& api, DisplayOutput* table) {
    unsigned count = 0;
    DISPLAY_DEVICEA adapter = {};
    adapter.cb = sizeof adapter;
    for (DWORD index = 0;
         count < kMaxDisplayOutputs && api.enumDisplayDevices(nullptr, index, &adapter, 0);
         ++index) {
        if (adapter.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) {
            continue;
        }
        DISPLAY_DEVICEA monitor = {};
        monitor.cb = sizeof monitor;
        if (!api.enumDisplayDevices(adapter.DeviceName, 0, &monitor, 0)) {
            monitor.DeviceString[0] = '\0';
        }
        DisplayOutput& record = table[count];
        record = DisplayOutput{};
        CopyDescription(record.adapterDescription, adapter.DeviceString,
                        sizeof adapter.DeviceString);
        CopyDescription(record.monitorDescription, monitor.DeviceString,
                        sizeof monitor.DeviceString);
        if ((adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
            DesktopRectangle(api, adapter, &record.desktopRect)) {
            record.monitor = api.monitorFromRect(&record.desktopRect, MONITOR_DEFAULTTONULL);
        }
        ++count;
    }
    return count;
}

void CSaver::EnumerateDisplays() {
    displayCount = EnumerateDisplayOutputs(SystemDisplayApi(), displays);
}
