// The screensaver host's command line: "/c", "/p <window>", "/s" or nothing, "/t", "/a", with "/"
// or "-" and either case. Only the first switch counts.
#include <cctype>
#include <cstdlib>

#include "shell/saver.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Past the program name: a quoted name up to and including its closing quote, an unquoted one up
// to and including its first blank.
const char* SkipProgramName(const char* text) {
    if (*text == '"') {
        ++text;
        while (*text != '\0' && *text != '"') {
            ++text;
        }
        return *text == '"' ? text + 1 : text;
    }
    while (*text != '\0' && !IsBlank(*text)) {
        ++text;
    }
    return *text != '\0' ? text + 1 : text;
}

// The decimal number at the first digit after `text`, or null when no digit follows. Values past
// 32 bits saturate rather than wrap (strtoul), so a hostile number cannot name a random window.
HWND WindowNumberAfter(const char* text) {
    while (*text != '\0' && !isdigit(static_cast<unsigned char>(*text))) {
        ++text;
    }
    if (*text == '\0') {
        return nullptr;
    }
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(strtoul(text, nullptr, 10)));
}

} // namespace

SaverMode CSaver::ParseCommandLine(const char* commandLine) {
    hostWindow = nullptr;
    const char* text = SkipProgramName(commandLine);
    while (*text != '\0' && *text != '/' && *text != '-') {
        ++text;
    }
    if (*text == '\0') {
        return ModeSaver;
    }
    switch (tolower(static_cast<unsigned char>(text[1]))) {
    case 'a':
        hostWindow = WindowNumberAfter(text + 1);
        return ModePassword;
    case 'c':
        hostWindow = WindowNumberAfter(text + 1);
        return ModeConfig;
    case 'p':
        hostWindow = WindowNumberAfter(text + 1);
        return ModePreview;
    case 't':
        return ModeTest;
    default:
        return ModeSaver;
    }
}
