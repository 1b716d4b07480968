// Registry access for the settings: open, one read or write, close.
#include "settings/settings_store.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr unsigned kSubkeyBytes = 260;
constexpr unsigned kNumberBytes = 64;

bool BuildSubkey(const char* section, char (&subkey)[kSubkeyBytes]) {
    const int length =
        std::snprintf(subkey, sizeof subkey, "%s\\%s", kSettingsProductPath, section);
    return length > 0 && static_cast<unsigned>(length) < sizeof subkey;
}

// Shared by both text widths: `Char` is char or wchar_t, `Query` the matching RegQueryValueEx.
template <typename Char, typename Query>
bool ReadValue(HKEY key, const Char* name, Char* buffer, unsigned capacityChars, Query query) {
    DWORD size = 0;
    if (query(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD capacityBytes = capacityChars * sizeof(Char);
    // Too long for the fixed buffer: treated as missing rather than cut, so a caller never acts
    // on half a path or half a number.
    if (capacityChars == 0 || size > capacityBytes) {
        return false;
    }
    DWORD readSize = capacityBytes;
    if (query(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &readSize) !=
        ERROR_SUCCESS) {
        // The value changed between the two calls; nothing trustworthy is in the buffer.
        buffer[0] = 0;
        return false;
    }
    // The stored type is not examined, so the bytes need not end in a terminator.
    DWORD chars = readSize / sizeof(Char);
    buffer[chars < capacityChars ? chars : capacityChars - 1] = 0;
    return true;
}

// The "%d" reading of a stored number: leading white space, an optional sign, decimal digits up to
// the first other character. Text without digits, or a number outside int, is not a number here.
bool ParseStoredNumber(const char* text, int* value) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    if (*text < '0' || *text > '9') {
        return false;
    }
    int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > int64_t{INT32_MAX} + 1) {
            return false;
        }
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) {
        return false;
    }
    *value = static_cast<int>(signedValue);
    return true;
}

} // namespace

bool ReadRegistryText(HKEY root, const char* subkey, const char* name, char* buffer,
                      unsigned capacityBytes) {
    if (root == nullptr) {
        return false;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool read = ReadValue(key, name, buffer, capacityBytes, RegQueryValueExA);
    RegCloseKey(key);
    return read;
}

bool WriteRegistryText(HKEY root, const char* subkey, const char* name, const char* text) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    char emptyClass[] = "";
    if (RegCreateKeyExA(root, subkey, 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD bytes = static_cast<DWORD>(lstrlenA(text) + 1);
    const bool written = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                        bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool ReadSettingString(const char* section, const char* name, char* buffer,
                       unsigned capacityBytes) {
    char subkey[kSubkeyBytes];
    return BuildSubkey(section, subkey) &&
           ReadRegistryText(HKEY_CURRENT_USER, subkey, name, buffer, capacityBytes);
}

bool WriteSettingString(const char* section, const char* name, const char* text) {
    char subkey[kSubkeyBytes];
    return BuildSubkey(section, subkey) && WriteRegistryText(HKEY_CURRENT_USER, subkey, name, text);
}

bool ReadSettingStringW(const wchar_t*, const wchar_t* name, wchar_t* buffer,
                        unsigned capacityChars) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyW, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool read = ReadValue(key, name, buffer, capacityChars, RegQueryValueExW);
    RegCloseKey(key);
    return read;
}

bool WriteSettingStringW(const wchar_t*, const wchar_t* name, const wchar_t* text) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    wchar_t emptyClass[] = L"";
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyW, 0, emptyClass, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD bytes = static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t));
    const bool written = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                        bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

int ReadSettingInt(const char* section, const char* name, int defaultValue) {
    char text[kNumberBytes] = {};
    if (!ReadSettingString(section, name, text, sizeof text)) {
        return defaultValue;
    }
    // Text that does not begin with a decimal number counts as a missing value.
    int value = 0;
    return ParseStoredNumber(text, &value) ? value : defaultValue;
}

void WriteSettingInt(const char* section, const char* name, int value) {
    char text[kNumberBytes];
    std::snprintf(text, sizeof text, "%d", value);
    WriteSettingString(section, name, text);
}

bool SettingsUseWideText() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}
