// Definitions that the native build needs for the COM basics of platform_types.h.
#include "gfx/platform_types.h"

#ifndef _WIN32
extern "C" const GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
#endif
