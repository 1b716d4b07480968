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

} // namespace mathlib
