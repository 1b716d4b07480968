// The Direct3D 8 runtime reached by name in the system directory, as the saver reaches it.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/d3d_runtime.h"

TEST(Direct3DRuntime, CreatesTheObjectAndReadsHalCapsOfAdapterZero) {
    gfx::Direct3DRuntime runtime;
    ASSERT_TRUE(gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime));
    IDirect3D8* d3d = runtime.create(gfx::kSdkVersion);
    ASSERT_NE(d3d, nullptr);
    D3DCAPS8 caps = {};
    ASSERT_GE(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), 0);
    const DWORD pixelShader = caps.PixelShaderVersion & 0xFFFF;
    const DWORD vertexShader = caps.VertexShaderVersion & 0xFFFF;
    d3d->Release();
    // The shader versions are the adapter's, not ours: an adapter without them is one the saver
    // refuses, not a fault of the loader.
    if (pixelShader < 0x0104u || vertexShader < 0x0101u) {
        GTEST_SKIP() << "adapter 0 reports pixel shader " << std::hex << pixelShader
                     << " and vertex shader " << vertexShader;
    }
}

TEST(Direct3DRuntime, ReportsAModuleThatCannotBeLoaded) {
    gfx::Direct3DRuntime runtime;
    EXPECT_FALSE(gfx::LoadDirect3DRuntime("quenbrel-no-such-runtime.dll", &runtime));
    EXPECT_EQ(runtime.module, nullptr);
    EXPECT_EQ(runtime.create, nullptr);
}

// A module beside the program, where a plain search by name looks first, is never taken for the
// runtime; the search itself does find it, so the module is really there to be refused.
TEST(Direct3DRuntime, IgnoresAModuleBesideTheProgram) {
    gfx::Direct3DRuntime runtime;
    EXPECT_FALSE(gfx::LoadDirect3DRuntime(QUENBREL_PLANTED_RUNTIME, &runtime));
    EXPECT_EQ(runtime.module, nullptr);
    EXPECT_EQ(gfx::LoadSystemModule(QUENBREL_PLANTED_RUNTIME), nullptr);
    EXPECT_EQ(gfx::ObtainRuntimeModule(QUENBREL_PLANTED_RUNTIME), nullptr);
    EXPECT_EQ(GetModuleHandleA(QUENBREL_PLANTED_RUNTIME), nullptr);
    HMODULE planted = LoadLibraryA(QUENBREL_PLANTED_RUNTIME);
    ASSERT_NE(planted, nullptr) << "the planted module is not beside the test";
    FreeLibrary(planted);
}

TEST(Direct3DRuntime, LoadsFromTheSystemDirectory) {
    gfx::Direct3DRuntime runtime;
    ASSERT_TRUE(gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime));
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(runtime.module, path, MAX_PATH), 0u);
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(_strnicmp(path, folder, length), 0) << path;
    EXPECT_EQ(_stricmp(path + length, "\\d3d8.dll"), 0) << path;
}

TEST(Direct3DRuntime, ReportsAModuleWithoutTheCreationEntry) {
    gfx::Direct3DRuntime runtime;
    EXPECT_FALSE(gfx::LoadDirect3DRuntime("kernel32.dll", &runtime));
    EXPECT_NE(runtime.module, nullptr);
}

TEST(Direct3DRuntime, FindsTheValidatorAndMuteExports) {
    HMODULE module = gfx::ObtainRuntimeModule(gfx::kRuntimeModule);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(gfx::FindRuntimeExport<gfx::ValidateVertexShaderFunction>(
                  module, gfx::kValidateVertexShaderExport),
              nullptr);
    EXPECT_NE(gfx::FindRuntimeExport<gfx::ValidatePixelShaderFunction>(
                  module, gfx::kValidatePixelShaderExport),
              nullptr);
    EXPECT_NE(gfx::FindRuntimeExport<gfx::DebugSetMuteFunction>(module, gfx::kDebugSetMuteExport),
              nullptr);
    EXPECT_EQ(gfx::ObtainRuntimeModule(gfx::kRuntimeModule), module);
}
