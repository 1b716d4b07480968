// The machine's Direct3D switches: REG_DWORD values under HKEY_LOCAL_MACHINE
// "Software\Microsoft\Direct3D", read and never written. Windows only.
#pragma once

#include "gfx/platform_types.h"

namespace gfx {

// True, with the value, only for a value stored as a REG_DWORD of exactly four bytes; any other
// type or size, a missing value or a missing key reads as no switch.
bool ReadDirect3DDword(const char* name, DWORD* value);

} // namespace gfx
