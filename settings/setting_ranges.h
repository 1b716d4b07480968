// Valid ranges of the numeric settings and what replaces a number outside them. The dialog, the
// start-up and the scene all read their numbers through these, so the rules live in one place.
#pragma once

struct NumberSetting {
    const char* name;
    int minimum;
    int maximum;
    int fallback; // replaces a missing or out-of-range value
};

constexpr NumberSetting kResolutionSetting = {"Resolution", 0, 4, 0};
constexpr NumberSetting kSizeSetting = {"Size", 3, 12, 8};
constexpr NumberSetting kCountSetting = {"Count", 5, 20, 12};
constexpr NumberSetting kSpeedSetting = {"Speed", 2, 10, 5};
constexpr NumberSetting kAmplitudeSetting = {"Amplitude", 1, 7, 4};

// `value` when inside the setting's range (both ends inclusive), else the setting's fallback.
int ApplySettingRange(const NumberSetting& setting, int value);

// The stored number of `setting` with the range rule applied (a missing value reads as 0 first).
int ReadNumberSetting(const NumberSetting& setting);

// A flag setting: any non-zero number counts as set; missing reads as clear.
bool ReadFlagSetting(const char* name);

struct DisplaySize {
    int width;
    int height;
};

constexpr int kResolutionCount = 5;
// Dialog texts of the resolution list, in index order.
extern const char* const kResolutionNames[kResolutionCount];

// The size of resolution list entry `index`; any other index, negative ones too, is 640 x 480.
DisplaySize ResolutionSize(int index);
