// A debug runtime beside the program is never loaded. This test's folder holds a copy of the
// stand-in debug runtime, which rejects every shader, where a plain search by name looks first;
// with "LoadDebugRuntime" set, the validation looks only in the system directory, finds no debug
// runtime there and lets the retail runtime validate instead.
#include <gtest/gtest.h>

#include "shaderasm/d3dx_shader.h"
#include "tests/shaderasm/runtime_switch.h"

#include <cstring>
#include <string>

namespace {

bool PlantedBesideTheProgram() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    std::string folder(path, length);
    folder.erase(folder.find_last_of("\\/") + 1);
    return GetFileAttributesA((folder + "d3d8d.dll").c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(RuntimeSwitch, ADebugRuntimeBesideTheProgramIsNotLoaded) {
    ASSERT_TRUE(PlantedBesideTheProgram()) << "the planted debug runtime is missing";
    const DWORD one = 1;
    Set(REG_DWORD, &one, sizeof(one));
    const char text[] = "ps.1.4\ntexld r0, t0";
    ID3DXBuffer* shader = nullptr;
    EXPECT_EQ(D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), 0, nullptr, &shader,
                                 nullptr),
              S_OK);
    ASSERT_NE(shader, nullptr);
    shader->Release();
    EXPECT_EQ(GetModuleHandleA("d3d8d.dll"), nullptr);
    EXPECT_NE(GetModuleHandleA("d3d8.dll"), nullptr);
}

} // namespace
