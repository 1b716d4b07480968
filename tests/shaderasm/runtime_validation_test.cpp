// The validation step with the runtime chosen by the machine's "LoadDebugRuntime" switch: the
// stand-in debug runtime (loaded by these tests) rejects everything; the retail runtime (Wine's
// d3d8.dll) accepts correct streams.
#include <gtest/gtest.h>

#include "shaderasm/d3dx_shader.h"
#include "shaderasm/runtime_debug_mute.h"
#include "tests/shaderasm/runtime_switch.h"

#include <cstring>
#include <tuple>
#include <string>
#include <vector>

namespace {

int StandInValidations() {
    const StandInCall* calls = StandInCalls();
    return calls != nullptr ? calls->validations : 0;
}

// Copies of the returned buffers. The has* flags tell an absent buffer apart from an empty one.
struct Outputs {
    HRESULT result = S_OK;
    std::vector<DWORD> shader;
    std::vector<DWORD> constants;
    std::string errors;
    bool hasShader = false;
    bool hasConstants = false;
};

// Assembles with flags 0 and the text's strlen as its length. When askErrors is false, the errors
// pointer passed is null, so the assembler has nowhere to return message text.
Outputs AssembleText(const char* text, bool askErrors) {
    ID3DXBuffer* constants = nullptr;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    Outputs outputs;
    outputs.result = D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, &constants,
                                        &shader, askErrors ? &errors : nullptr);
    // Each tuple pairs a returned buffer with the vector and flag it fills. Size / 4 drops any
    // trailing partial word, and each buffer is released after the copy.
    for (auto [buffer, words, present] :
         {std::make_tuple(shader, &outputs.shader, &outputs.hasShader),
          std::make_tuple(constants, &outputs.constants, &outputs.hasConstants)}) {
        if (buffer != nullptr) {
            *present = true;
            words->resize(buffer->GetBufferSize() / 4);
            std::memcpy(words->data(), buffer->GetBufferPointer(), words->size() * 4);
            buffer->Release();
        }
    }
    if (errors != nullptr) {
        // The errors buffer is read as a C string up to its terminator.
        outputs.errors = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    return outputs;
}

const char kVertexText[] = "vs.1.1\ndef c4, 1, 2, 3, 4\nm4x4 oPos, v0, c0\nmov oD0, c4";
const char kPixelText[] = "ps.1.4\ndef c0, 1, 0.5, 0, 1\ntexld r0, t0\nmul r0, r0, c0";

TEST_F(RuntimeSwitch, DebugRuntimeRejectionFailsButKeepsTheBuffers) {
    ASSERT_NE(LoadStandInRuntime(), nullptr);
    const DWORD one = 1;
    Set(REG_DWORD, &one, sizeof(one));
    struct {
        const char* text;
        DWORD version;
        const char* message;
        size_t constantWords;
    } cases[] = {{kVertexText, 0xFFFE0101, "stand-in runtime rejects FFFE0101\n", 5},
                 {kPixelText, 0xFFFF0104, "stand-in runtime rejects FFFF0104\n", 0}};
    for (const auto& row : cases) {
        const Outputs outputs = AssembleText(row.text, true);
        EXPECT_EQ(outputs.result, D3DXERR_INVALIDDATA) << row.text;
        EXPECT_EQ(outputs.errors, row.message);
        ASSERT_TRUE(outputs.hasShader);
        EXPECT_EQ(outputs.shader.front(), row.version);
        EXPECT_EQ(outputs.constants.size(), row.constantWords);
        const StandInCall* calls = StandInCalls();
        ASSERT_NE(calls, nullptr);
        EXPECT_EQ(calls->version, outputs.shader.front());
        EXPECT_TRUE(calls->returnErrors);
        EXPECT_TRUE(calls->gotTextPointer);
    }
}

TEST_F(RuntimeSwitch, WithoutAnErrorsOutputNoTextIsAskedFor) {
    ASSERT_NE(LoadStandInRuntime(), nullptr);
    const DWORD one = 1;
    Set(REG_DWORD, &one, sizeof(one));
    const Outputs outputs = AssembleText(kPixelText, false);
    EXPECT_EQ(outputs.result, D3DXERR_INVALIDDATA);
    EXPECT_TRUE(outputs.hasShader);
    const StandInCall* calls = StandInCalls();
    ASSERT_NE(calls, nullptr);
    EXPECT_FALSE(calls->returnErrors);
    EXPECT_FALSE(calls->gotTextPointer);
}

// Every other form of the switch leaves the retail runtime in charge, which accepts both texts.
struct RetailCase {
    const char* name;
    DWORD type; // REG_NONE: value absent
    std::vector<BYTE> data;
};

// Combines the registry fixture with a RetailCase parameter.
class RetailRuntime : public RuntimeSwitch, public testing::WithParamInterface<RetailCase> {};

TEST_P(RetailRuntime, ValidatesAndAccepts) {
    const RetailCase& row = GetParam();
    ASSERT_NE(LoadStandInRuntime(), nullptr);
    if (row.type == REG_NONE) {
        Remove();
    } else {
        Set(row.type, row.data.data(), static_cast<DWORD>(row.data.size()));
    }
    const int before = StandInValidations();
    for (const char* text : {kVertexText, kPixelText}) {
        const Outputs outputs = AssembleText(text, true);
        EXPECT_EQ(outputs.result, S_OK) << text << "\n" << outputs.errors;
        EXPECT_TRUE(outputs.hasShader);
    }
    EXPECT_EQ(StandInValidations(), before);
}

INSTANTIATE_TEST_SUITE_P(SwitchForms, RetailRuntime,
                         testing::Values(RetailCase{"absent", REG_NONE, {}},
                                         RetailCase{"dword_zero", REG_DWORD, {0, 0, 0, 0}},
                                         RetailCase{"string_one", REG_SZ, {'1', 0}},
                                         RetailCase{
                                             "eight_bytes", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
                                         RetailCase{"binary_one", REG_BINARY, {1, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The switch is removed, so the retail runtime validates. It rejects vs.3.0, yet the shader buffer
// is still returned.
TEST_F(RuntimeSwitch, RetailRuntimeRejectsAStreamItCannotRun) {
    // The assembler accepts any version numbers; the runtime knows no vs.3.0 in Direct3D 8.
    Remove();
    const Outputs outputs = AssembleText("vs.3.0\nmov oPos, v0", true);
    EXPECT_EQ(outputs.result, D3DXERR_INVALIDDATA);
    EXPECT_TRUE(outputs.hasShader);
}

// The first mute call of this process finds both runtimes, Wine's retail one (whose entry takes no
// parameter) and the stand-in, and calls both in turn.
TEST(RuntimeDebugMute, ReachesBothLoadedRuntimes) {
    // Both runtimes are loaded before the mute calls so that both can be reached.
    ASSERT_NE(LoadLibraryA("d3d8.dll"), nullptr);
    ASSERT_NE(LoadStandInRuntime(), nullptr);
    const StandInCall* calls = StandInCalls();
    ASSERT_NE(calls, nullptr);
    const int before = calls->mutes;
    SetRuntimeDebugMute(TRUE);
    SetRuntimeDebugMute(FALSE);
    EXPECT_EQ(calls->mutes, before + 2);
    EXPECT_FALSE(calls->lastMute);
}

} // namespace
