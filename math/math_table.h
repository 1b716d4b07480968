// The dispatch table through which every tabled math operation is called, the portable table
// it starts from, and the processor families that replace some of its slots.
#pragma once

#include "math/d3dx_math.h"
#include "math/math_operations.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mathlib {

// One function pointer type per slot.
#define QUENBREL_SLOT_TYPE(slot, name, ret, params, args) using name##Fn = ret(WINAPI*) params;
QUENBREL_MATH_OPERATIONS(QUENBREL_SLOT_TYPE)
#undef QUENBREL_SLOT_TYPE

constexpr int kMathSlots = 57;

// 57 function pointers in slot order.
struct MathTable {
#define QUENBREL_SLOT_MEMBER(slot, name, ret, params, args) name##Fn name;
    QUENBREL_MATH_OPERATIONS(QUENBREL_SLOT_MEMBER)
#undef QUENBREL_SLOT_MEMBER
};
static_assert(sizeof(MathTable) == kMathSlots * sizeof(void (*)()), "one pointer per slot");
#define QUENBREL_SLOT_OFFSET(slot, name, ret, params, args)                                        \
    static_assert(offsetof(MathTable, name) == (slot) * sizeof(void (*)()), #name " slot");
QUENBREL_MATH_OPERATIONS(QUENBREL_SLOT_OFFSET)
#undef QUENBREL_SLOT_OFFSET

// The address held in one slot, for code that walks the table by number (tests, benchmarks).
inline std::uintptr_t SlotAddress(const MathTable& table, int slot) {
    void (*entry)();
    std::memcpy(&entry, reinterpret_cast<const char*>(&table) + slot * sizeof(entry),
                sizeof(entry));
    return reinterpret_cast<std::uintptr_t>(entry);
}

// The portable implementations, the reference for every other family.
namespace portable {
#define QUENBREL_PORTABLE_DECL(slot, name, ret, params, args) ret WINAPI name params;
QUENBREL_MATH_OPERATIONS(QUENBREL_PORTABLE_DECL)
#undef QUENBREL_PORTABLE_DECL
} // namespace portable

extern const MathTable PortableMathTable;

// The live table: first-call routines until SelectMathVariants() has run, then the chosen family.
extern MathTable MathDispatchTable;

// Each family overwrites exactly its own slots of a table.
void InstallX87Family(MathTable* table);
void InstallSseFamily(MathTable* table);
void InstallSse2Family(MathTable* table);

} // namespace mathlib
