// A scripted machine for the display enumeration: a list of adapter entries as the system would
// report them, served through the same DisplayApi the saver uses.
#pragma once

#include <vector>

#include "shell/displays.h"

struct ScriptedAdapter {
    const char* description;        // the adapter's DeviceString
    const char* monitorDescription; // its first monitor's DeviceString; null: the query fails
    DWORD stateFlags;               // DISPLAY_DEVICE_* bits
    bool settingsReadable;          // whether its current settings can be read
    RECT desktop;                   // dmPosition and dmPelsWidth/Height of its current settings
};

constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD kPrimary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
constexpr DWORD kMirroring = DISPLAY_DEVICE_MIRRORING_DRIVER | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;

// Makes `adapters` the machine that ScriptedDisplayApi() reports.
void UseScriptedMachine(const std::vector<ScriptedAdapter>& adapters);
const DisplayApi& ScriptedDisplayApi();

// The monitor handle the scripted machine gives the adapter at `index` of the script.
HMONITOR ScriptedMonitor(size_t index);
