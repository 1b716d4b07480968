// The scene's settings, read in the order the scene has always read them.
#include "scene/scene_settings.h"

#include "scene/bubble_settings.h"
#include "settings/setting_ranges.h"
#include "settings/settings_store.h"

namespace {

// Both flags are read every time, in this order. UseDefault wins, so UseDesktop counts only when
// UseDefault is clear.
BackgroundSource ReadBackground(SceneSettings& settings) {
    const bool useDefault = ReadFlagSetting("UseDefault");
    const bool useDesktop = ReadFlagSetting("UseDesktop") && !useDefault;
    if (useDefault) {
        return BackgroundSource::BuiltIn;
    }
    if (useDesktop) {
        return BackgroundSource::Desktop;
    }
    // wideFileName and the file name are written only on this path; for the other two sources they
    // keep their defaults. A name that can't be read, or an empty one, falls back to the built-in
    // picture.
    settings.wideFileName = SettingsUseWideText();
    if (settings.wideFileName) {
        if (ReadSettingStringW(L"Settings", L"BackFile", settings.fileW, MAX_PATH) &&
            settings.fileW[0] != L'\0') {
            return BackgroundSource::File;
        }
    } else if (ReadSettingString(kSettingsSection, "BackFile", settings.fileA, MAX_PATH) &&
               settings.fileA[0] != '\0') {
        return BackgroundSource::File;
    }
    return BackgroundSource::BuiltIn;
}

} // namespace

SceneSettings ReadSceneSettings() {
    SceneSettings settings;
    settings.background = ReadBackground(settings);
    settings.bubbles = ReadBubbleSettings();
    return settings;
}
