// The published entry points: text from memory, from files (8-bit and UTF-16 names) and from
// module resources (this executable carries three: a vertex shader, a broken pixel shader and an
// empty resource).
#include <gtest/gtest.h>

#include "shaderasm/d3dx_shader.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The copied results of one entry-point call, so that the call's buffers can be released inside
// RunEntry.
struct Outputs {
    HRESULT result = E_FAIL;
    std::vector<DWORD> shader;
    std::string errors;
    // Despite the name, it is set when all three outputs were overwritten, whether with a buffer
    // or with null.
    bool nulled = true; // every output still null when nothing was stored
};

// Runs an entry point with three output pointers that are first set to a value the entry point
// must replace. It copies out the shader and error buffers, and releases every buffer it gets
// back.
template <typename Call> Outputs RunEntry(Call call) {
    // Outputs start with a value that must be replaced.
    ID3DXBuffer* const stale = reinterpret_cast<ID3DXBuffer*>(static_cast<uintptr_t>(1));
    ID3DXBuffer* constants = stale;
    ID3DXBuffer* shader = stale;
    ID3DXBuffer* errors = stale;
    Outputs out;
    out.result = call(&constants, &shader, &errors);
    // False if any one output was left untouched. The failure tests rely on this to show that the
    // outputs are reset.
    out.nulled = constants != stale && shader != stale && errors != stale;
    if (shader != nullptr && shader != stale) {
        out.shader.resize(shader->GetBufferSize() / 4);
        std::memcpy(out.shader.data(), shader->GetBufferPointer(), out.shader.size() * 4);
        shader->Release();
    }
    if (errors != nullptr && errors != stale) {
        // The error buffer is read as NUL-terminated text.
        out.errors = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    // The constants are not examined here, only released.
    if (constants != nullptr && constants != stale) {
        constants->Release();
    }
    return out;
}

// transform.vsh: version, banner, m4x4 and mov, end token.
constexpr size_t kTransformWords = 19;

// Looks the id up as an integer resource in this executable's own module.
Outputs FromResource(int id) {
    return RunEntry([id](auto constants, auto shader, auto errors) {
        return D3DXAssembleShaderFromResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), 0,
                                               constants, shader, errors);
    });
}

TEST(ResourceEntry, AssemblesTheResourceText) {
    const Outputs out = FromResource(175);
    EXPECT_EQ(out.result, S_OK) << out.errors;
    ASSERT_EQ(out.shader.size(), kTransformWords);
    EXPECT_EQ(out.shader.front(), 0xFFFE0101u);
    EXPECT_EQ(out.shader.back(), 0x0000FFFFu);
}

// Resource text has no file name, so the message starts with just the line number "(2)".
TEST(ResourceEntry, NamesNoFileInMessages) {
    const Outputs out = FromResource(176);
    EXPECT_EQ(out.result, D3DXERR_INVALIDDATA);
    EXPECT_EQ(out.errors, "(2) : (Assembly Error) invalid register 'q0'\n");
    EXPECT_TRUE(out.shader.empty());
}

// Id 177 is the empty resource and 999 does not exist; both must fail with every output written.
TEST(ResourceEntry, MissingOrEmptyResourcesAreInvalidData) {
    for (int id : {177, 999}) {
        const Outputs out = FromResource(id);
        EXPECT_EQ(out.result, D3DXERR_INVALIDDATA) << id;
        EXPECT_TRUE(out.nulled) << id;
        EXPECT_TRUE(out.shader.empty());
    }
}

// Each test writes a fixed file name in the temp directory. TearDown removes the file even when
// the test never wrote it, so missing files start from a clean state.
class FileEntry : public testing::Test {
  protected:
    void SetUp() override {
        char directory[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, directory), 0u);
        path_ = std::string(directory) + "quenbrel_shaderasm_test.psh";
    }
    void TearDown() override { DeleteFileA(path_.c_str()); }
    // CREATE_ALWAYS truncates any earlier file, so Write("") leaves a file of zero bytes.
    void Write(const std::string& text) {
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    // Widens each byte to one wide character, which matches the narrow path when that path is
    // ASCII.
    std::wstring WidePath() const { return std::wstring(path_.begin(), path_.end()); }

    std::string path_;
};

