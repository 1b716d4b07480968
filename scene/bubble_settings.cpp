// The bubble settings as the scene reads them when it is created, in the order it reads them.
#include "scene/bubble_settings.h"

#include "settings/setting_ranges.h"

BubbleSettings ReadBubbleSettings() {
    BubbleSettingNumbers numbers = {};
    numbers.amplitude = ReadNumberSetting(kAmplitudeSetting);
    numbers.speed = ReadNumberSetting(kSpeedSetting);
    numbers.randomSpeed = ReadFlagSetting("RandomSpeed");
    numbers.randomSize = ReadFlagSetting("RandomSize");
    numbers.randomAmp = ReadFlagSetting("RandomAmp");
    numbers.count = ReadNumberSetting(kCountSetting);
    numbers.size = ReadNumberSetting(kSizeSetting);
    return DeriveBubbleSettings(numbers);
}
