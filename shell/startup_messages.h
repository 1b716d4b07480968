// The fixed texts and captions of the start-up's message boxes. The two warnings end in a blank.
#pragma once

#include <string>

// The missing-runtime warning is the lead, a blank, the runtime maker's address, a full stop and
// the question (see MissingRuntimeText).
constexpr char kMissingRuntimeLead[] =
    "Screensaver requires DirectX 8.1 or later. You can download last version of DirectX on";
constexpr char kMissingRuntimeQuestion[] = " Open download page? ";
constexpr char kOldAdapterText[] =
    "Screensaver requires Pixel Shader v1.4 or higher and will not work on this computer ";
constexpr char kInitFailedText[] = "Initialization failed...";
constexpr char kWarningCaption[] = "Warning";
constexpr char kErrorCaption[] = "Error";

std::string MissingRuntimeText();
