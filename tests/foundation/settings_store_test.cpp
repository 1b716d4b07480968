// The settings store against the private Wine registry: storage form, defaults, range rules and
// values that are too long, not numbers, or of another type.
#include <gtest/gtest.h>

#include <string>

#include "settings/setting_ranges.h"
#include "settings/settings_store.h"

namespace {

// Key path under HKEY_CURRENT_USER where the store keeps its values; the fixture removes it and
// its two parent keys.
constexpr char kKey[] = "Software\\Tavimora\\Quenbrel\\Settings";

class SettingsStore : public testing::Test {
  protected:
    // Deleting before each test as well as after it means every test starts with no key, even when
    // an earlier run stopped before its TearDown.
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }

    // RegDeleteKeyA removes only a key without subkeys, so the deletes run from the deepest key
    // upwards. A parent that still holds other subkeys stays, and a missing key just makes the
    // call fail; the results are ignored.
    static void DeleteSettingsKey() {
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tavimora\\Quenbrel");
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tavimora");
    }
    // Stores raw bytes of any type, as another program or a hand edit might.
    static void StoreRaw(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key;
        // RegCreateKeyExA opens the key if it exists and otherwise creates it with any missing
        // parents, so a raw value can be planted before the store has written anything.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void StoreText(const char* name, const std::string& text) {
        // The size counts the terminator: "25" is stored as 3 bytes.
        StoreRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
};

// With no key at all, ReadSettingInt gives back whichever default it is passed, and both string
// reads fail and leave the first character of the zeroed buffer at 0.
TEST_F(SettingsStore, WithoutTheKeyNumbersReadTheDefaultAndTextReadsNothing) {
    EXPECT_EQ(ReadSettingInt("Settings", "Count", 0), 0);
    EXPECT_EQ(ReadSettingInt("Settings", "Count", 77), 77);
    char text[260] = {};
    EXPECT_FALSE(ReadSettingString("Settings", "BackFile", text, sizeof text));
    EXPECT_EQ(text[0], 0);
    wchar_t wide[260] = {};
    EXPECT_FALSE(ReadSettingStringW(L"Settings", L"BackFile", wide, 260));
    EXPECT_EQ(wide[0], 0);
}

// These are the defaults ReadNumberSetting applies to each named setting when nothing is stored:
// 0, 8, 12, 5 and 4, and the flag reads as false.
TEST_F(SettingsStore, MissingValuesGiveTheDialogDefaults) {
    EXPECT_EQ(ReadNumberSetting(kResolutionSetting), 0);
    EXPECT_EQ(ReadNumberSetting(kSizeSetting), 8);
    EXPECT_EQ(ReadNumberSetting(kCountSetting), 12);
    EXPECT_EQ(ReadNumberSetting(kSpeedSetting), 5);
    EXPECT_EQ(ReadNumberSetting(kAmplitudeSetting), 4);
    EXPECT_FALSE(ReadFlagSetting("ExitOnMouse"));
}

// The stored form is checked with the raw API rather than through the store: a REG_SZ holding
// decimal text, so -42 takes 4 bytes, three characters and the terminator.
TEST_F(SettingsStore, WritingCreatesTheKeyPathAndStoresDecimalText) {
    WriteSettingInt("Settings", "Count", -42);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    char data[16] = {};
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 4u); // "-42" and its terminator
    EXPECT_STREQ(data, "-42");
    EXPECT_EQ(ReadSettingInt("Settings", "Count", 0), -42);
}

// The path holds Greek and CJK characters, which a narrow write could not keep; the wide write and
// read must return it unchanged.
TEST_F(SettingsStore, BackFileKeepsTextOutsideTheAnsiCodePage) {
    const wchar_t* path = L"C:\\Bilder\\\x03B1\x03C6\x03C1\x03CC\x03C2-\x65E5\x672C.jpg";
    ASSERT_TRUE(WriteSettingStringW(L"Settings", L"BackFile", path));
    wchar_t read[260] = {};
    ASSERT_TRUE(ReadSettingStringW(L"Settings", L"BackFile", read, 260));
    EXPECT_STREQ(read, path);
    EXPECT_TRUE(SettingsUseWideText());
}

// A value written through the narrow call must come back through the wide call, so both widths use
// the same stored value.
TEST_F(SettingsStore, BothTextWidthsShareOneValue) {
    ASSERT_TRUE(WriteSettingString("Settings", "BackFile", "C:\\pictures\\sea.png"));
    wchar_t read[260] = {};
    ASSERT_TRUE(ReadSettingStringW(L"Settings", L"BackFile", read, 260));
    EXPECT_STREQ(read, L"C:\\pictures\\sea.png");
}

// One stored text, whether it should parse as a number, and the number expected when it does.
struct NumberCase {
    const char* stored;
    bool isNumber;
    int value;
};

class StoredNumbers : public SettingsStore, public testing::WithParamInterface<NumberCase> {};

TEST_P(StoredNumbers, ReadAsTheDecimalNumberTheyBeginWith) {
    const NumberCase& c = GetParam();
    // Stored directly as REG_SZ, bypassing the store's own writer.
    StoreText("Size", c.stored);
    // Text that is not a number reads as a missing value: the caller's default.
    EXPECT_EQ(ReadSettingInt("Settings", "Size", -5), c.isNumber ? c.value : -5) << c.stored;
}

