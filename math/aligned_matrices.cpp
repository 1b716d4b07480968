// 16-byte aligned matrix arrays with the alignment distance stored before the first matrix.
#include "math/aligned_matrices.h"

#include <cstdint>
#include <cstdlib>

namespace mathlib {

namespace {

constexpr size_t kAlignment = 16;

void* MallocAllocator(size_t bytes) {
    return std::malloc(bytes);
}

RawAllocator g_rawAllocator = MallocAllocator;

} // namespace

D3DXMATRIX* AllocateAlignedMatrices(size_t count) {
    // Refuses counts whose byte size plus the 16 spare bytes would pass SIZE_MAX, so the
    // multiplication below cannot wrap.
    if (count > (SIZE_MAX - kAlignment) / sizeof(D3DXMATRIX)) {
        return nullptr;
    }
    auto* raw =
        static_cast<unsigned char*>(g_rawAllocator(count * sizeof(D3DXMATRIX) + kAlignment));
    if (!raw) {
        return nullptr;
    }
    // Always 1 to 16: a raw pointer that is already aligned gives 16, not 0, so there is always a
    // byte before aligned to hold the distance; a raw address ending in 8 gives 8.
    size_t distance = kAlignment - reinterpret_cast<uintptr_t>(raw) % kAlignment;
    unsigned char* aligned = raw + distance;
    // The distance is at most 16, so it fits the single byte.
    aligned[-1] = static_cast<unsigned char>(distance);
    return reinterpret_cast<D3DXMATRIX*>(aligned);
}

void FreeAlignedMatrices(D3DXMATRIX* matrices) {
    if (!matrices) {
        return;
    }
    auto* aligned = reinterpret_cast<unsigned char*>(matrices);
    // Steps back by the stored distance to the pointer the raw allocator returned.
    std::free(aligned - aligned[-1]);
}

void SetRawAllocatorForTesting(RawAllocator allocator) {
    g_rawAllocator = allocator ? allocator : MallocAllocator;
}

} // namespace mathlib
