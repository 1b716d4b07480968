// What the scene reads from the stored settings when it is made: where its background comes from
// and the bubble settings. The shell reads them and hands them to the scene. Windows only.
#pragma once

#include <windows.h>

#include "scene/bubbles.h"

enum class BackgroundSource {
    BuiltIn, // "UseDefault", or no picture file named
    Desktop, // "UseDesktop": the capture taken at start-up (the built-in one when it was flat)
    File,    // "BackFile"
};

struct SceneSettings {
    BackgroundSource background = BackgroundSource::BuiltIn;
    // The picture file of BackgroundSource::File: UTF-16 where the settings store wide text,
    // ANSI otherwise; the other one stays empty.
    bool wideFileName = false;
    wchar_t fileW[MAX_PATH] = {};
    char fileA[MAX_PATH] = {};
    BubbleSettings bubbles = {};
};

// "UseDefault", "UseDesktop", then "BackFile" (only when neither is set), then the bubble
// settings, as ReadBubbleSettings reads them.
SceneSettings ReadSceneSettings();
