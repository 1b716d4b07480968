// Mutes or unmutes the Direct3D 8 runtime's debug output, for calls that are expected to fail.
// Only runtime modules already in the process are used; none is loaded for this. Windows only.
#pragma once

#include "gfx/platform_types.h"

// Calls "DebugSetMute" of the retail and then of the debug runtime, each when present. The two
// entries are looked up on each call until either has been found, then never again.
void SetRuntimeDebugMute(BOOL mute);
