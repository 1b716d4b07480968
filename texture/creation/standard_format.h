// The format a picture is described with to the caller: the private 16-bit-per-channel formats
// that only pass between the PNG reader and the copy engine become their 8-bit counterparts.
#pragma once

#include "gfx/platform_types.h"

D3DFORMAT ToStandardFormat(D3DFORMAT format);
