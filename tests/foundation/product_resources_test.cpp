// The resources every Quenbrel.scr must carry, read from the built program as Windows reads them.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// One program handle is shared by every test in the suite: it is opened once before the first test
// and released after the last.
class ProductResources : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Loaded as a data file, the program's resources can be read without running its code; if
        // loading fails program stays null, and the tests that read resources through it assert
        // against that first.
        program = LoadLibraryExA(QUENBREL_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() { FreeLibrary(program); }

    // Gives the raw bytes of one resource, or an empty string when FindResourceA finds no resource
    // of that name and type.
    static std::string ResourceText(LPCSTR name, LPCSTR type) {
        HRSRC found = FindResourceA(program, name, type);
        if (found == nullptr) {
            return {};
        }
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
        // The length comes from SizeofResource, not from a terminator, so resources holding zero
        // bytes are copied whole.
        return std::string(bytes, SizeofResource(program, found));
    }

    static HMODULE program;
};
// The static member needs this one definition outside the class.
HMODULE ProductResources::program = nullptr;

TEST_F(ProductResources, IconGroup101HoldsSeveralSizes) {
    ASSERT_NE(program, nullptr);
    const std::string group = ResourceText(MAKEINTRESOURCEA(101), RT_GROUP_ICON);
    // A group icon starts with three 16-bit words, the image count being the third, at byte offset
    // 4, so six bytes must be present before it is read.
    ASSERT_GE(group.size(), 6u);
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    EXPECT_GE(count, 3);
    // Loading at 32 by 32 checks that an image can actually be drawn from group 101, not only that
    // the group is present.
    HICON icon =
        static_cast<HICON>(LoadImageA(program, MAKEINTRESOURCEA(101), IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);
}

TEST_F(ProductResources, ManifestAsksForCommonControls6AsInvokerDpiAwareVistaAnd7) {
    ASSERT_NE(program, nullptr);
    // Resource type 24 is RT_MANIFEST, and identifier 1 is the manifest Windows applies to a
    // program when it starts.
    const std::string manifest = ResourceText(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_FALSE(manifest.empty());
    // Each fragment is searched for as plain text anywhere in the manifest, so element order and
    // the space between elements do not matter, but the quoting and spacing inside a fragment must
    // match exactly.
    for (const char* expected :
         {"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\"",
          "uiAccess=\"false\"", "<dpiAware", ">true</dpiAware>",
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}) {
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
    }
}

TEST_F(ProductResources, VersionInformationNamesTheProduct) {
    // Version information is read from the file by path, not through the loaded module, so this
    // test does not depend on program having loaded.
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(QUENBREL_PROGRAM, &handle);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(QUENBREL_PROGRAM, 0, size, &block[0]));
    auto value = [&](const char* name) {
        char* text = nullptr;
        UINT length = 0;
        // Only the string table under this one language and code page key is queried; a value
        // absent there comes back as an empty string.
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        return VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text),
                              &length) &&
                       text != nullptr
                   ? std::string(text)
                   : std::string();
    };
    EXPECT_EQ(value("ProductName"), "Quenbrel");
    EXPECT_EQ(value("OriginalFilename"), "Quenbrel.scr");
    EXPECT_EQ(value("CompanyName"), "Tavimora");

    // The version is the CMake project's, in the text and in the numbers Explorer shows.
    const std::string version = std::string(QUENBREL_PROJECT_VERSION) + ".0";
    EXPECT_EQ(value("FileVersion"), version);
    EXPECT_EQ(value("ProductVersion"), version);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The fixed block must be at least as long as the structure before its fields are read.
    ASSERT_GE(length, sizeof *fixed);
    // Each 32-bit field holds two parts, high word first: dwFileVersionMS 0x00010002 with
    // dwFileVersionLS 0x00030000 gives 1.2.3.0.
    auto numbers = [](DWORD high, DWORD low) {
        return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
               std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    EXPECT_EQ(numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS), version);
    EXPECT_EQ(numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS), version);
}

// The scene's pictures, carried as RCDATA under the identifiers the scene loads them by, each the
// committed file byte for byte; their content is checked natively beside the generators.
struct CarriedPicture {
    // The resource identifier under RT_RCDATA.
    int id;
    // The file's name inside QUENBREL_PICTURES_DIR.
    const char* file;
    // The leading bytes the resource must start with; their length is taken as a C string, so a
    // signature cannot contain a zero byte.
    const char* signature;
};
// Adding a picture here adds it to the loop below with no other change.
constexpr CarriedPicture kPictures[] = {
    {114, "background.jpg", "\xFF\xD8\xFF"},
    {152, "caption.dds", "DDS "},
    {173, "film.jpg", "\xFF\xD8\xFF"},
    {174, "environment.dds", "DDS "},
};

TEST_F(ProductResources, CarriesTheFourScenePicturesAsRcdata) {
    ASSERT_NE(program, nullptr);
    for (const CarriedPicture& picture : kPictures) {
        // Names the picture in every failure raised during this iteration.
        SCOPED_TRACE(picture.file);
        const std::string carried = ResourceText(MAKEINTRESOURCEA(picture.id), RT_RCDATA);
        // QUENBREL_PICTURES_DIR must be a string literal, since it is joined to "/" by literal
        // concatenation; a file that cannot be opened reads as empty and fails the next assertion.
        std::ifstream in(std::string(QUENBREL_PICTURES_DIR "/") + picture.file, std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        // An ASSERT inside the loop ends the whole test, so pictures after a missing file go
        // unchecked.
        ASSERT_FALSE(committed.empty());
        // A missing resource reads as empty, so it fails here on its first bytes, apart from a
        // plain difference in content.
        EXPECT_EQ(carried.compare(0, std::string(picture.signature).size(), picture.signature), 0);
        EXPECT_EQ(carried.size(), committed.size());
        // With EXPECT_TRUE a mismatch reports only the failure, not two picture-sized strings.
        EXPECT_TRUE(carried == committed);
    }
}

} // namespace
