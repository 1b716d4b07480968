// Assembled shaders of both kinds are accepted by a real Direct3D 8 device (Wine's runtime
// under Xvfb): the words the assembler writes are the words the runtime expects.
#include <gtest/gtest.h>

#include "tests/real_device/real_device.h"
#include "shaderasm/d3dx_shader.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A windowed device on a small hidden window, for the whole suite.
class RealDevice : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        real_.Open("QuenbrelShaderTest", "shader test", D3DCREATE_HARDWARE_VERTEXPROCESSING);
    }
    static void TearDownTestSuite() { real_.Close(); }
    void SetUp() override { ASSERT_NE(real_.device, nullptr) << "no Direct3D 8 device"; }

    static real_device::SuiteDevice real_;
};

real_device::SuiteDevice RealDevice::real_;

struct Assembled {
    HRESULT result = E_FAIL;
    std::vector<DWORD> shader;
    std::vector<DWORD> constants;
    std::string errors;
};

Assembled AssembleText(const char* text) {
    ID3DXBuffer* constants = nullptr;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    Assembled out;
    out.result = D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, &constants,
                                    &shader, &errors);
    if (shader != nullptr) {
        out.shader.resize(shader->GetBufferSize() / 4);
        std::memcpy(out.shader.data(), shader->GetBufferPointer(), out.shader.size() * 4);
        shader->Release();
    }
    if (constants != nullptr) {
        out.constants.resize(constants->GetBufferSize() / 4);
        std::memcpy(out.constants.data(), constants->GetBufferPointer(), out.constants.size() * 4);
        constants->Release();
    }
    if (errors != nullptr) {
        out.errors = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    return out;
}

// Position in register 0, normal in 3, colour in 5, two texture coordinates in 7 and 8.
const DWORD kStreamDeclaration[] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3),
    D3DVSD_REG(3, D3DVSDT_FLOAT3),
    D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
    D3DVSD_REG(7, D3DVSDT_FLOAT2),
    D3DVSD_REG(8, D3DVSDT_FLOAT3),
};

const char* const kVertexTexts[] = {
    "vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v5\nmov oT0.xy, v7",
    // Constants, relative addressing, the vertex sub rewrite, outputs of every kind.
    "vs.1.1\ndef c10, 0.5, 1, 2, 0\ndef c11, 1, 1, 1, 1\n"
    "mov a0.x, c10.x\nm4x4 r0, v0, c0\nmov oPos, r0\nsub r1, c[a0.x + 11], v3\n"
    "dp3 r2.x, r1, r1\nrsq r2.y, r2.x\nmul r1.xyz, r1, r2.y\nmax r3, r1, c10.x\n"
    "min r3, r3, c11\nmov oD0, r3\nmov oD1, -r3.wzyx\nmov oT0, v8\nmov oT1.xy, v7\n"
    "mad oFog, r0.z, c10.x, c10.y\nmov oPts, c11.x\nexpp r4, c10.y\nlogp r4, c10.z\n"
    "lit r5, r1\ndst r5, r1, r1\nslt r6, r1, r3\nsge r6, r1, r3\nfrc r6.xy, r1\n"
    "m3x3 r7.xyz, v3, c4\nm4x3 r7.xyz, v0, c4\nm3x2 r7.xy, v3, c4\nm3x4 r7, v3, c4\n"
    "rcp r8, c10.y\nexp r8, c10.y\nlog r8, c10.z\nnop",
};

TEST_F(RealDevice, CreatesAssembledVertexShaders) {
    for (const char* text : kVertexTexts) {
        const Assembled assembled = AssembleText(text);
        ASSERT_EQ(assembled.result, S_OK) << text << "\n" << assembled.errors;
        // The def statements come back as declaration fragments, placed before the end token.
        std::vector<DWORD> declaration(std::begin(kStreamDeclaration),
                                       std::end(kStreamDeclaration));
        declaration.insert(declaration.end(), assembled.constants.begin(),
                           assembled.constants.end());
        declaration.push_back(D3DVSD_END());
        DWORD handle = 0;
        EXPECT_EQ(real_.device->CreateVertexShader(declaration.data(), assembled.shader.data(),
                                                   &handle, 0),
                  D3D_OK)
            << text;
        if (handle != 0) {
            real_.device->DeleteVertexShader(handle);
        }
    }
}

const char* const kPixelTexts[] = {
    "ps.1.4\ndef c0, 1, 0.5, 0, 1\ntexld r0, t0\nmul r0, r0, c0",
    // Both phases, modifiers, co-issue and the arithmetic of ps.1.4.
    "ps.1.4\ndef c0, 0.0, 0.5, 1.0, -0.75\ndef c1, 0.25, 0.5, 0.75, 1\n"
    "texcrd r1.rgb, t1\ntexld r0, t0\nphase\ntexld r2, r1\n"
    "mad_x2_sat r3, r0_bx2, c1, r2\ncmp r2.r, r2.r, r2.r, -r2.r\n"
    "mov r0.rgb, r3\n+mad r0.a, 1-r2.r, c1.x, c1.y\nlrp r4, c1, r0, r3\n"
    "cnd r5, r0.a, r3, r4\ndp3_sat r0.rgb, r5, r4_bias\nmul_d2 r0.a, r5.a, r4.b",
    "ps.1.1\ndef c0, 1, 1, 1, 1\ntex t0\ntex t1\nmul r0, t0, v0\n"
    "mad_sat r1, t1_bx2, c0, -v1_bias\nlrp r0, c0, r0, r1\n+mov r0.a, t0.a",
};

TEST_F(RealDevice, CreatesAssembledPixelShaders) {
    for (const char* text : kPixelTexts) {
        const Assembled assembled = AssembleText(text);
        ASSERT_EQ(assembled.result, S_OK) << text << "\n" << assembled.errors;
        DWORD handle = 0;
        EXPECT_EQ(real_.device->CreatePixelShader(assembled.shader.data(), &handle), D3D_OK)
            << text;
        if (handle != 0) {
            real_.device->DeletePixelShader(handle);
        }
    }
}

// The device does check the words: the same stream with an unknown opcode is refused.
TEST_F(RealDevice, RefusesACorruptedStream) {
    Assembled assembled = AssembleText(kPixelTexts[0]);
    ASSERT_EQ(assembled.result, S_OK);
    // Words 0 to 10: version and banner; 11 to 16: the def statement; 17: texld.
    ASSERT_EQ(assembled.shader[17], 0x42u);
    assembled.shader[17] = 0x7777;
    DWORD handle = 0;
    EXPECT_NE(real_.device->CreatePixelShader(assembled.shader.data(), &handle), D3D_OK);
}

} // namespace
