// The file and resource entry points: mapping files by ANSI and UTF-16 names, module resources
// found as bitmaps first and RCDATA second, and the failures of each.
#include "texture/creation/mapped_file.h"
#include "texture/d3dx_texture.h"

#include "tests/texture/creation/creation_device.h"
#include "tests/texture/creation/picture_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::Bytes;
using fixtures::CreationDevice;
using fixtures::LevelStore;

// Shorthand for "let the library choose" in the creation arguments.
constexpr UINT kDef = D3DX_DEFAULT;
// A pointer value that is never dereferenced. It is stored in an output before a call that must
// fail, so the test can see the call left the output unwritten.
IDirect3DTexture8* const kUntouched = reinterpret_cast<IDirect3DTexture8*>(0x5A5A5A5A);

// A file in the temporary folder, removed at the end of the test. One that cannot be made (under
// Wine without a UTF-8 locale, a name outside ASCII cannot be mapped) is reported as a failed
// set-up, so that it is not taken for a fault of the code under test.
class TemporaryFile {
  public:
    TemporaryFile(const std::wstring& name, const Bytes& bytes) {
        wchar_t folder[MAX_PATH];
        // GetTempPathW returns the folder with a trailing backslash, so the name is appended
        // directly.
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + name;
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "test set-up failed: cannot create " << path_ << " (error "
                          << GetLastError() << ")";
            return;
        }
        DWORD written = 0;
        // An empty file skips WriteFile entirely, so a zero-byte file still counts as created.
        const bool whole = bytes.empty() ||
                           (WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                            written == bytes.size());
        CloseHandle(file);
        if (!whole) {
            ADD_FAILURE() << "test set-up failed: cannot write " << path_;
            return;
        }
        created_ = true;
    }
    // Deletion is attempted even when creation failed or the test already deleted the file, and
    // its result is ignored.
    ~TemporaryFile() { DeleteFileW(path_.c_str()); }
    bool Created() const { return created_; }
    const std::wstring& Path() const { return path_; }
    // Converts through the ANSI code page; the tests call this only for ASCII names, which convert
    // unchanged.
    std::string AnsiPath() const {
        char narrow[MAX_PATH * 2] = {};
        WideCharToMultiByte(CP_ACP, 0, path_.c_str(), -1, narrow, sizeof(narrow), nullptr, nullptr);
        return narrow;
    }

  private:
    std::wstring path_;
    bool created_ = false;
};

// 8 x 4, left half red, right half blue: a size every device takes as it is.
Bytes Picture() {
    // Red for x < 4 and blue from x = 4, so (0, y) and (7, 3) land in opposite halves. As A8R8G8B8
    // they read 0xFFFF0000 and 0xFF0000FF.
    return fixtures::MakeBmp24(8, 4, [](UINT x, UINT) { return x < 4 ? 0xFF0000u : 0x0000FFu; });
}

TEST(MappedFile, MapsTheWholeFileAndFailsCleanly) {
    const Bytes bytes = Picture();
    const TemporaryFile file(L"quenbrel-mapped.bmp", bytes);
    ASSERT_TRUE(file.Created());
    MappedFile mapped;
    ASSERT_EQ(mapped.Open(file.Path().c_str()), S_OK);
    ASSERT_EQ(mapped.Size(), bytes.size());
    EXPECT_EQ(Bytes(mapped.Data(), mapped.Data() + mapped.Size()), bytes);
    // A second Open on the same object, this time by ANSI name, takes the place of the first
    // mapping.
    ASSERT_EQ(mapped.Open(file.AnsiPath().c_str()), S_OK);
    EXPECT_EQ(mapped.Size(), bytes.size());
    // Closing gives the file back: it can be deleted while the holder lives on.
    mapped.Close();
    EXPECT_EQ(mapped.Data(), nullptr);
    // Deletion succeeding shows Close released the mapping; the destructor's later delete then
    // finds nothing.
    EXPECT_TRUE(DeleteFileW(file.Path().c_str()));

    const TemporaryFile empty(L"quenbrel-empty.bmp", Bytes());
    ASSERT_TRUE(empty.Created());
    // An empty file is reported as invalid data rather than an invalid call, and no data pointer
    // is left behind.
    EXPECT_EQ(mapped.Open(empty.Path().c_str()), D3DXERR_INVALIDDATA);
    EXPECT_EQ(mapped.Data(), nullptr);
    EXPECT_EQ(mapped.Open(L"C:\\no such folder\\no such file.bmp"), D3DXERR_INVALIDDATA);
    // A null name of either width is a caller error, unlike a name that merely fails to open.
    EXPECT_EQ(mapped.Open(static_cast<const char*>(nullptr)), D3DERR_INVALIDCALL);
    EXPECT_EQ(mapped.Open(static_cast<const wchar_t*>(nullptr)), D3DERR_INVALIDCALL);
}

