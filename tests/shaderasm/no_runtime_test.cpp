// Run with Wine's d3d8.dll disabled and no debug runtime asked for: without any runtime module
// the validation step finds nothing and every correct text assembles with S_OK.
#include <gtest/gtest.h>

#include "shaderasm/d3dx_shader.h"
#include "shaderasm/runtime_debug_mute.h"

#include <cstring>

namespace {

TEST(NoRuntime, CorrectTextsAssembleWithoutValidation) {
    ASSERT_EQ(LoadLibraryA("d3d8.dll"), nullptr) << "this test needs d3d8.dll disabled";
    // A version the runtime would refuse passes too: nothing is there to refuse it.
    for (const char* text : {"vs.1.1\nmov oPos, v0", "ps.1.4\ntexld r0, t0", "vs.3.0\nnop"}) {
        ID3DXBuffer* shader = nullptr;
        ID3DXBuffer* errors = nullptr;
        EXPECT_EQ(D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, nullptr,
                                     &shader, &errors),
                  S_OK)
            << text;
        EXPECT_EQ(errors, nullptr);
        ASSERT_NE(shader, nullptr);
        shader->Release();
    }
}

TEST(NoRuntime, AnEmptyBodyIsStillReported) {
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXAssembleShader("ps.1.4", 6, 0, nullptr, nullptr, &errors), D3DXERR_INVALIDDATA);
    ASSERT_NE(errors, nullptr);
    EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()),
                 "(1) : (Assembly Error) statement expected\n");
    errors->Release();
}

TEST(NoRuntime, MutingFindsNothingToCall) {
    SetRuntimeDebugMute(TRUE);
    SetRuntimeDebugMute(FALSE);
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("d3d8d.dll"), nullptr);
}

} // namespace
