// The scene made with its pictures decoded beforehand against the scene made straight from the
// bytes, on the real runtime: every level of every texture byte for byte, for the built-in
// picture, a picture file named in UTF-16 and in ANSI, and files that cannot be read or decoded.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/resource_bytes.h"
#include "resources/resource_ids.h"
#include "scene/bubble_scene.h"
#include "scene/picture_prefetch.h"
#include "tests/scene/scene_window.h"

namespace {

// A level's description followed by its pixel rows, which are A8R8G8B8 in every scene texture.
std::vector<uint8_t> SurfaceBytes(IDirect3DSurface8* surface) {
    // The zeroed description's bytes open the result, so two levels that differ in size, format,
    // usage or pool compare unequal before any pixel is read.
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(&desc),
                               reinterpret_cast<const uint8_t*>(&desc + 1));
    D3DLOCKED_RECT locked = {};
    // Rows are read only as A8R8G8B8 at 4 bytes a pixel. Any other format, or a failed read-only
    // lock, is reported and returns just the description, so the comparison still runs and shows
    // the difference.
    if (desc.Format != D3DFMT_A8R8G8B8 ||
        FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "level format " << desc.Format << " or its lock failed";
        return bytes;
    }
    for (UINT row = 0; row < desc.Height; ++row) {
        // Rows are stepped by Pitch, which can exceed Width x 4. Only the first Width x 4 bytes of
        // each row are kept, so bytes past a row's pixels never enter the comparison.
        const uint8_t* start = static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch;
        bytes.insert(bytes.end(), start, start + desc.Width * 4);
    }
    // Unlocked only on the path where the lock succeeded.
    surface->UnlockRect();
    return bytes;
}

// Every level (every face's of a cube) in order; empty for no texture.
std::vector<std::vector<uint8_t>> TextureBytes(IDirect3DBaseTexture8* texture) {
    std::vector<std::vector<uint8_t>> levels;
    if (texture == nullptr) {
        return levels;
    }
    // A cube contributes six faces, each with its own chain of levels, listed face by face (face
    // 0's levels, then face 1's, and so on). A plain texture is a single face.
    const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
    for (UINT face = 0; face < (cube ? 6u : 1u); ++face) {
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            IDirect3DSurface8* surface = nullptr;
            const HRESULT hr =
                cube ? static_cast<IDirect3DCubeTexture8*>(texture)->GetCubeMapSurface(
                           static_cast<D3DCUBEMAP_FACES>(face), level, &surface)
                     : static_cast<IDirect3DTexture8*>(texture)->GetSurfaceLevel(level, &surface);
            // A failed fetch is reported, and a level with no surface is left out of the list.
            EXPECT_EQ(hr, S_OK);
            if (surface != nullptr) {
                levels.push_back(SurfaceBytes(surface));
                surface->Release();
            }
        }
    }
    return levels;
}

// GetTempPathW returns the folder with a trailing backslash, so the callers append bare file names
// to it.
std::wstring TempFolder() {
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, path);
    return path;
}

void WriteFileBytes(const std::wstring& path, const void* data, DWORD size) {
    // CREATE_ALWAYS overwrites a file left by an earlier run, so each case starts from the bytes
    // written here.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // An ASSERT in a void helper returns only from this helper. The calling test goes on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, data, size, &written, nullptr));
    EXPECT_EQ(written, size);
    CloseHandle(file);
}

// MissingFile names a file that is never written. BrokenFile names 200 'x' bytes, and the cases
// expect it to give no background, like a missing file.
enum class Picture { BuiltIn, FileWide, FileAnsi, MissingFile, BrokenFile };

struct PrefetchCase {
    const char* name;
    Picture picture;
    // Whether Find should give a decoded background after Start. Only the missing and broken files
    // expect none.
    bool backgroundPrepared;
};

const PrefetchCase kCases[] = {
    {"BuiltIn", Picture::BuiltIn, true},        {"FileWide", Picture::FileWide, true},
    {"FileAnsi", Picture::FileAnsi, true},      {"MissingFile", Picture::MissingFile, false},
    {"BrokenFile", Picture::BrokenFile, false},
};

