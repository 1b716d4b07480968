// The Direct3D 8 runtime reached by name in the system directory, as the saver reaches it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// A module put in the system directory that imports a library by name, with the library both in
// the system directory and planted beside the test program. The runtime's own imports are
// reached this way, so the loader must bind them to the system's copy.
class SystemModuleImports : public testing::Test {
  protected:
    static constexpr char kModule[] = "quenbrel_dependent.dll";
    static constexpr char kDependency[] = QUENBREL_PLANTED_DEPENDENCY;

    void SetUp() override {
        ASSERT_GT(GetSystemDirectoryA(systemFolder, MAX_PATH), 0u);
        for (const char* name : {kModule, kDependency}) {
            const std::string from = std::string(QUENBREL_SYSTEM_COPIES) + "/" + name;
            const std::string to = SystemPath(name);
            ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE))
                << "cannot copy " << from << " to " << to << ": error " << GetLastError();
            placed.push_back(to);
        }
    }
    void TearDown() override {
        for (const std::string& path : placed) {
            DeleteFileA(path.c_str());
        }
    }

    std::string SystemPath(const char* name) const {
        return std::string(systemFolder) + "\\" + name;
    }

    // Which copy of the library the loaded module is bound to: 1 the system's, 2 the planted one.
    // The module is let go again, with its library, so that the next load binds afresh.
    static int BoundCopy(HMODULE module) {
        EXPECT_NE(module, nullptr) << "error " << GetLastError();
        if (module == nullptr) {
            return 0;
        }
        using OriginFunction = int(WINAPI*)();
        const auto origin = gfx::FindRuntimeExport<OriginFunction>(module, "DependencyOrigin");
        const int copy = origin != nullptr ? origin() : 0;
        FreeLibrary(module);
        EXPECT_EQ(GetModuleHandleA(kDependency), nullptr) << "the library stayed loaded";
        return copy;
    }

    char systemFolder[MAX_PATH] = {};
    std::vector<std::string> placed;
};

TEST_F(SystemModuleImports, BindToTheSystemsCopyNotOneBesideTheProgram) {
    EXPECT_EQ(BoundCopy(gfx::LoadSystemModule(kModule)), 1);
    EXPECT_EQ(BoundCopy(gfx::LoadSystemModule(kModule, gfx::DependencySearch::SystemDirectoryOnly)),
              1);
    EXPECT_EQ(BoundCopy(gfx::LoadSystemModule(kModule, gfx::DependencySearch::ModuleFolderFirst)),
              1);
    // A plain load by the same full path does take the planted copy: the trap is really set.
    EXPECT_EQ(BoundCopy(LoadLibraryA(SystemPath(kModule).c_str())), 2);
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
