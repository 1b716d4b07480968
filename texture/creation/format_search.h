// Chooses the texture format that holds a wanted format's channels best among those a device
// offers. Platform-free: the caller says which formats are available; the device query that
// answers that on Windows lives in device_format_search.h.
#pragma once

#include "texture/codecs/format_table.h"

#include <cstdint>
#include <functional>

// The distance of a pair that must never be chosen.
constexpr uint32_t kUnusableDistance = 0xFFFFFFFFu;

// How much of `wanted` is lost or wasted in `candidate`: each dropped channel 0x1000000, each bit
// of precision lost 0x10000, each channel the wanted format lacks 0x100, each extra bit 1.
// kUnusableDistance for family pairs that cannot convert, or when every wanted channel is dropped.
uint32_t FormatDistance(const FormatDescription& wanted, const FormatDescription& candidate);

// Walks the format table in order: a row with the wanted code wins at once; otherwise the
// candidate rows with the smallest distance, fewer bits per pixel breaking ties, then the earlier
// row. Rows for which `isAvailable` says false are skipped. D3DFMT_UNKNOWN when nothing fits.
D3DFORMAT ChooseClosestFormat(const FormatDescription& wanted,
                              const std::function<bool(D3DFORMAT)>& isAvailable);
