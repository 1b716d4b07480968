// Range rules of the numeric settings and the resolution list. Platform-free: the registry reads
// that apply them are in setting_reads.cpp.
#include "settings/setting_ranges.h"

namespace {

constexpr DisplaySize kResolutionSizes[kResolutionCount] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

} // namespace

const char* const kResolutionNames[kResolutionCount] = {"640x480", "800x600", "1024x768",
                                                        "1280x1024", "1600x1200"};

int ApplySettingRange(const NumberSetting& setting, int value) {
    return value >= setting.minimum && value <= setting.maximum ? value : setting.fallback;
}

DisplaySize ResolutionSize(int index) {
    return index >= 0 && index < kResolutionCount ? kResolutionSizes[index] : kResolutionSizes[0];
}
