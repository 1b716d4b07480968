// "LoadDebugRuntime" asks for the debug runtime, but none can be found (the stand-in is not
// loaded here and is not on the search path): the retail runtime validates instead.
#include <gtest/gtest.h>

#include "shaderasm/d3dx_shader.h"
#include "tests/shaderasm/runtime_switch.h"

#include <cstring>

namespace {

TEST_F(RuntimeSwitch, MissingDebugRuntimeFallsBackToTheRetailOne) {
    const DWORD one = 1;
    Set(REG_DWORD, &one, sizeof(one));
    ASSERT_EQ(LoadLibraryA("d3d8d.dll"), nullptr);
    // Accepted by the retail validator; refused by it when it cannot run the version.
    struct {
        const char* text;
        HRESULT result;
    } cases[] = {{"ps.1.4\ntexld r0, t0", S_OK}, {"vs.3.0\nmov oPos, v0", D3DXERR_INVALIDDATA}};
    for (const auto& row : cases) {
        ID3DXBuffer* shader = nullptr;
        EXPECT_EQ(D3DXAssembleShader(row.text, static_cast<UINT>(std::strlen(row.text)), 0, nullptr,
                                     &shader, nullptr),
                  row.result)
            << row.text;
        ASSERT_NE(shader, nullptr);
        shader->Release();
    }
    EXPECT_NE(GetModuleHandleA("d3d8.dll"), nullptr);
}

} // namespace
