// The bubble settings read from the private registry: defaults, the ends of each range and one
// step beyond them, and the random flags.
#include <gtest/gtest.h>

#include <windows.h>

#include "scene/bubble_settings.h"
#include "settings/settings_store.h"

namespace {

// The key holding the stored settings. Tests delete it before and after each run, so values
// already on the machine or left by an earlier case cannot leak in.
constexpr char kKey[] = "Software\\Tavimora\\Quenbrel\\Settings";

// `name` is the registry value written as `text`; the four numbers are what reading must give once
// the range rules apply.
struct StoredCase {
    const char* name;
    const char* text; // as stored
    float amplitude, speed;
    int count;
    float radius;
};

// Defaults: amplitude 3 (stored 4), speed 0.5 (stored 5), 12 bubbles, radius 8.
const StoredCase kStoredCases[] = {
    {"Count", "20", 3, 0.5f, 20, 8},      {"Count", "21", 3, 0.5f, 12, 8},
    {"Count", "5", 3, 0.5f, 5, 8},        {"Count", "4", 3, 0.5f, 12, 8},
    {"Amplitude", "1", 0, 0.5f, 12, 8},   {"Amplitude", "7", 6, 0.5f, 12, 8},
    {"Amplitude", "0", 3, 0.5f, 12, 8},   {"Amplitude", "8", 3, 0.5f, 12, 8},
    {"Speed", "2", 3, 0.2f, 12, 8},       {"Speed", "10", 3, 1.0f, 12, 8},
    {"Speed", "1", 3, 0.5f, 12, 8},       {"Speed", "11", 3, 0.5f, 12, 8},
    {"Size", "3", 3, 0.5f, 12, 3},        {"Size", "12", 3, 0.5f, 12, 12},
    {"Size", "13", 3, 0.5f, 12, 8},       {"Size", "not a number", 3, 0.5f, 12, 8},
};

// SetUp and TearDown both delete the key, so every test starts from the defaults and leaves no key
// behind.
class BubbleSettingsFromRegistry : public testing::Test {
  protected:
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
};

TEST_F(BubbleSettingsFromRegistry, NothingStoredGivesTheDefaults) {
    const BubbleSettings s = ReadBubbleSettings();
    EXPECT_EQ(s.amplitude, 3.0f);
    EXPECT_EQ(s.speed, 0.5f);
    EXPECT_EQ(s.count, 12);
    EXPECT_EQ(s.radius, 8.0f);
    EXPECT_FALSE(s.randomAmp);
    EXPECT_FALSE(s.randomSpeed);
    EXPECT_FALSE(s.randomSize);
}

TEST_F(BubbleSettingsFromRegistry, RangesKeepTheirEndsAndReplaceWhatLiesBeyond) {
    for (const StoredCase& c : kStoredCases) {
        // The key is cleared per case, so only this one value is stored and every other field must
        // come back as its default. Example: Count "20" is kept, while "21", one past the end,
        // reads back as 12. Amplitude "1" gives 0 and "7" gives 6.
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        WriteSettingString(kSettingsSection, c.name, c.text);
        const BubbleSettings s = ReadBubbleSettings();
        EXPECT_EQ(s.amplitude, c.amplitude) << c.name << " " << c.text;
        EXPECT_EQ(s.speed, c.speed) << c.name << " " << c.text;
        EXPECT_EQ(s.count, c.count) << c.name << " " << c.text;
        EXPECT_EQ(s.radius, c.radius) << c.name << " " << c.text;
    }
}

TEST_F(BubbleSettingsFromRegistry, EachRandomFlagIsItsOwn) {
    const char* const names[] = {"RandomAmp", "RandomSpeed", "RandomSize"};
    for (int i = 0; i < 3; ++i) {
        // Each flag is written alone as 1, and only its own field may come back true, which shows
        // that no flag is read under another's name.
        RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
        WriteSettingInt(kSettingsSection, names[i], 1);
        const BubbleSettings s = ReadBubbleSettings();
        EXPECT_EQ(s.randomAmp, i == 0) << names[i];
        EXPECT_EQ(s.randomSpeed, i == 1) << names[i];
        EXPECT_EQ(s.randomSize, i == 2) << names[i];
    }
}

} // namespace
