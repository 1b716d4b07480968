// CPUID through the compiler's helpers, which on 32-bit x86 first check that the instruction
// exists. They take the place of a fault guard: a processor without CPUID reports leaf 0.
#include "math/processor_id.h"

#include <cpuid.h>

namespace mathlib {

DWORD CpuidMaxLeaf(DWORD base) {
    return __get_cpuid_max(base, nullptr);
}

CpuidWords Cpuid(DWORD leaf) {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __cpuid(leaf, a, b, c, d);
    return CpuidWords{a, b, c, d};
}

CpuidWords CpuidSubleaf(DWORD leaf, DWORD subleaf) {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, subleaf, a, b, c, d);
    return CpuidWords{a, b, c, d};
}

DWORD ReadXcr0Low() {
    unsigned int low = 0, high = 0;
    // XGETBV by its bytes, so that no file needs the XSAVE target.
    __asm__ __volatile__(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

} // namespace mathlib
