// The one-time choice of the math family: registry switches first ("DisableD3DXPSGP" wins over
// "DisablePSGP"; only the value 1 disables), then the widest instruction set the system offers.
#include "math/math_variants.h"

#include "math/processor_features.h"

namespace {

int g_mathVariantState = kMathUnselected;

} // namespace

namespace mathlib {

int DecideMathVariantState(const MathSelectionEnvironment& environment) {
    DWORD disable = 0;
    DWORD value = 0;
    if (environment.readSwitch("DisablePSGP", &value)) {
        disable = value;
    }
    if (environment.readSwitch("DisableD3DXPSGP", &value)) {
        disable = value;
    }
    if (disable == 1) {
        return kMathPortable;
    }
    // 3DNow! comes first in the order of preference, but no processor made today runs it and
    // this library carries no 3DNow! family that could be verified, so such a processor falls
    // through to the next family it supports.
    if (environment.featureAvailable(kFeatureSse2)) {
        return kMathSse2;
    }
    if (environment.featureAvailable(kFeatureSse)) {
        return kMathSse;
    }
    return kMathPortable;
}

void FillMathTable(MathTable* table, int state) {
    *table = PortableMathTable;
    InstallX87Family(table);
    if (state == kMathSse2) {
        InstallSse2Family(table);
    } else if (state == kMathSse) {
        InstallSseFamily(table);
    }
}

int CurrentMathVariantState() {
    return g_mathVariantState;
}

} // namespace mathlib

int SelectMathVariants() {
    if (g_mathVariantState != kMathUnselected) {
        return g_mathVariantState;
    }
    // Real implementations go in before anything else runs, so that a math call made while the
    // machine is being asked cannot come back here through a first-call routine.
    g_mathVariantState = kMathPortable;
    mathlib::FillMathTable(&mathlib::MathDispatchTable, kMathPortable);
    const mathlib::MathSelectionEnvironment machine = {ReadDirect3DSwitch,
                                                       IsProcessorFeatureAvailable};
    int state = mathlib::DecideMathVariantState(machine);
    mathlib::FillMathTable(&mathlib::MathDispatchTable, state);
    g_mathVariantState = state;
    return state;
}
