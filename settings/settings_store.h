// The saver's options: text values under one per-user registry key, read and written one value at
// a time (there is no in-memory settings object). Windows only.
#pragma once

#include <windows.h>

constexpr char kSettingsProductPath[] = "Software\\Tavimora\\Quenbrel";
constexpr char kSettingsSection[] = "Settings";
constexpr wchar_t kSettingsKeyW[] = L"Software\\Tavimora\\Quenbrel\\Settings";

// The number stored in the value, or `defaultValue` when it cannot be read or does not begin with
// a decimal number.
int ReadSettingInt(const char* section, const char* name, int defaultValue);
void WriteSettingInt(const char* section, const char* name, int value);

// True when the value was read into `buffer`, which then holds a terminated text. A value that
// does not fit the buffer (terminator included) reads as missing and leaves the buffer untouched.
bool ReadSettingString(const char* section, const char* name, char* buffer, unsigned capacityBytes);
bool WriteSettingString(const char* section, const char* name, const char* text);

// UTF-16 forms, used for "BackFile" on NT systems; they always use the whole settings key and
// ignore `section`.
bool ReadSettingStringW(const wchar_t* section, const wchar_t* name, wchar_t* buffer,
                        unsigned capacityChars);
bool WriteSettingStringW(const wchar_t* section, const wchar_t* name, const wchar_t* text);

// The general operations under any root key; `subkey` is the full path.
bool ReadRegistryText(HKEY root, const char* subkey, const char* name, char* buffer,
                      unsigned capacityBytes);
bool WriteRegistryText(HKEY root, const char* subkey, const char* name, const char* text);

// True on systems whose registry text is UTF-16 (GetVersionExA reports VER_PLATFORM_WIN32_NT);
// "BackFile" then goes through the W operations.
bool SettingsUseWideText();
