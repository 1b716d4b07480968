// The settings key as the tests see it: emptied before and after each test, values stored as a
// user or an older version might have left them, and everything read back with its type.
#pragma once

#include <windows.h>

#include <map>
#include <string>

// Removes the settings key and the empty product keys above it.
void DeleteStoredSettings();

// Stores `text` as REG_SZ under the settings key, 8-bit or UTF-16.
void StoreSetting(const char* name, const std::string& text);
void StoreSettingW(const wchar_t* name, const std::wstring& text);

struct StoredValue {
    DWORD type;
    std::wstring text; // the value's bytes as UTF-16 text, up to the first terminator
    bool operator==(const StoredValue& other) const {
        return type == other.type && text == other.text;
    }
};

// Every value under the settings key, by name; empty when the key is missing.
std::map<std::wstring, StoredValue> ReadStoredSettings();

// Whether the settings key exists at all.
bool SettingsKeyExists();
