// Allocation of 16-byte aligned matrix arrays. The allocation is 16 bytes larger than asked; the
// pointer handed out is moved forward by 1 to 16 bytes to the next multiple of 16, and the
// distance is kept in the byte just before it, so that freeing finds the start again.
#pragma once

#include "math/d3dx_math.h"

#include <cstddef>

namespace mathlib {

// Null when count is too large to address or the allocation fails.
D3DXMATRIX* AllocateAlignedMatrices(size_t count);
void FreeAlignedMatrices(D3DXMATRIX* matrices);

// The allocator underneath, replaceable so that tests can make allocations fail.
using RawAllocator = void* (*)(size_t bytes);
void SetRawAllocatorForTesting(RawAllocator allocator); // null restores malloc

} // namespace mathlib
