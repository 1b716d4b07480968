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

// The words of one sub-leaf of a leaf that has them (leaf 7: the extended features).
CpuidWords CpuidSubleaf(DWORD leaf, DWORD subleaf);

// The low word of extended control register 0, the register states the system saves; only valid
// where CPUID leaf 1 reports OSXSAVE.
DWORD ReadXcr0Low();

} // namespace mathlib
