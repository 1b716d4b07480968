// The numeric and flag settings read from the registry store, with their range rules applied.
#include "settings/setting_ranges.h"

#include "settings/settings_store.h"

int ReadNumberSetting(const NumberSetting& setting) {
    return ApplySettingRange(setting, ReadSettingInt(kSettingsSection, setting.name, 0));
}

bool ReadFlagSetting(const char* name) {
    return ReadSettingInt(kSettingsSection, name, 0) != 0;
}