// The user's picture may have any name: a UTF-16 name outside the ANSI code page opens too.
TEST(TextureFromFile, AnsiAndUnicodeNames) {
    // The name mixes characters outside ASCII, which can only reach the file through the UTF-16
    // entry point.
    const TemporaryFile file(L"quenbrel-\x65E5\x672C-\x0436.bmp", Picture());
    ASSERT_TRUE(file.Created());
    CreationDevice device;
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileExW(&device, file.Path().c_str(), kDef, kDef, 0, 0,
                                           D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                           D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture),
              S_OK);
    // Pixel (0, 1) lies in the red half, stored opaque.
    EXPECT_EQ(LevelStore(texture, 0).Pixel(0, 1), 0xFFFF0000u);
    texture->Release();

    const TemporaryFile plain(L"quenbrel-plain.bmp", Picture());
    ASSERT_TRUE(plain.Created());
    texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileExA(&device, plain.AnsiPath().c_str(), kDef, kDef, 0, 0,
                                           D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                           D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture),
              S_OK);
    EXPECT_EQ(LevelStore(texture, 0).Pixel(7, 3), 0xFF0000FFu);
    texture->Release();
    // After the one release per texture, the device counts no surviving objects, so creation kept
    // nothing else alive.
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(TextureFromFile, MissingOrUnnamedFilesFail) {
    CreationDevice device;
    // Set before the calls so the final check proves none of the three failures wrote the output.
    IDirect3DTexture8* texture = kUntouched;
    // A missing file is invalid data; a null name is an invalid call for both the ANSI and UTF-16
    // entry points.
    EXPECT_EQ(D3DXCreateTextureFromFileExA(&device, "C:\\no such file.bmp", kDef, kDef, 0, 0,
                                           D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, kDef, kDef, 0, nullptr,
                                           nullptr, &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromFileExA(&device, nullptr, kDef, kDef, 0, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, kDef, kDef, 0, nullptr, nullptr,
                                           &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileExW(&device, nullptr, kDef, kDef, 0, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, kDef, kDef, 0, nullptr, nullptr,
                                           &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, kUntouched);
    EXPECT_EQ(device.LiveObjects(), 0);
}

HRESULT FromResource(IDirect3DDevice8* device, LPCSTR name, IDirect3DTexture8** texture,
                     D3DXIMAGE_INFO* info = nullptr) {
    // Resources are looked up in this test executable's own module, with POINT filters and
    // A8R8G8B8.
    return D3DXCreateTextureFromResourceExA(
        device, GetModuleHandleA(nullptr), name, kDef, kDef, kDef, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, info, nullptr, texture);
}

HRESULT CubeFromResource(IDirect3DDevice8* device, LPCSTR name, IDirect3DCubeTexture8** cube) {
    return D3DXCreateCubeTextureFromResourceExA(
        device, GetModuleHandleA(nullptr), name, kDef, kDef, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
        D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, nullptr, nullptr, cube);
}

// Resource 101 is both a bitmap (a bare DIB) and a cube DDS: the bitmap is taken.
TEST(TextureFromResource, BitmapBeforeRcdata) {
    CreationDevice device;
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(FromResource(&device, MAKEINTRESOURCEA(101), &texture, &info), S_OK);
    // The DIB file format shows the bitmap resource was chosen over the RCDATA one with the same
    // id.
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DIB);
    EXPECT_EQ(info.Width, 8u);
    EXPECT_EQ(LevelStore(texture, 0).Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(LevelStore(texture, 0).Pixel(7, 3), 0xFF0000FFu);
    texture->Release();

    IDirect3DCubeTexture8* cube = reinterpret_cast<IDirect3DCubeTexture8*>(kUntouched);
    // A cube from resource 101 fails with E_FAIL because the bitmap is found first, and the output
    // is left alone.
    EXPECT_EQ(CubeFromResource(&device, MAKEINTRESOURCEA(101), &cube), E_FAIL);
    EXPECT_EQ(cube, reinterpret_cast<IDirect3DCubeTexture8*>(kUntouched));
    ASSERT_EQ(CubeFromResource(&device, MAKEINTRESOURCEA(102), &cube), S_OK);
    // Face 2 of the cube from resource 102 reads blue at its corner.
    EXPECT_EQ(LevelStore(cube, 0, 2).Pixel(0, 0), 0xFF0000FFu);
    cube->Release();
    EXPECT_EQ(device.LiveObjects(), 0);
}

TEST(TextureFromResource, NamedResource) {
    CreationDevice device;
    IDirect3DTexture8* texture = nullptr;
    // A string name rather than an integer id; the resource yields ten levels.
    ASSERT_EQ(FromResource(&device, "TITLEPICTURE", &texture), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 10u);
    EXPECT_EQ(LevelStore(texture, 1).Pixel(0, 0), 0xFF00FF00u);
    texture->Release();
}

TEST(TextureFromResource, MissingOrEmptyResourcesFail) {
    CreationDevice device;
    // One name for each way a lookup can produce no usable data; each must give invalid data and
    // leave the output untouched.
    const LPCSTR names[] = {MAKEINTRESOURCEA(999), MAKEINTRESOURCEA(103), "NO SUCH PICTURE"};
    for (LPCSTR name : names) {
        IDirect3DTexture8* texture = kUntouched;
        EXPECT_EQ(FromResource(&device, name, &texture), D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, kUntouched);
    }
    IDirect3DCubeTexture8* cube = nullptr;
    // The cube entry point reports a missing resource the same way.
    EXPECT_EQ(CubeFromResource(&device, MAKEINTRESOURCEA(999), &cube), D3DXERR_INVALIDDATA);
    EXPECT_EQ(device.LiveObjects(), 0);
}

} // namespace
