// The closest-format search against a device: only formats that the device's adapter accepts
// for the usage and resource type, on the current display format, are considered. Windows only.
#pragma once

#include "texture/codecs/format_table.h"

// `device` may be null: then every row of the table is available. The runtime's debug output is
// muted for the search, since most of the format checks are expected to fail. D3DFMT_UNKNOWN
// when nothing fits or the device cannot be queried.
D3DFORMAT FindClosestFormat(IDirect3DDevice8* device, DWORD usage, D3DRESOURCETYPE type,
                            const FormatDescription& wanted);
