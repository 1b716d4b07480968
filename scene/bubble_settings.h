// Reads the bubble settings from the registry through their range rules. Windows only.
#pragma once

#include "scene/bubbles.h"

// "Amplitude", "Speed", "RandomSpeed", "RandomSize", "RandomAmp", then "Count" and "Size"; a
// missing or out-of-range number takes its default.
BubbleSettings ReadBubbleSettings();