class PicturePrefetchTest : public testing::TestWithParam<PrefetchCase> {
  protected:
    void SetUp() override {
        // Open returns an empty string on success and the reason otherwise. A skip here still runs
        // TearDown.
        ASSERT_EQ(place_.Open(50, 50, 600, 400), "");
        if (!place_.HasPixelShader14()) {
            GTEST_SKIP() << "the adapter has no pixel shader 1.4";
        }
        // A file picture: the film picture's JPEG, smaller than the screen, so it is resampled.
        gfx::ResourceBytes film;
        ASSERT_EQ(film.Open(module_, MAKEINTRESOURCEA(IDR_FILM_COLOURS), true), S_OK);
        // Fixed names in the temporary folder. Each case writes them again here, and TearDown
        // deletes them.
        picturePath_ = TempFolder() + L"quenbrel_prefetch.jpg";
        brokenPath_ = TempFolder() + L"quenbrel_prefetch_broken.jpg";
        WriteFileBytes(picturePath_, film.Data(), film.Size());
        const std::string broken(200, 'x');
        WriteFileBytes(brokenPath_, broken.data(), static_cast<DWORD>(broken.size()));
    }
    void TearDown() override {
        // Both scenes are released before the window that holds their device closes.
        direct_.ReleaseSceneObjects(place_.device);
        prepared_.ReleaseSceneObjects(place_.device);
        place_.Close();
        DeleteFileW(picturePath_.c_str());
        DeleteFileW(brokenPath_.c_str());
    }

    // The built-in picture keeps the default settings. The other cases choose a file and name it
    // either through the active ANSI code page or as wide characters, copying at most MAX_PATH - 1
    // of them.
    SceneSettings Settings(Picture picture) const {
        SceneSettings settings;
        if (picture == Picture::BuiltIn) {
            return settings;
        }
        settings.background = BackgroundSource::File;
        const std::wstring path = picture == Picture::MissingFile  ? TempFolder() + L"none.jpg"
                                  : picture == Picture::BrokenFile ? brokenPath_
                                                                   : picturePath_;
        if (picture == Picture::FileAnsi) {
            WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, settings.fileA, MAX_PATH, nullptr,
                                nullptr);
        } else {
            settings.wideFileName = true;
            wcsncpy(settings.fileW, path.c_str(), MAX_PATH - 1);
        }
        return settings;
    }

    HMODULE module_ = GetModuleHandleA(nullptr);
    SceneWindow place_;
    BubbleScene direct_;
    BubbleScene prepared_;
    std::wstring picturePath_;
    std::wstring brokenPath_;
};

TEST_P(PicturePrefetchTest, PreparedPicturesMakeTheSameTextures) {
    const PrefetchCase& c = GetParam();
    const SceneSettings settings = Settings(c.picture);
    PicturePrefetch prefetch;
    // Start and Find get the same settings that CreateScene gets below, because Find answers only
    // for the settings it decoded for.
    prefetch.Start(module_, settings);
    EXPECT_EQ(prefetch.Find(ScenePicture::Background, settings) != nullptr, c.backgroundPrepared);
    // The caption, film and cube come from the module's resources, so they are expected to be
    // prepared even when the background file is missing or broken.
    for (ScenePicture resource :
         {ScenePicture::Caption, ScenePicture::Film, ScenePicture::EnvironmentCube}) {
        EXPECT_NE(prefetch.Find(resource, settings), nullptr) << static_cast<int>(resource);
    }

    // direct_ decodes straight from the bytes and prepared_ takes what the prefetch holds. Every
    // level of all four textures must match byte for byte.
    ASSERT_TRUE(direct_.CreateScene(place_.device, module_, settings, place_.Target()));
    ASSERT_TRUE(
        prepared_.CreateScene(place_.device, module_, settings, place_.Target(), &prefetch));
    const SceneObjects& a = direct_.objects;
    const SceneObjects& b = prepared_.objects;
    // Only the unreadable files leave a scene without a background texture, and the two paths must
    // agree on that.
    EXPECT_EQ(a.backgroundTexture != nullptr,
              c.picture != Picture::MissingFile && c.picture != Picture::BrokenFile);
    EXPECT_EQ(b.backgroundTexture != nullptr, a.backgroundTexture != nullptr);
    EXPECT_TRUE(TextureBytes(a.backgroundTexture) == TextureBytes(b.backgroundTexture));
    EXPECT_TRUE(TextureBytes(a.captionTexture) == TextureBytes(b.captionTexture));
    EXPECT_TRUE(TextureBytes(a.filmTexture) == TextureBytes(b.filmTexture));
    EXPECT_TRUE(TextureBytes(a.environmentCube) == TextureBytes(b.environmentCube));
    // Two empty lists compare equal, so the film and cube must really have levels for their
    // equality to mean anything.
    EXPECT_FALSE(TextureBytes(b.filmTexture).empty());
    EXPECT_FALSE(TextureBytes(b.environmentCube).empty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, PicturePrefetchTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PrefetchCase>& info) {
                             return std::string(info.param.name);
                         });