// The error is on the third line, and the message is prefixed with the path as given, so both name
// forms must give the same text.
TEST_F(FileEntry, NarrowAndWideNamesAssembleTheFileAndNameItInMessages) {
    Write("ps.1.4\ntexld r0, t0\nmov r0, q1\n");
    const std::string expected = path_ + "(3) : (Assembly Error) invalid register 'q1'\n";
    const std::string path = path_;
    const std::wstring wide = WidePath();
    const Outputs narrow = RunEntry([&path](auto constants, auto shader, auto errors) {
        return D3DXAssembleShaderFromFileA(path.c_str(), 0, constants, shader, errors);
    });
    const Outputs wideOut = RunEntry([&wide](auto constants, auto shader, auto errors) {
        return D3DXAssembleShaderFromFileW(wide.c_str(), 0, constants, shader, errors);
    });
    for (const Outputs& out : {narrow, wideOut}) {
        EXPECT_EQ(out.result, D3DXERR_INVALIDDATA);
        EXPECT_EQ(out.errors, expected);
    }
}

TEST_F(FileEntry, AssemblesACorrectFile) {
    Write("ps.1.4\ntexld r0, t0\n");
    const std::string path = path_;
    const Outputs out = RunEntry([&path](auto constants, auto shader, auto errors) {
        return D3DXAssembleShaderFromFileA(path.c_str(), 0, constants, shader, errors);
    });
    EXPECT_EQ(out.result, S_OK) << out.errors;
    // 15 words: version, 10 banner words, texld's 3 words, and the end token.
    EXPECT_EQ(out.shader,
              (std::vector<DWORD>{0xFFFF0104, 0x0009FFFE, 0x58443344, 0x68532038, 0x72656461,
                                  0x73734120, 0x6C626D65, 0x56207265, 0x69737265, 0x30206E6F,
                                  0x0031392E, 0x00000042, 0x800F0000, 0xB0E40000, 0x0000FFFF}));
}

// A missing file fails as invalid data but an empty file as an invalid call. A null name with no
// outputs is also an invalid call.
TEST_F(FileEntry, MissingAndEmptyFilesAreRefused) {
    const std::string path = path_;
    auto fromFile = [&path](auto constants, auto shader, auto errors) {
        return D3DXAssembleShaderFromFileA(path.c_str(), 0, constants, shader, errors);
    };
    const Outputs missing = RunEntry(fromFile);
    EXPECT_EQ(missing.result, D3DXERR_INVALIDDATA);
    EXPECT_TRUE(missing.nulled);
    Write("");
    const Outputs empty = RunEntry(fromFile);
    EXPECT_EQ(empty.result, D3DERR_INVALIDCALL);
    EXPECT_TRUE(empty.nulled);
    EXPECT_EQ(D3DXAssembleShaderFromFileA(nullptr, 0, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

// sizeof(text) - 1 leaves out the NUL, so exactly the text is assembled. The 15 words are 1 + 10
// header words, 3 for the mov, and the end token.
TEST(MemoryEntry, AssemblesTextAndRefusesNone) {
    const char text[] = "vs.1.1\nmov oPos, v0";
    const Outputs out = RunEntry([&text](auto constants, auto shader, auto errors) {
        return D3DXAssembleShader(text, sizeof(text) - 1, 0, constants, shader, errors);
    });
    EXPECT_EQ(out.result, S_OK) << out.errors;
    EXPECT_EQ(out.shader.size(), 15u);
    // A null text of length 0 is refused, and all three outputs are still written.
    const Outputs none = RunEntry([](auto constants, auto shader, auto errors) {
        return D3DXAssembleShader(nullptr, 0, 0, constants, shader, errors);
    });
    EXPECT_EQ(none.result, D3DERR_INVALIDCALL);
    EXPECT_TRUE(none.nulled);
}

} // namespace
