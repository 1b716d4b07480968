// The live dispatch table and the public entry points. Until the first call every slot holds a
// first-call routine that runs the selection once and then calls on through the same slot; after
// that, an entry point costs one indirect jump.
#include "math/math_table.h"
#include "math/math_variants.h"

namespace mathlib {

namespace {

#define QUENBREL_FIRST_CALL(slot, name, ret, params, args)                                         \
    ret WINAPI FirstCall##name params {                                                            \
        SelectMathVariants();                                                                      \
        return MathDispatchTable.name args;                                                        \
    }
QUENBREL_MATH_OPERATIONS(QUENBREL_FIRST_CALL)
#undef QUENBREL_FIRST_CALL

} // namespace

MathTable MathDispatchTable = {
#define QUENBREL_FIRST_CALL_SLOT(slot, name, ret, params, args) FirstCall##name,
    QUENBREL_MATH_OPERATIONS(QUENBREL_FIRST_CALL_SLOT)
#undef QUENBREL_FIRST_CALL_SLOT
};

} // namespace mathlib

#define QUENBREL_ENTRY_POINT(slot, name, ret, params, args)                                        \
    extern "C" ret WINAPI D3DX##name params {                                                      \
        return mathlib::MathDispatchTable.name args;                                               \
    }
QUENBREL_MATH_OPERATIONS(QUENBREL_ENTRY_POINT)
#undef QUENBREL_ENTRY_POINT