// The background is given only for the settings it was decoded for, and nothing once released.
TEST(PicturePrefetch, GivesNothingForOtherSettingsOrAfterRelease) {
    const HMODULE module = GetModuleHandleA(nullptr);
    SceneSettings builtIn;
    SceneSettings file;
    file.background = BackgroundSource::File;
    file.wideFileName = true;
    wcscpy(file.fileW, L"Z:\\elsewhere.jpg");
    SceneSettings desktop;
    desktop.background = BackgroundSource::Desktop;

    PicturePrefetch prefetch;
    // Before Start, Find gives nothing for any picture.
    EXPECT_EQ(prefetch.Find(ScenePicture::Film, builtIn), nullptr) << "not started";
    prefetch.Start(module, builtIn);
    EXPECT_NE(prefetch.Find(ScenePicture::Background, builtIn), nullptr);
    // The background decoded for the built-in picture is refused for a file or the desktop.
    EXPECT_EQ(prefetch.Find(ScenePicture::Background, file), nullptr);
    EXPECT_EQ(prefetch.Find(ScenePicture::Background, desktop), nullptr);
    // The film does not depend on the background settings, so it is given for the file settings
    // too.
    EXPECT_NE(prefetch.Find(ScenePicture::Film, file), nullptr);
    prefetch.Release();
    EXPECT_EQ(prefetch.Find(ScenePicture::Film, builtIn), nullptr);

    // A picture file: only for the same name in the same width of characters.
    gfx::ResourceBytes film;
    ASSERT_EQ(film.Open(module, MAKEINTRESOURCEA(IDR_FILM_COLOURS), true), S_OK);
    const std::wstring path = TempFolder() + L"quenbrel_prefetch_named.jpg";
    WriteFileBytes(path, film.Data(), film.Size());
    wcsncpy(file.fileW, path.c_str(), MAX_PATH - 1);
    SceneSettings otherName = file;
    // Same path with its last character changed to 'x': a different name, refused.
    otherName.fileW[wcslen(otherName.fileW) - 1] = L'x';
    SceneSettings ansiName = file;
    // The same path in narrow characters is refused as well, since the width of the name must
    // match too.
    ansiName.wideFileName = false;
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, ansiName.fileA, MAX_PATH, nullptr, nullptr);
    prefetch.Start(module, file);
    EXPECT_NE(prefetch.Find(ScenePicture::Background, file), nullptr);
    EXPECT_EQ(prefetch.Find(ScenePicture::Background, otherName), nullptr);
    EXPECT_EQ(prefetch.Find(ScenePicture::Background, ansiName), nullptr);
    prefetch.Release();
    DeleteFileW(path.c_str());

    // The desktop capture is never decoded early; a release while the worker runs waits for it.
    prefetch.Start(module, desktop);
    EXPECT_EQ(prefetch.Find(ScenePicture::Background, desktop), nullptr);
    prefetch.Release();
    // Releasing straight after Start makes the release happen while the worker may still be
    // decoding. Find must give nothing afterwards.
    prefetch.Start(module, builtIn);
    prefetch.Release();
    EXPECT_EQ(prefetch.Find(ScenePicture::EnvironmentCube, builtIn), nullptr);
}

} // namespace
