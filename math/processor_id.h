// The processor identification instruction, where it exists.
#pragma once

#include "gfx/platform_types.h"

namespace mathlib {

struct CpuidWords {
    DWORD eax, ebx, ecx, edx;
};

// The highest standard (base 0) or extended (base 0x80000000) leaf, 0 when the processor has no
// CPUID instruction (tested by toggling the EFLAGS ID bit on 32-bit processors).
DWORD CpuidMaxLeaf(DWORD base);

// The words of one leaf; only valid for a leaf not above CpuidMaxLeaf of its range.
CpuidWords Cpuid(DWORD leaf);

} // namespace mathlib