// Leading blanks and tabs are skipped, a sign is accepted and trailing text is ignored. The int
// limits parse, while one past INT_MAX and longer digit strings read as not a number. The minimum
// is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Texts, StoredNumbers,
                         testing::Values(NumberCase{"10 abc", true, 10}, NumberCase{"  7", true, 7},
                                         NumberCase{"\t-3x", true, -3}, NumberCase{"+12", true, 12},
                                         NumberCase{"0", true, 0},
                                         NumberCase{"2147483647", true, 2147483647},
                                         NumberCase{"-2147483648", true, -2147483647 - 1},
                                         NumberCase{"abc", false, 0}, NumberCase{"", false, 0},
                                         NumberCase{"-", false, 0},
                                         NumberCase{"2147483648", false, 0},
                                         NumberCase{"99999999999999999999", false, 0}));

// An out-of-range stored number is replaced by the setting's default, not clamped: Count 25
// becomes 12 while 20 and 5 are kept, Size 2 becomes 8, Speed 11 becomes 5 and Amplitude 0 becomes
// 4. For the flag, any non-zero number counts as true.
TEST_F(SettingsStore, RangeRulesReplaceOutOfRangeNumbers) {
    StoreText("Count", "25");
    EXPECT_EQ(ReadNumberSetting(kCountSetting), 12);
    StoreText("Count", "20");
    EXPECT_EQ(ReadNumberSetting(kCountSetting), 20);
    StoreText("Count", "5");
    EXPECT_EQ(ReadNumberSetting(kCountSetting), 5);
    StoreText("Size", "2");
    EXPECT_EQ(ReadNumberSetting(kSizeSetting), 8);
    StoreText("Speed", "11");
    EXPECT_EQ(ReadNumberSetting(kSpeedSetting), 5);
    StoreText("Amplitude", "0");
    EXPECT_EQ(ReadNumberSetting(kAmplitudeSetting), 4);
    StoreText("ExitOnMouse", "7");
    EXPECT_TRUE(ReadFlagSetting("ExitOnMouse"));
}

// These reach ResolutionSize as 7, -1, 5 and 0 (junk reads as the default 0), and each gives 640
// by 480. Index 3 is the case checked from the list.
TEST_F(SettingsStore, ResolutionOutsideTheListIs640By480) {
    for (const char* stored : {"7", "-1", "5", "junk"}) {
        StoreText("Resolution", stored);
        const DisplaySize size = ResolutionSize(ReadSettingInt("Settings", "Resolution", 0));
        EXPECT_EQ(size.width, 640) << stored;
        EXPECT_EQ(size.height, 480) << stored;
    }
    StoreText("Resolution", "3");
    const DisplaySize size = ResolutionSize(ReadNumberSetting(kResolutionSetting));
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 1024);
}

// "1" followed by 70 blanks is 72 bytes with the terminator. The read does not parse the leading
// 1; it treats the whole value as missing and returns the default 9.
TEST_F(SettingsStore, ValuesLongerThanTheBufferReadAsMissingAndLeaveItUntouched) {
    StoreText("Size", "1" + std::string(70, ' '));
    EXPECT_EQ(ReadSettingInt("Settings", "Size", 9), 9);

    const std::wstring longPath = L"C:\\" + std::wstring(300, L'x');
    // The path is 303 characters, more than the 260-character buffer. The '#' fill shows that the
    // failed read writes nothing into the buffer.
    ASSERT_TRUE(WriteSettingStringW(L"Settings", L"BackFile", longPath.c_str()));
    wchar_t wide[260];
    wmemset(wide, L'#', 260);
    EXPECT_FALSE(ReadSettingStringW(L"Settings", L"BackFile", wide, 260));
    for (wchar_t c : wide) {
        ASSERT_EQ(c, L'#');
    }

    // The longest value that fits: 259 characters and the terminator.
    const std::wstring fitting(259, L'y');
    ASSERT_TRUE(WriteSettingStringW(L"Settings", L"BackFile", fitting.c_str()));
    EXPECT_TRUE(ReadSettingStringW(L"Settings", L"BackFile", wide, 260));
    EXPECT_EQ(std::wstring(wide), fitting);
}

// A REG_BINARY value of 4 bytes with no terminator still reads as "abcd". The '#' fill shows that
// the reader adds the terminator itself.
TEST_F(SettingsStore, TextStoredWithoutTerminatorOrOfAnotherTypeStaysTerminated) {
    StoreRaw("BackFile", REG_BINARY, "abcd", 4);
    char text[8];
    memset(text, '#', sizeof text);
    ASSERT_TRUE(ReadSettingString("Settings", "BackFile", text, sizeof text));
    EXPECT_STREQ(text, "abcd");

    // Exactly as long as the buffer and unterminated: the last byte gives way to the terminator.
    StoreRaw("BackFile", REG_BINARY, "abcdefgh", 8);
    ASSERT_TRUE(ReadSettingString("Settings", "BackFile", text, sizeof text));
    EXPECT_STREQ(text, "abcdefg");

    // A DWORD's bytes are not decimal text.
    const DWORD fifteen = 15;
    // Stored as REG_DWORD, the value does not read as 15. ReadSettingInt falls back to its default
    // 0, and ReadNumberSetting falls back to Count's default 12.
    StoreRaw("Count", REG_DWORD, &fifteen, sizeof fifteen);
    EXPECT_EQ(ReadSettingInt("Settings", "Count", 0), 0);
    EXPECT_EQ(ReadNumberSetting(kCountSetting), 12);
}

TEST_F(SettingsStore, GeneralReadRefusesANullRootKey) {
    char text[16] = {};
    // A null root key makes the general reader return false.
    EXPECT_FALSE(ReadRegistryText(nullptr, kKey, "Count", text, sizeof text));
}

} // namespace
