// The range rules of the numeric settings and the resolution list: no registry involved, so they
// run natively as well as under Wine.
#include <gtest/gtest.h>

#include "settings/setting_ranges.h"

#include <climits>
#include <string>

namespace {

// One setting's expected name, bounds and replacement, checked against the setting that `setting`
// points to.
struct RangeRow {
    const NumberSetting* setting;
    const char* name;
    int minimum, maximum, fallback;
};

// The settings' own ranges and replacements, as the settings key documents them.
const RangeRow kRangeRows[] = {
    {&kResolutionSetting, "Resolution", 0, 4, 0}, {&kSizeSetting, "Size", 3, 12, 8},
    {&kCountSetting, "Count", 5, 20, 12},         {&kSpeedSetting, "Speed", 2, 10, 5},
    {&kAmplitudeSetting, "Amplitude", 1, 7, 4},
};

// Each TEST_P below runs once per row of kRangeRows.
class SettingRange : public testing::TestWithParam<RangeRow> {};

TEST_P(SettingRange, NamesItsValueAndKeepsItsDocumentedBounds) {
    const RangeRow& row = GetParam();
    // STREQ compares the texts, not the pointers.
    EXPECT_STREQ(row.setting->name, row.name);
    EXPECT_EQ(row.setting->minimum, row.minimum);
    EXPECT_EQ(row.setting->maximum, row.maximum);
    EXPECT_EQ(row.setting->fallback, row.fallback);
}

TEST_P(SettingRange, KeepsEveryNumberInsideBothEndsInclusive) {
    const RangeRow& row = GetParam();
    // Both ends count as inside: for Size, every value from 3 to 12 comes back unchanged.
    for (int value = row.minimum; value <= row.maximum; ++value) {
        EXPECT_EQ(ApplySettingRange(*row.setting, value), value) << row.name;
    }
}

TEST_P(SettingRange, ReplacesEveryNumberOutsideByTheFallback) {
    const RangeRow& row = GetParam();
    // For Count these are 4, 21, -1, 0, 25, INT_MIN and INT_MAX; the small minimums keep minimum -
    // 1 from overflowing.
    const int outside[] = {row.minimum - 1, row.maximum + 1, -1, 0, 25, INT_MIN, INT_MAX};
    for (int value : outside) {
        // Candidates that happen to fall inside the range are skipped, such as 0 for Resolution,
        // whose range is 0 to 4.
        if (value >= row.minimum && value <= row.maximum) {
            continue; // 0, a missing value, is inside the resolution's range
        }
        EXPECT_EQ(ApplySettingRange(*row.setting, value), row.fallback)
            << row.name << " holding " << value;
    }
}

// Naming each instance after its row gives test names ending in "/Size" rather than a number;
// gtest accepts these names because they are alphanumeric.
INSTANTIATE_TEST_SUITE_P(EachNumber, SettingRange, testing::ValuesIn(kRangeRows),
                         [](const testing::TestParamInfo<RangeRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(ResolutionList, EachIndexHasItsSizeAndName) {
    // Sizing the array by kResolutionCount turns a longer list into a compile error.
    const struct {
        int width, height;
        const char* name;
    } list[kResolutionCount] = {{640, 480, "640x480"},
                                {800, 600, "800x600"},
                                {1024, 768, "1024x768"},
                                {1280, 1024, "1280x1024"},
                                {1600, 1200, "1600x1200"}};
    for (int i = 0; i < kResolutionCount; ++i) {
        const DisplaySize size = ResolutionSize(i);
        EXPECT_EQ(size.width, list[i].width) << i;
        EXPECT_EQ(size.height, list[i].height) << i;
        EXPECT_STREQ(kResolutionNames[i], list[i].name) << i;
    }
}

TEST(ResolutionList, AnyOtherIndexIs640By480) {
    // Indices on both sides of 0 to 4 and at the int extremes all fall back to the first entry's
    // 640x480.
    for (int index : {-1, 5, 7, INT_MIN, INT_MAX}) {
        const DisplaySize size = ResolutionSize(index);
        EXPECT_EQ(size.width, 640) << index;
        EXPECT_EQ(size.height, 480) << index;
    }
}

} // namespace
